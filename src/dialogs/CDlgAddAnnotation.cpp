/*
 * Runs the dialog that creates or edits one text annotation. The constructor builds the controls
 * and a default item, SetAnnotation can replace that item, and DoModal then fills the controls
 * from it. Font, colour and header picks change the dialog's item at once, while typed text
 * reaches it only on OK. Cancel doesn't undo those picks, so the item should be used only after
 * the dialog was accepted.
 */
#include "dialogs/CDlgAddAnnotation.h"

#include "dialogs/DialogButtons.h"
#include "dicom/DicomTag.h"
#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "series/AnnotationOptions.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/DataEntry.h"
#include "ui/DialogTemplate.h"
#include "ui/HeaderViewers.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kTextLimit = 64;
constexpr int kHelpId = 0x20000 + 1009;

} // namespace

CDlgAddAnnotation::CDlgAddAnnotation(CDicomSeries* series, bool appliesToRange, QWidget* parent)
    : QDialog(parent), m_pSeries(series), m_bAppliesToRange(appliesToRange)
{
    MCDialogTemplate layout(*this, 1009, QStringLiteral("Add Annotation"), 240, 115);
    layout.Add<QLabel>(0, 7, 7, 160, 8, QStringLiteral("Annotation"));
    m_pText = layout.Add<QLineEdit>(7008, 7, 18, 168, 14);
    m_pText->setMaxLength(kTextLimit);
    m_pApplyToAll = layout.Add<QCheckBox>(6504, 7, 40, 120, 10, QStringLiteral("Apply to all frames"));
    m_pFromHeader = layout.Add<QPushButton>(8010, 183, 7, 50, 14, QStringLiteral("From Header..."));
    auto* font = layout.Add<QPushButton>(8009, 183, 25, 50, 14, QStringLiteral("Font..."));
    auto* colour = layout.Add<QPushButton>(8011, 183, 43, 50, 14, QStringLiteral("Color..."));
    AddDialogButtons(layout, *this, {{1, "OK", 69, 94}, {2, "Cancel", 126, 94}, {8000, "Help...", 183, 94}}, 1009);
    connect(m_pFromHeader, &QPushButton::clicked, this, &CDlgAddAnnotation::OnFromHeader);
    connect(font, &QPushButton::clicked, this, &CDlgAddAnnotation::OnFont);
    connect(colour, &QPushButton::clicked, this, &CDlgAddAnnotation::OnColor);

    // A new text item in the default annotation font and colour.
    const AnnotationOptions& options = g_AnnotationOptions;
    m_Annotation.InitDefault(CAnnotationItem::kText);
    m_Annotation.SetFontFace(options.annotationFace);
    m_Annotation.SetColourFromColorRef(options.annotationColour);
    if (m_Annotation.m_pFont) {
        // The stored weight is reduced to two levels: 700 becomes 800, while 400 or less becomes
        // 400.
        m_Annotation.m_pFont->weight = options.annotationWeight > 400 ? 800 : 400;
        m_Annotation.m_pFont->italic = options.annotationItalic;
        m_Annotation.m_pFont->underline = options.annotationUnderline;
    }
    // The item's bounds span the whole current image. Without a series, frame or image they stay
    // as InitDefault left them.
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    if (MCImage* image = frame ? frame->GetImage() : nullptr)
        m_Annotation.m_Bounds = RegionRect{0, 0, image->GetWidth(), image->GetHeight()};
}

void CDlgAddAnnotation::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

// Replaces the default item, including the font and bounds set by the constructor. Call it before
// DoModal, which is where the item's label is read into the text box.
void CDlgAddAnnotation::SetAnnotation(const CAnnotationItem& item)
{
    m_Annotation.InitCopy(&item);
}

int CDlgAddAnnotation::DoModal()
{
    m_strText = m_Annotation.m_strLabel.isNull() ? QString() : m_Annotation.m_strLabel;
    ShowText();
    // With a single frame the box is disabled and unticked, whatever the caller asked for. With
    // several, the caller's choice is the starting state.
    const bool severalFrames = m_pSeries && m_pSeries->GetFrameCount() > 1;
    m_pApplyToAll->setEnabled(severalFrames);
    m_bApplyToAllFrames = severalFrames && m_bAppliesToRange;
    m_pApplyToAll->setChecked(m_bApplyToAllFrames);
    // The header dialog is reached through the application's entry point (none: no pick).
    m_pFromHeader->setEnabled(m_pSeries && m_pSeries->m_bLoaded && GetHeaderViewers().pickFromHeader);
    m_pText->setFocus();
    return RunModalDialog(*this);
}

