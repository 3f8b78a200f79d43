/*
 * Runs the annotation menus' commands on the selected item and builds the menus that offer them.
 * Each entry of kEntries ties a command to the item kinds it serves and to the function that does
 * the work. RegisterAnnotationCommands gives the command table two handlers per entry, one to run
 * it and one to report its state; both look up the selection afresh through Selected. Functions
 * that change an item through the series or frame remember its id first and find it again by that
 * id afterwards. The menus only refer to commands in the table.
 */
#include "views/AnnotationCommands.h"

#include "dialogs/CDlgAddAnnotation.h"
#include "series/AnnotationItem.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/MCDocument.h"
#include "ui/MCPrompter.h"
#include "views/ImageView.h"

#include <QColor>
#include <QFont>
#include <QMenu>

namespace {

// Borrowed pointers, valid only for the command at hand. Selected returns either all four set or
// all four null, so a test of item covers the others.
struct Selection {
    CImageView* view = nullptr;
    CDicomSeries* series = nullptr;
    CDicomFrame* frame = nullptr;
    CAnnotationItem* item = nullptr;
};

// The selected item of the current frame of the active tile's series, when it is of a kind
// the command serves (texts 1, arrows 2, measurements 3 and 4).
Selection Selected(const std::function<CImageView*()>& activeView, std::initializer_list<int> kinds)
{
    // Each step needs the one before it, so a missing view, series or frame ends as a null frame.
    Selection s;
    s.view = activeView();
    s.series = s.view ? s.view->GetTileSeries(s.view->GetActiveTile()) : nullptr;
    s.frame = s.series ? s.series->GetCurrentFrame() : nullptr;
    if (!s.frame)
        return {};
    // The first selected item alone decides, and the search stops there even when its kind does
    // not fit. With a text selected ahead of an arrow, the arrow commands find nothing.
    for (const auto& item : s.frame->m_Annotations.m_Items)
        if (item && item->m_bSelected) {
            for (const int kind : kinds)
                if (item->m_nKind == kind)
                    s.item = item.get();
            break;
        }
    return s.item ? s : Selection{};
}

// Takes the id because s.item may no longer be valid after a change; this function does not touch
// that pointer. An id that is no longer found passes null as the item to select.
void SelectAgain(const Selection& s, int32_t id)
{
    s.series->SelectAnnotation(s.view->Document().AnnotationScope(), s.frame, s.frame ? s.series->FindAnnotation(id) : nullptr);
    s.view->Redraw(false);
}

// The scope is read once, before the dialog opens, so the dialog and the change that follows use
// the same one.
void EditText(const Selection& s)
{
    const FrameScope scope = s.view->Document().AnnotationScope();
    CDlgAddAnnotation dialog(s.series, scope == FrameScope::FrameRange, s.view);
    dialog.SetCaption(QStringLiteral("Edit Annotation"));
    dialog.SetAnnotation(*s.item);
    // Taken while the item is certain to exist; SelectAgain needs it after the modification.
    const int32_t id = s.item->m_nId;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    s.series->ModifySelectedAnnotations(scope, dialog.m_Annotation);
    SelectAgain(s, id);
}

// Texts applied to all frames go from every frame; the others from the current frame only.
void DeleteSelected(const Selection& s, bool everyFrame)
{
    // Both ends are inclusive: a series of 20 frames runs from 0 to 19.
    const int first = everyFrame ? 0 : s.series->GetCurrentIndex();
    const int last = everyFrame ? s.series->GetFrameCount() - 1 : s.series->GetCurrentIndex();
    if (!everyFrame) {
        s.frame->m_Annotations.DeleteById(s.item->m_nId);
    } else {
        for (int i = first; i <= last; ++i) {
            CDicomFrame* frame = s.series->GetFrame(i);
            if (!frame)
                continue;
            // The ids are gathered first because DeleteById changes the list that the loop above
            // walks through. Here the selected flag in each frame decides, not the id of s.item.
            std::vector<int32_t> ids;
            for (const auto& item : frame->m_Annotations.m_Items)
                if (item && item->m_bSelected)
                    ids.push_back(item->m_nId);
            for (const int32_t id : ids)
                frame->m_Annotations.DeleteById(id);
        }
    }
    s.view->Redraw(false);
}

// The item's own frame is skipped, or it would hold the annotation twice. Frames that the series
// returns as null are passed over.
void AddToAllFrames(const Selection& s)
{
    for (int i = 0; i < s.series->GetFrameCount(); ++i)
        if (CDicomFrame* frame = s.series->GetFrame(i); frame && frame != s.frame)
            frame->AddAnnotationCopy(s.item);
    s.view->Redraw(false);
}

// Item colours have red in the high byte, 0xRRGGBB, unlike the colour references of the user
// options: 0xFF8000 is red 255, green 128, blue 0. The same order is used to unpack the colour for
// the dialog and to pack the chosen one; a cancelled dialog changes nothing.
void ChooseColour(const Selection& s)
{
    const uint32_t rgb = s.item->GetColour();
    const std::optional<QColor> chosen =
        Prompter().ChooseColor(s.view, QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)));
    if (!chosen)
        return;
    const int32_t id = s.item->m_nId;
    s.frame->SetSelectedAnnotationsColor(uint32_t(chosen->red()) << 16 | uint32_t(chosen->green()) << 8 |
                                         uint32_t(chosen->blue()));
    SelectAgain(s, id);
}

