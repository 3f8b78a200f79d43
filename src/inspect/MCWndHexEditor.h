#pragma once
// The program's hexadecimal view: a byte buffer as rows of sixteen bytes (offset, sixteen
// hexadecimal cells, sixteen character cells) under a painted column header, with a caret, a
// selection, vertical scrolling and, in edit mode, typing and mouse selection. It knows
// nothing of DICOM: its parents hand it a buffer and react to its two notifications.
//
// The buffer is a malloc'd block that the window edits in place and may resize or free
// (DeleteSelection, Reload); parents re-read m_pData and m_nSize afterwards and hand it a null
// buffer before they free theirs.
#include "inspect/HexEditorGeometry.h"

#include <QFont>
#include <QStaticText>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

class QScrollBar;

class MCWndHexEditor : public QWidget {
    Q_OBJECT
public:
    // The notifications, sent synchronously through Command.
    static constexpr int kCaretChanged = 31001;
    static constexpr int kSelectionFinished = 31002;
    static constexpr int kControlId = 1000;

    explicit MCWndHexEditor(QWidget* parent = nullptr);
    ~MCWndHexEditor() override;

    // Makes the window a child of parent in the given mode, hides the scroll bar, lays out and
    // starts the 100 ms selection timer. Always true (kept for callers that check it).
    bool Create(QWidget* parent, bool editable);
    // Takes the pointer over (no copy); with keepBackup and bytes, a copy becomes the backup
    // that Reload restores (the window empties when the copy cannot be made).
    void SetData(uint8_t* bytes, uint32_t size, bool keepBackup);
    void SelectRange(uint32_t first, uint32_t last);
    void DeleteSelection();
    void Reload();
    // Clears caret and selection, scrolls to the top and repaints: shows no element.
    void ShowNothing();

    QString GetCharAtCaret() const;
    QString GetSignedByteAtCaret() const;
    QString GetUnsignedByteAtCaret() const;
    QString GetSignedShortAtCaret() const;
    QString GetUnsignedShortAtCaret() const;
    QString GetLongAtCaret() const;
    QString GetUnsignedLongAtCaret() const;
    QString GetFloatAtCaret() const;
    QString GetDoubleAtCaret() const;
    QString GetStringAtCaret() const;
    QString GetCaretPosition() const;

    const CHexGeometry& Geometry() const { return m_Geometry; }
    // The area below the header in which rows are drawn, in widget coordinates.
    QRect ClientRect() const;
    int HeaderHeight() const { return m_Geometry.RowHeight() + 2; }
    uint32_t ScrollPosition() const;
    void SetScrollPosition(uint32_t position);
    uint32_t FirstRow() const { return CHexGeometry::FirstRow(ScrollPosition(), m_nRows); }
    int VisibleRows() const { return m_Geometry.VisibleRows(ClientRect().height()); }
    // One step of the selection timer with the cursor at that screen position.
    void AutoScrollStep(QPoint cursorOnScreen);
    // Scroll bar requests as the bar's actions give them.
    void ScrollToBottom();
    void CalcLayout();

    uint8_t* m_pData = nullptr;
    uint32_t m_nSize = 0;
    uint32_t m_nRows = 0;
    uint32_t m_nCaret = kNoIndex;
    uint32_t m_nCaretRow = kNoIndex;
    uint32_t m_nPrevCaret = kNoIndex;
    uint32_t m_nPrevCaretRow = kNoIndex;
    bool m_bCharPane = false;
    uint8_t* m_pBackup = nullptr;
    uint32_t m_nBackupSize = 0;
    bool m_bLowNibble = false;
    uint32_t m_nSelStart = kNoIndex;
    uint32_t m_nSelEnd = kNoIndex;
    bool m_bCaptured = false;
    bool m_bSelecting = false;
    bool m_bEditable = false;

Q_SIGNALS:
    void Command(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HasSelection() const { return m_nSelStart != kNoIndex && m_nSelEnd != kNoIndex; }
    bool Has(uint32_t bytes) const;
    QPoint ToClient(QPoint widgetPoint) const;
    HexHit HitTest(QPoint clientPoint);
    bool SetCaretFromPoint(QPoint clientPoint);
    bool EnsureCaretVisible();
    bool MoveCaretByKey(int key);
    void TypeCharacter(QChar character);
    void UpdateRows();
    void Notify(int id);
    void DrawHeader(QPainter& painter) const;
    void DrawOffsets(QPainter& painter, uint32_t firstRow, int visibleRows) const;
    void DrawSeparators(QPainter& painter) const;
    void DrawSelection(QPainter& painter, uint32_t firstRow, uint32_t lastRow) const;
    void DrawBytes(QPainter& painter, uint32_t firstRow, int visibleRows) const;
    void PlaceScrollBar();

    QFont m_Font;
    CHexGeometry m_Geometry;
    QScrollBar* m_pScrollBar = nullptr;
    QTimer m_Timer;
    // The texts of every byte value, laid out once.
    std::array<QStaticText, 256> m_HexTexts;
    std::array<QStaticText, 256> m_CharTexts;
    std::array<int, 256> m_HexTextWidths{};
    std::array<int, 256> m_CharTextWidths{};
    int m_nTextHeight = 0;
};
