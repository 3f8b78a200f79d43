#pragma once
// The one seam through which dialogs and commands ask the user something: message boxes, file,
// folder, font and colour choosers, and nested modal dialogs. The program uses the standard Qt
// boxes; tests install their own prompter (ScopedPrompter), so no test blocks in a nested
// event loop and every question can be answered and checked.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QFileDialog;
class QWidget;

// Answers as the platform numbered them.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class MessageIcon { None, Stop, Question, Warning, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

class MCPrompter {
public:
    virtual ~MCPrompter() = default;

    // The answer as IDOK, IDCANCEL, IDYES or IDNO.
    virtual int MessageBox(QWidget* parent, const QString& text, MessageIcon icon,
                           MessageButtons buttons);
    // Filters in the template form "Name (*.ext)|*.ext|...||". Empty when cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& filter, const QString& startPath);
    virtual QString SaveFileName(QWidget* parent, const QString& filter, const QString& proposedPath);
    // Runs a file dialog the caller built (its filters, mode and extra controls); the chosen
    // paths, empty when cancelled.
    virtual QStringList ChooseFiles(QFileDialog& dialog);
    virtual QString FolderName(QWidget* parent, const QString& caption, const QString& startFolder);
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial);
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial);
    // Runs the dialog modally; its result code (the program: QDialog::exec).
    virtual int RunModal(QDialog& dialog);
};

// The prompter in force (the standard one unless a test installed another).
MCPrompter& Prompter();
// Installs a prompter (not owned; null restores the standard one); returns the previous one.
MCPrompter* SetPrompter(MCPrompter* prompter);

// Shorthands for the common questions.
int ShowStopMessage(QWidget* parent, const QString& text);
int RunModalDialog(QDialog& dialog);

// A "Name (*.a;*.b)|*.a;*.b|...||" filter as Qt's file dialogs take it; "*.*" matches every
// name, with or without a dot.
QString QtFileFilter(const QString& templateFilter);

// Installs a prompter for its lifetime.
class ScopedPrompter {
public:
    explicit ScopedPrompter(MCPrompter& prompter) : m_pPrevious(SetPrompter(&prompter)) {}
    ~ScopedPrompter() { SetPrompter(m_pPrevious); }
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    MCPrompter* m_pPrevious;
};
