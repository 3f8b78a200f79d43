/*
 * Implements the default way of asking the user with Qt dialogs and holds the pointer that decides
 * who answers. Prompter() returns g_pPrompter when one is installed and otherwise a function-local
 * standard instance, so ShowStopMessage and RunModalDialog reach whichever is in force at the time
 * of the call. QtFileFilter translates the bar-separated filters for OpenFileName and
 * SaveFileName, while ChooseFiles runs a dialog that is already set up and translates nothing.
 */
#include "ui/MCPrompter.h"

#include "ui/AppServices.h"
#include "ui/MCColorDialog.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

MCPrompter& StandardPrompter()
{
    static MCPrompter prompter;
    return prompter;
}

MCPrompter* g_pPrompter = nullptr;

} // namespace

int MCPrompter::MessageBox(QWidget* parent, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    QMessageBox box(parent ? parent : AppServices().MainWindow());
    box.setWindowTitle(AppServices().ApplicationTitle());
    box.setText(text);
    switch (icon) {
    case MessageIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::None: break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Cancel, and any result not listed above, counts as a cancel.
    default: return IDCANCEL;
    }
}

QString MCPrompter::OpenFileName(QWidget* parent, const QString& filter, const QString& startPath)
{
    return QFileDialog::getOpenFileName(parent, QString(), startPath, QtFileFilter(filter), nullptr,
                                        QFileDialog::ReadOnly);
}

QString MCPrompter::SaveFileName(QWidget* parent, const QString& filter, const QString& proposedPath)
{
    // Qt itself asks before an existing file is chosen, as DontConfirmOverwrite is not passed.
    return QFileDialog::getSaveFileName(parent, QString(), proposedPath, QtFileFilter(filter));
}

QStringList MCPrompter::ChooseFiles(QFileDialog& dialog)
{
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString MCPrompter::FolderName(QWidget* parent, const QString& caption, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(parent, caption, startFolder);
}

std::optional<QFont> MCPrompter::ChooseFont(QWidget* parent, const QFont& initial)
{
    // On cancel getFont returns the initial font, so only this flag tells a cancel from accepting
    // the font unchanged.
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, initial, parent);
    return chosen ? std::optional<QFont>(font) : std::nullopt;
}

std::optional<QColor> MCPrompter::ChooseColor(QWidget* parent, const QColor& initial)
{
    // The program's picker, with the custom colours every picker shares.
    return MCColorDialog().DoModal(parent, initial);
}

int MCPrompter::RunModal(QDialog& dialog)
{
    return dialog.exec();
}

MCPrompter& Prompter()
{
    return g_pPrompter ? *g_pPrompter : StandardPrompter();
}

MCPrompter* SetPrompter(MCPrompter* prompter)
{
    // Null stands for the standard prompter, so a caller may get null here and can hand it back
    // later to restore that state.
    MCPrompter* previous = g_pPrompter;
    g_pPrompter = prompter;
    return previous;
}

int ShowStopMessage(QWidget* parent, const QString& text)
{
    return Prompter().MessageBox(parent, text, MessageIcon::Stop, MessageButtons::Ok);
}

int RunModalDialog(QDialog& dialog)
{
    return Prompter().RunModal(dialog);
}

QString QtFileFilter(const QString& templateFilter)
{
    // For example, "Images (*.a;*.b)|*.a;*.b|All (*.*)|*.*||" splits into two pairs and two empty
    // parts and becomes "Images (*.a *.b);;All (*)".
    const QStringList parts = templateFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The closing "||" yields an empty name, which ends the list.
        if (parts[i].isEmpty())
            break;
        QString name = parts[i];
        // The last bracket is taken so that earlier ones stay in the name: "Raw (8 bit) (*.raw)"
        // gives "Raw (8 bit)". A name that starts with its only bracket is kept whole.
        const int open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0)
            name = name.left(open).trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}
