/*
 * Filters typing by overriding keyPressEvent: each edit decides whether a key goes on to the Qt
 * base class, is inserted in a mapped form or is dropped. The character rules themselves come from
 * helper functions such as MapTypedChar and AcceptsTypedChar. MCEditTag passes the keys it does
 * not filter to MCEditValue, whose loss of focus is what ends an edit.
 */
#include "tags/MCValidatingEdits.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The one character a key press types, or a null character for keys that type none (the
// movement and editing keys keep their handling).
QChar TypedChar(const QKeyEvent* event)
{
    const QString text = event->text();
    return text.size() == 1 ? text[0] : QChar();
}

} // namespace

MCEditFiltered::MCEditFiltered(CharFilter filter, QWidget* parent) : QLineEdit(parent), m_Filter(filter) {}

void MCEditFiltered::keyPressEvent(QKeyEvent* event)
{
    // Enter, Escape and Tab do carry a character, which a filter could swallow, so they are told
    // apart by key and passed on before filtering.
    const QChar typed = TypedChar(event);
    if (typed.isNull() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // A selection lifts the limit because the typed character replaces it: with a limit of 16, a
    // 17th character is refused unless some text is selected.
    const bool full = m_nTypingLimit > 0 && !hasSelectedText() && text().size() >= m_nTypingLimit;
    // The filters that let (almost) everything through keep the edit's own shortcuts.
    if (m_Filter == CharFilter::None || m_Filter == CharFilter::LOString) {
        // Only printable characters count against a full edit; control characters such as
        // backspace must still get through.
        if (!(full && typed.isPrint()) && AcceptsTypedChar(m_Filter, typed))
            QLineEdit::keyPressEvent(event);
        return;
    }
    // Mapping comes before the test, and the mapped character is what goes in, so insert() is used
    // below instead of the base handler, which would type the original.
    const QChar c = MapTypedChar(m_Filter, typed);
    // The hexadecimal edit drops the selection for every character but backspace, taken or not.
    if (m_Filter == CharFilter::Hex && c.unicode() != 8 && hasSelectedText())
        del();
    if (!AcceptsTypedChar(m_Filter, c))
        return;
    // Backspace has to reach the base handler to delete; insert() would treat it as text.
    if (c.unicode() == 8) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!full || hasSelectedText())
        insert(QString(c));
}

MCEditMultiLine::MCEditMultiLine(int maxChars, QWidget* parent) : QPlainTextEdit(parent), m_nMaxChars(maxChars)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
}

void MCEditMultiLine::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Plain Return never reaches the base class, so it adds no line; with no enabled default
    // button it does nothing.
    if (enter && !(event->modifiers() & Qt::ControlModifier)) {
        if (auto* dialog = qobject_cast<QDialog*>(window())) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->isDefault() && button->isEnabled()) {
                    button->click();
                    return;
                }
        }
        return;
    }
    // Ctrl+Return counts as one character, the newline, and so obeys the limit too.
    const QChar typed = enter ? QLatin1Char('\n') : TypedChar(event);
    const bool inserts = enter || (!typed.isNull() && typed.isPrint());
    if (inserts && m_nMaxChars > 0 && !textCursor().hasSelection() && toPlainText().size() >= m_nMaxChars)
        return;
    if (enter) {
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MCEditValue::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    Q_EMIT Command(kCommitCommand);
}

void MCEditValue::keyPressEvent(QKeyEvent* event)
{
    // Moving the focus triggers focusOutEvent, which emits the commit; emitting here as well would
    // commit twice.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (parentWidget())
            parentWidget()->setFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MCEditTag::keyPressEvent(QKeyEvent* event)
{
    const QChar typed = TypedChar(event);
    if (typed.isNull() || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab || typed.unicode() == 8) {
        MCEditValue::keyPressEvent(event);
        return;
    }
    const QChar c = MapTagNumberChar(typed);
    if (hasSelectedText())
        del();
    // Read after the deletion, so the new character is judged against the text that stays.
    QString remaining = text();
    if (AcceptsTagNumberChar(remaining, c))
        insert(QString(c));
}
