#pragma once
// The edit controls of the element editors. The value edits let through only the characters
// their kind of value allows (the filters of dicom/TagEditRules.h; text put in by the program
// or pasted is not filtered, the editors check again on OK). MCEditValue is the in-place edit
// of list cells: it tells its list that the edit ended when it loses the focus (Enter hands
// the focus back to the list); MCEditTag is one that holds a hexadecimal group or element.
#include "dicom/TagEditRules.h"

#include <QLineEdit>
#include <QPlainTextEdit>

class MCEditFiltered : public QLineEdit {
    Q_OBJECT
public:
    explicit MCEditFiltered(CharFilter filter, QWidget* parent = nullptr);
    CharFilter Filter() const { return m_Filter; }
    // Typing stops at this many characters (0: no limit); text put in by the program is kept
    // whole, the editor's OK refuses it when too long.
    void SetTypingLimit(int maxChars) { m_nTypingLimit = maxChars; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CharFilter m_Filter;
    int m_nTypingLimit = 0;
};

// The attribute tag's group and element edits.
class MCEditHex : public MCEditFiltered {
    Q_OBJECT
public:
    explicit MCEditHex(QWidget* parent = nullptr) : MCEditFiltered(CharFilter::Hex, parent) {}
    // "%X" of the text; -1 when it is empty or does not start with a hexadecimal digit.
    int GetHexValue() const { return ParseHexValue(text()); }
};

// The multi-line value edit of LT, ST and UT: Return presses the dialog's default button,
// Ctrl+Return starts a new line; typing stops at the most characters (0: no limit).
class MCEditMultiLine : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MCEditMultiLine(int maxChars, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_nMaxChars;
};

class MCEditValue : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int kCommitCommand = 40005;
    explicit MCEditValue(QWidget* parent = nullptr) : QLineEdit(parent) {}

Q_SIGNALS:
    // The edit ended (the focus left it): the list commits the cell.
    void Command(int id);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class MCEditTag : public MCEditValue {
    Q_OBJECT
public:
    explicit MCEditTag(QWidget* parent = nullptr) : MCEditValue(parent) {}
    // ParseTagNumberText of the text.
    int GetTagNumber() const { return ParseTagNumberText(text()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
