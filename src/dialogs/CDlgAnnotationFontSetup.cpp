/*
 * Edits the default colours, fonts, line width and size factors held in a CUserOptions that the
 * caller owns. DoModal copies the options into the controls and into two working font records, so
 * it must run before OK can write anything meaningful. The colour and font buttons then change
 * only the swatches and those records. accept copies everything back and publishes it, while
 * Cancel drops the working state, which the next DoModal loads afresh.
 */
#include "dialogs/CDlgAnnotationFontSetup.h"

#include "dialogs/DialogButtons.h"
#include "ui/DialogTemplate.h"
#include "ui/MCColorButton.h"
#include "ui/MCPrompter.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Red sits in the lowest byte, then green, then blue, the reverse of the usual RRGGBB reading:
// 0x00FF8000 gives red 0, green 128, blue 255. Bits above the lowest 24 are ignored.
QColor FromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Inverse of FromColorRef for the low 24 bits: red 0, green 128, blue 255 gives 0x00FF8000. Alpha
// is dropped and the top byte is always 0.
uint32_t ToColorRef(const QColor& c)
{
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// The 10-point sample of a font record, named by its face.
void ShowSample(QLineEdit* sample, const OptionsFont& record)
{
    QFont font(record.m_strFaceName);
    font.setPointSize(10);
    // QFont accepts weights from 1 to 1000, so a stored 0 becomes 1 instead of an invalid weight.
    font.setWeight(QFont::Weight(std::clamp(int(record.m_nWeight), 1, 1000)));
    font.setItalic(record.m_bItalic != 0);
    font.setUnderline(record.m_bUnderline != 0);
    font.setStrikeOut(record.m_bStrikeOut != 0);
    sample->setFont(font);
    sample->setText(record.m_strFaceName);
}

} // namespace

CDlgAnnotationFontSetup::CDlgAnnotationFontSetup(CUserOptions& options, QWidget* parent)
    : QDialog(parent), m_Options(options)
{
    MCDialogTemplate layout(*this, 1021, QStringLiteral("Annotation Font Setup"), 267, 175);
    layout.Add<QGroupBox>(0, 7, 4, 253, 46, QStringLiteral("Annotations"));
    m_pAnnotationColour = layout.Add<MCColorButton>(8038, 14, 16, 14, 12);
    layout.Add<QLabel>(2009, 32, 18, 84, 8, QStringLiteral("Default annotation color "));
    m_pAnnotationSample = layout.Add<QLineEdit>(7025, 118, 15, 58, 14);
    auto* annotationFont = layout.Add<QPushButton>(8039, 180, 15, 76, 14, QStringLiteral("Select Default Font..."));
    layout.Add<QLabel>(0, 14, 35, 40, 8, QStringLiteral("Font Size:"));
    m_pAnnotationFactor = layout.Add<QSpinBox>(7027, 56, 33, 34, 14);
    layout.Add<QLabel>(0, 94, 35, 70, 8, QStringLiteral("% of image width"));

    layout.Add<QGroupBox>(0, 7, 54, 253, 72, QStringLiteral("Measurements"));
    m_pDistanceColour = layout.Add<MCColorButton>(8041, 14, 66, 14, 12);
    layout.Add<QLabel>(2011, 32, 68, 84, 8, QStringLiteral("Default distance color "));
    m_pAngleColour = layout.Add<MCColorButton>(8040, 14, 82, 14, 12);
    // The angle and ROI swatches are hidden but still exist, because DoModal loads them and accept
    // reads them back. Their stored colours thus pass through OK unchanged; removing the controls
    // means removing those lines too.
    m_pAngleColour->hide();
    layout.Add<QLabel>(2010, 32, 84, 84, 8, QStringLiteral("Default angle color "))->hide();
    m_pRoiColour = layout.Add<MCColorButton>(8042, 14, 98, 14, 12);
    m_pRoiColour->hide();
    layout.Add<QLabel>(2012, 32, 100, 84, 8, QStringLiteral("Default ROI color "))->hide();
    m_pLineWidth = layout.Add<QSpinBox>(7026, 118, 84, 34, 14);
    layout.Add<QLabel>(0, 156, 86, 40, 8, QStringLiteral("Line Width"));
    m_pMeasurementSample = layout.Add<QLineEdit>(7024, 118, 65, 58, 14);
    auto* measurementFont = layout.Add<QPushButton>(8048, 180, 65, 76, 14, QStringLiteral("Select Default Font..."));
    layout.Add<QLabel>(0, 14, 108, 40, 8, QStringLiteral("Font Size:"));
    m_pMeasurementFactor = layout.Add<QSpinBox>(7028, 56, 106, 34, 14);
    layout.Add<QLabel>(0, 94, 108, 70, 8, QStringLiteral("% of image width"));

    layout.Add<QGroupBox>(0, 7, 130, 253, 24, QStringLiteral("Overlays"));
    m_pOverlayColour = layout.Add<MCColorButton>(8044, 14, 139, 14, 12);
    layout.Add<QLabel>(2014, 32, 141, 84, 8, QStringLiteral("Default overlay color "));
    AddDialogButtons(layout, *this, {{1, "OK", 150, 157}, {2, "Cancel", 205, 157}});

    m_pAnnotationSample->setReadOnly(true);
    m_pMeasurementSample->setReadOnly(true);
    // The ranges are in place before DoModal sets the values, so a spin box pulls a stored value
    // into range: a line width of 5 shows as 3, and OK then stores 3.
    m_pLineWidth->setRange(1, 3);
    m_pAnnotationFactor->setRange(12, 80);
    m_pMeasurementFactor->setRange(12, 80);
    // The lambda captures the pointer by value, so each connection keeps its own swatch after the
    // loop has moved on.
    for (MCColorButton* swatch : {m_pAnnotationColour, m_pDistanceColour, m_pAngleColour, m_pRoiColour, m_pOverlayColour})
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] { ChooseColour(swatch); });
    connect(annotationFont, &QPushButton::clicked, this, [this] { ChooseFont(m_AnnotationFont, m_pAnnotationSample); });
    connect(measurementFont, &QPushButton::clicked, this,
            [this] { ChooseFont(m_MeasurementFont, m_pMeasurementSample); });
}