// An item without a font record has nothing to edit, and the code below relies on the record being
// there.
void ChooseMeasurementFont(const Selection& s)
{
    if (!s.item->m_pFont)
        return;
    const CAnnotationFont& record = *s.item->m_pFont;
    QFont initial(record.face);
    // Only a starting value for the dialog.
    initial.setPointSize(12);
    // Qt 6 takes weights from 1 to 1000, so a stored 0 is shown as 1.
    initial.setWeight(QFont::Weight(std::clamp(int(record.weight), 1, 1000)));
    initial.setItalic(record.italic);
    initial.setUnderline(record.underline);
    const std::optional<QFont> chosen = Prompter().ChooseFont(s.view, initial);
    if (!chosen)
        return;
    // The size is not taken: measurement labels are sized for the image.
    CAnnotationItem templateItem;
    // Starts from the selected item, so that ModifySelected receives its other properties along
    // with the new font.
    templateItem.InitCopy(s.item);
    templateItem.m_pFont->weight = chosen->weight();
    templateItem.m_pFont->italic = chosen->italic();
    templateItem.m_pFont->underline = chosen->underline();
    templateItem.SetFontFace(chosen->family());
    // Measured after the new face and style are set, because the label's extent depends on them.
    const QSize size = MeasureAnnotationText(templateItem);
    const int32_t id = s.item->m_nId;
    s.frame->m_Annotations.ModifySelected(templateItem, size.width(), size.height());
    SelectAgain(s, id);
}

// One command. needsFrames greys it out in a series of a single frame. run is a plain function
// pointer, so a lambda used here cannot capture anything.
struct Entry {
    int id;
    std::initializer_list<int> kinds;
    bool needsFrames;
    void (*run)(const Selection&);
};

// An initializer_list does not own its elements, and a copy refers to the same array. These named
// objects last as long as the program, so the copies in kEntries stay valid; they must also stand
// before kEntries, which is initialised from them.
const std::initializer_list<int> kTexts{CAnnotationItem::kText};
const std::initializer_list<int> kArrows{CAnnotationItem::kArrow};
const std::initializer_list<int> kMeasurements{CAnnotationItem::kDistance, CAnnotationItem::kAngle};

// Only the text deletion follows the document's annotation scope; arrows and measurements pass
// false and go from the current frame alone.
const Entry kEntries[] = {
    {cmd::AnnotationEditText, kTexts, false, EditText},
    {cmd::AnnotationDeleteText, kTexts, false,
     [](const Selection& s) { DeleteSelected(s, s.view->Document().AnnotationScope() == FrameScope::FrameRange); }},
    {cmd::AnnotationTextToAllFrames, kTexts, true, AddToAllFrames},
    {cmd::AnnotationArrowColor, kArrows, false, ChooseColour},
    {cmd::AnnotationArrowDelete, kArrows, false, [](const Selection& s) { DeleteSelected(s, false); }},
    {cmd::AnnotationArrowToAllFrames, kArrows, true, AddToAllFrames},
    {cmd::AnnotationMeasurementFont, kMeasurements, false, ChooseMeasurementFont},
    {cmd::AnnotationMeasurementColor, kMeasurements, false, ChooseColour},
    {cmd::AnnotationMeasurementDelete, kMeasurements, false, [](const Selection& s) { DeleteSelected(s, false); }},
    {cmd::AnnotationMeasurementToAllFrames, kMeasurements, true, AddToAllFrames},
};

