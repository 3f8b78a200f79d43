#pragma once
// What the dialogs need of the application object until it exists: profile values (integers
// and strings in sections under the application's settings), the help call, the main window
// and its title. The application installs its own at start-up; the standard one keeps the
// profile in QSettings (organisation "Kandrelix", application the product name), opens no
// help (there are no help files) and has no main window.
#include <QString>

class QWidget;

class MCAppServices {
public:
    virtual ~MCAppServices() = default;

    virtual QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue);
    // A null value removes the key.
    virtual bool WriteProfileString(const QString& section, const QString& key, const QString& value);
    virtual int GetProfileInt(const QString& section, const QString& key, int defaultValue);
    virtual bool WriteProfileInt(const QString& section, const QString& key, int value);
    // Opens the help topic of a context id; the standard services have no help and do nothing.
    virtual void HtmlHelp(int contextId);
    // Parent of the dialogs the menu commands open; null until there is one.
    virtual QWidget* MainWindow();
    // The caption of message boxes.
    virtual QString ApplicationTitle();
};

MCAppServices& AppServices();
// Installs services (not owned; null restores the standard ones); returns the previous ones.
MCAppServices* SetAppServices(MCAppServices* services);
