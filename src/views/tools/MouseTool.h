#pragma once
// A mouse tool of the image view: what a button press starts, how moves and the release go
// on, the keys it takes, what it paints over the freshly drawn tiles and the cursor it shows.
// The view owns one object per tool id (MouseToolId) and dispatches to them: a press goes to
// the tool the button chose (the current tool for the left button, the tool the mouse options
// map the right or middle button to), moves and releases go to the tool whose action is in
// progress. The tool changes the view only through the view's public operations and asks the
// document and the application state the view was built with.
#include <QCursor>
#include <QPoint>
#include <Qt>
#include <optional>

class CImageView;
class QKeyEvent;
class QPainter;

class MCMouseTool {
public:
    explicit MCMouseTool(CImageView& view) : m_View(view) {}
    virtual ~MCMouseTool() = default;
    MCMouseTool(const MCMouseTool&) = delete;
    MCMouseTool& operator=(const MCMouseTool&) = delete;

    // A press that chose this tool, at a point in client pixels; the view has checked that
    // the point's tile shows a frame with an image and made that frame current.
    virtual void Press(QPoint point, Qt::KeyboardModifiers keys) = 0;
    // A move or the release while InProgress (or, for a tool that handles its own release,
    // the release of a button that chose it).
    virtual void Move(QPoint, Qt::KeyboardModifiers) {}
    virtual void Release(QPoint, Qt::KeyboardModifiers) {}
    // The right button over an image while this is the current tool and the mouse options map
    // no navigation tool to it (closing a polygon, a context menu); true when taken.
    virtual bool RightPress(QPoint, Qt::KeyboardModifiers) { return false; }
    // A key while this tool's action is in progress or, with none in progress, while this is
    // the current tool; true when the tool took it (the view then does nothing more with it).
    virtual bool Key(QKeyEvent&) { return false; }
    // What the tool shows of its work, painted over the clean tiles of every paint.
    virtual void PaintOverlay(QPainter&) const {}
    // The cursor over an image while this is the current tool (buttonDown: the left button is
    // held) or while its action is in progress (buttonDown true); none leaves the view's own.
    virtual std::optional<QCursor> Cursor(bool /*buttonDown*/) const { return std::nullopt; }
    // The cursor with the pointer at a point in client pixels: tools whose cursor tells what
    // lies under the pointer (an item, a handle) look there; the others show their one cursor.
    virtual std::optional<QCursor> CursorAt(QPoint, bool buttonDown) const { return Cursor(buttonDown); }
    // The pointer moved (or left the view: a point outside it) while this is the current tool
    // and no action is in progress: a read-out that follows the pointer repaints.
    virtual void Hover(QPoint, Qt::KeyboardModifiers) {}
    // An action is under way: moves and releases go here.
    virtual bool InProgress() const { return false; }
    // The release of a button that chose this tool comes here even while another tool's
    // action is in progress (a tool acting on the press alone).
    virtual bool HandlesOwnRelease() const { return false; }
    // While true, the view's redraw requests wait: the tool paints its own preview.
    virtual bool HoldsRedraws() const { return false; }
    // Ends whatever is in progress without finishing it (the tool or the series changed).
    virtual void Reset() {}

protected:
    CImageView& m_View;
};