// The ids must match those of kEntries: a text without an entry there would give an action without
// a handler from this code. The ampersand marks the shortcut letter in the menu.
const struct {
    int id;
    const char* text;
} kTextsOfEntries[] = {
    {cmd::AnnotationEditText, "&Edit..."},          {cmd::AnnotationDeleteText, "&Delete"},
    {cmd::AnnotationTextToAllFrames, "&Add to all frames"}, {cmd::AnnotationArrowColor, "&Color..."},
    {cmd::AnnotationArrowDelete, "&Delete"},        {cmd::AnnotationArrowToAllFrames, "&Add to all frames"},
    {cmd::AnnotationMeasurementFont, "&Font..."},   {cmd::AnnotationMeasurementColor, "&Color..."},
    {cmd::AnnotationMeasurementDelete, "&Delete"},  {cmd::AnnotationMeasurementToAllFrames, "&Add to all frames"},
};

} // namespace

void RegisterAnnotationCommands(CCommandTable& table, std::function<CImageView*()> activeView)
{
    for (const auto& text : kTextsOfEntries)
        table.Action(text.id, QString::fromLatin1(text.text));
    for (const Entry& entry : kEntries) {
        // Points into the static table, so the handlers can keep it after the loop has ended. Each
        // handler also holds its own copy of activeView.
        const Entry* e = &entry;
        table.SetHandler(entry.id, [activeView, e] {
            // Looked up again when the command runs, since the selection may have changed after
            // the state was last asked for.
            const Selection s = Selected(activeView, e->kinds);
            if (s.item)
                e->run(s);
        }, [activeView, e] {
            const Selection s = Selected(activeView, e->kinds);
            // The test of s.item comes first and guards the use of s.series. With an arrow
            // selected in a series of one frame, deleting is enabled and adding to all frames is
            // not.
            return CommandState{s.item && (!e->needsFrames || s.series->GetFrameCount() > 1), false};
        });
    }
}

QMenu* MakeAnnotationContextMenu(CCommandTable& table, int kind)
{
    // Assigning a list copies only the reference to its elements. The three lists are static so
    // that ids still has an array behind it in the loop below; a braced list assigned directly
    // would be gone by then.
    std::initializer_list<int> ids;
    static const std::initializer_list<int> texts{cmd::AnnotationEditText, cmd::AnnotationDeleteText,
                                                  cmd::AnnotationTextToAllFrames};
    static const std::initializer_list<int> arrows{cmd::AnnotationArrowColor, cmd::AnnotationArrowDelete,
                                                   cmd::AnnotationArrowToAllFrames};
    static const std::initializer_list<int> measurements{cmd::AnnotationMeasurementFont, cmd::AnnotationMeasurementColor,
                                                         cmd::AnnotationMeasurementDelete,
                                                         cmd::AnnotationMeasurementToAllFrames};
    if (kind == CAnnotationItem::kText)
        ids = texts;
    else if (kind == CAnnotationItem::kArrow)
        ids = arrows;
    else if (kind == CAnnotationItem::kDistance || kind == CAnnotationItem::kAngle)
        ids = measurements;
    else
        return nullptr;
    auto* menu = new QMenu;
    // The actions are the table's own, shared with every other place that shows them, and appear
    // in the order of the list.
    for (const int id : ids)
        menu->addAction(table.Action(id));
    // Has to follow the loop, because the menu holds no actions before it.
    table.UpdateMenu(menu);
    return menu;
}

QMenu* MakeUltrasoundRegionMenu(CCommandTable& table)
{
    static const struct {
        int id;
        const char* text;
    } items[] = {{cmd::ViewFirstUsRegion, "Enable First Region"},
                 {cmd::ViewPreviousUsRegion, "Enable Previous Region"},
                 {cmd::ViewNextUsRegion, "Enable Next Region"},
                 {cmd::ViewLastUsRegion, "Enable Last Region"},
                 {cmd::ViewRegionDetails, "View US Region Details..."}};
    // The menu's own texts on the View menu's commands: each entry runs its command through the
    // table and follows its update rule.
    auto* menu = new QMenu;
    // Makes new actions instead of using the table's, so these texts do not alter those of the
    // View menu.
    for (const auto& item : items) {
        QAction* action = menu->addAction(QString::fromLatin1(item.text));
        action->setObjectName(QStringLiteral("cmd%1").arg(item.id));
        // The state is read once, while the menu is built; a menu kept for later would not follow
        // changes.
        action->setEnabled(table.State(item.id).enabled);
        // The table is the connection's context object, so the connection ends with it and the
        // captured reference is not used afterwards. The id is captured by value.
        QObject::connect(action, &QAction::triggered, &table, [&table, id = item.id] { table.Run(id); });
    }
    return menu;
}
