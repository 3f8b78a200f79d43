#pragma once
// The application's profile and services: settings in QSettings (organisation "Kandrelix",
// application the product name) as integers and strings in sections, the main window as the
// parent of dialogs, the product name as the title of message boxes. Tests give each
// application its own settings file.
#include "ui/AppServices.h"

#include <QString>
#include <memory>

class QSettings;

class CAppProfile : public MCAppServices {
public:
    // An empty path: the user's settings of the program; otherwise that INI file.
    explicit CAppProfile(const QString& settingsFile = QString());
    ~CAppProfile() override;

    QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue) override;
    bool WriteProfileString(const QString& section, const QString& key, const QString& value) override;
    int GetProfileInt(const QString& section, const QString& key, int defaultValue) override;
    bool WriteProfileInt(const QString& section, const QString& key, int value) override;
    QWidget* MainWindow() override { return m_pMainWindow; }
    QString ApplicationTitle() override;

    void SetMainWindow(QWidget* window) { m_pMainWindow = window; }
    // Writes pending values to the store.
    void Flush();
    QSettings& Settings() { return *m_pSettings; }

private:
    std::unique_ptr<QSettings> m_pSettings;
    QWidget* m_pMainWindow = nullptr;
};