void CDlgAddAnnotation::ShowText()
{
    // A picked value longer than the limit is shown whole; OK refuses it until it is shortened.
    m_pText->setMaxLength(std::max(kTextLimit, int(m_strText.size())));
    m_pText->setText(m_strText);
    m_pText->selectAll();
}

void CDlgAddAnnotation::OnFromHeader()
{
    const HeaderViewers::PickFromHeader& pickFromHeader = GetHeaderViewers().pickFromHeader;
    if (!m_pSeries || !pickFromHeader)
        return;
    // An item that already came from a header element opens the picker with that element preset.
    std::optional<HeaderTag> preset;
    if (m_pSeries->m_bLoaded && m_Annotation.m_pSourceTag)
        preset = HeaderTag{m_Annotation.m_pSourceTag->m_nGroup, m_Annotation.m_pSourceTag->m_nElement};
    const std::optional<HeaderPick> pick = pickFromHeader(*m_pSeries, kHelpId, preset, this);
    // A cancelled pick or an empty value leaves the text and source unchanged. Otherwise the value
    // replaces whatever was typed in the box.
    if (pick && !pick->value.isEmpty()) {
        m_strText = pick->value;
        m_Annotation.SetText(m_strText);
        const auto [group, element] = pick->tag;
        const CDicomFile* file = m_pSeries->GetCurrentFrame() ? m_pSeries->GetCurrentFile() : nullptr;
        // The source is recorded only if the element is allowed as one and the current file
        // contains it. The item gets its own copy of the tag, so it doesn't depend on the file's
        // lifetime.
        const CDicomTag* source = file && CDicomTag::IsAnnotationSource(group, element) ? file->FindTag(group, element) : nullptr;
        // An element that is not found leaves the source as it was.
        if (source)
            m_Annotation.m_pSourceTag = std::make_shared<const CDicomTag>(*source);
        ShowText();
    }
    m_pText->setFocus();
}

void CDlgAddAnnotation::OnFont()
{
    CAnnotationFont* record = m_Annotation.m_pFont.get();
    if (!record)
        return;
    // The chooser starts from the item's own font, so an edited annotation keeps its face.
    QFont initial(record->face);
    // Size and weight are forced into the ranges QFont accepts: at least 1 point, and a weight
    // from 1 to 1000.
    initial.setPointSize(std::max(1, int(record->height)));
    initial.setWeight(QFont::Weight(std::clamp(int(record->weight), 1, 1000)));
    initial.setItalic(record->italic);
    initial.setUnderline(record->underline);
    const std::optional<QFont> chosen = Prompter().ChooseFont(this, initial);
    if (chosen) {
        // Qt reports a point size of -1 for a font sized in pixels; the old height is kept then.
        record->height = chosen->pointSize() > 0 ? chosen->pointSize() : record->height;
        record->weight = chosen->weight();
        record->italic = chosen->italic();
        record->underline = chosen->underline();
        record->SetFace(chosen->family());
    }
    m_pText->setFocus();
}

void CDlgAddAnnotation::OnColor()
{
    // The colour is packed with red in the high byte: 0xFF8000 unpacks to 255, 128, 0, and the
    // chosen colour is packed back the same way.
    const uint32_t rgb = m_Annotation.GetColour();
    const std::optional<QColor> chosen =
        Prompter().ChooseColor(this, QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)));
    if (chosen)
        m_Annotation.SetColour(uint32_t(chosen->red()) << 16 | uint32_t(chosen->green()) << 8 | uint32_t(chosen->blue()));
}

void CDlgAddAnnotation::accept()
{
    // Text that is refused keeps the dialog open, since the base class's accept is not reached.
    // The item and the frame choice are then left as they were.
    if (!DataEntry::ReadText(m_pText, m_strText, kTextLimit))
        return;
    m_bApplyToAllFrames = m_pApplyToAll->isChecked();
    m_Annotation.SetText(m_strText);
    QDialog::accept();
}