int CDlgAnnotationFontSetup::DoModal()
{
    m_pAnnotationColour->SetColor(FromColorRef(m_Options.m_clrAnnotation));
    m_pDistanceColour->SetColor(FromColorRef(m_Options.m_clrDistance));
    m_pAngleColour->SetColor(FromColorRef(m_Options.m_clrAngle));
    m_pRoiColour->SetColor(FromColorRef(m_Options.m_clrRoi));
    m_pOverlayColour->SetColor(FromColorRef(m_Options.m_clrOverlay));
    // The font buttons edit these copies, not the options, so a font chosen before Cancel is lost
    // as intended.
    m_AnnotationFont = m_Options.m_AnnotationFont;
    m_MeasurementFont = m_Options.m_MeasurementFont;
    ShowSample(m_pAnnotationSample, m_AnnotationFont);
    ShowSample(m_pMeasurementSample, m_MeasurementFont);
    m_pLineWidth->setValue(m_Options.m_nLineWidth);
    m_pAnnotationFactor->setValue(m_Options.m_nAnnotationFontFactor);
    m_pMeasurementFactor->setValue(m_Options.m_nMeasurementFontFactor);
    return RunModalDialog(*this);
}

// An empty result means no colour was chosen, and the swatch keeps the one it had.
void CDlgAnnotationFontSetup::ChooseColour(MCColorButton* swatch)
{
    if (const std::optional<QColor> chosen = Prompter().ChooseColor(this, swatch->Color()))
        swatch->SetColor(*chosen);
}

// Seeds the font chooser from the record and writes the choice back into the same record, then
// redraws its sample. The record is one of the two working copies, so the options are untouched
// until accept.
void CDlgAnnotationFontSetup::ChooseFont(OptionsFont& record, QLineEdit* sample)
{
    QFont initial(record.m_strFaceName);
    // The record's height is used as a point size, and Qt wants that above zero, so 0 or a
    // negative height starts the chooser at 1 point.
    initial.setPointSize(std::max(1, int(record.m_nHeight)));
    initial.setWeight(QFont::Weight(std::clamp(int(record.m_nWeight), 1, 1000)));
    initial.setItalic(record.m_bItalic != 0);
    initial.setUnderline(record.m_bUnderline != 0);
    initial.setStrikeOut(record.m_bStrikeOut != 0);
    const std::optional<QFont> chosen = Prompter().ChooseFont(this, initial);
    if (!chosen)
        return;
    // QFont reports a point size of -1 when the font was sized in pixels; the record then keeps
    // its former height.
    if (chosen->pointSize() > 0)
        record.m_nHeight = chosen->pointSize();
    record.m_nWeight = chosen->weight();
    record.m_bItalic = chosen->italic() ? 1 : 0;
    record.m_bUnderline = chosen->underline() ? 1 : 0;
    record.m_bStrikeOut = chosen->strikeOut() ? 1 : 0;
    // At most 31 characters of the family name are kept, and the sample below shows that shortened
    // name.
    record.m_strFaceName = chosen->family().left(31);
    ShowSample(sample, record);
}

void CDlgAnnotationFontSetup::accept()
{
    m_Options.m_clrAnnotation = ToColorRef(m_pAnnotationColour->Color());
    m_Options.m_clrDistance = ToColorRef(m_pDistanceColour->Color());
    m_Options.m_clrAngle = ToColorRef(m_pAngleColour->Color());
    m_Options.m_clrRoi = ToColorRef(m_pRoiColour->Color());
    m_Options.m_clrOverlay = ToColorRef(m_pOverlayColour->Color());
    m_Options.m_AnnotationFont = m_AnnotationFont;
    m_Options.m_MeasurementFont = m_MeasurementFont;
    m_Options.m_nLineWidth = m_pLineWidth->value();
    m_Options.m_nAnnotationFontFactor = m_pAnnotationFactor->value();
    m_Options.m_nMeasurementFontFactor = m_pMeasurementFactor->value();
    // Comes after the last assignment, so that what is published is the complete new set and not a
    // mixture of old and new values.
    m_Options.PublishToCore();
    QDialog::accept();
}
