/*
 * Runs the parameter dialogs of the image filters: a row table in each constructor builds the
 * controls, OnInitDialog sets the ranges once the opener has filled in caption and mode, and the
 * controls then write straight into the dialog's public value members. Slider and spin handlers
 * change those members and call ShowValues, which brings boxes and sliders back in line under the
 * m_bShowing flag. Preview, OK and Cancel are handled in the common base, which reaches the
 * concrete filter through the virtual Filter. Ranges have to be set before the values are shown,
 * because a slider cuts a value to its range.
 */
#include "dialogs/CDlgFilterParameters.h"

#include "dialogs/DialogButtons.h"
#include "pixel/MCImage.h"
#include "processing/ImageFilter.h"
#include "ui/DialogTemplate.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>
#include <climits>

namespace {

constexpr int kPreviewId = 8001;
constexpr int kHelpButtonId = 8000;
constexpr int kRowHeight = 32;

} // namespace

CDlgFilterPreviewBase::CDlgFilterPreviewBase(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent)
    : MCInitDialog(parent), m_nHelpId(helpId), m_pSeries(series), m_Preview(series, document)
{
}

bool CDlgFilterPreviewBase::OnInitDialog()
{
    // The caption is applied here and not in the constructor because the opener assigns
    // m_strCaption after construction.
    setWindowTitle(m_strCaption);
    return true;
}

void CDlgFilterPreviewBase::OnBnClickedPreview()
{
    // The exchange comes first so that Filter, called from inside Show, reads the values now in
    // the controls. Its result is not consulted here; it matters in accept.
    ExchangeFromControls();
    m_Preview.Show([this](const ImageFilter& context) { return Filter(context); });
}

void CDlgFilterPreviewBase::accept()
{
    // The values are taken before the frame gets its own image back, and the image is restored
    // even when an entry is refused and the dialog stays open, so a preview does not outlast a
    // press of OK.
    const bool taken = ExchangeFromControls();
    m_Preview.Restore();
    if (taken)
        MCInitDialog::accept();
}

void CDlgFilterPreviewBase::reject()
{
    m_Preview.Restore();
    MCInitDialog::reject();
}

// Called from the constructor bodies of the derived dialogs, when the int members the rows point
// to already exist. The pointers are kept in m_Parameters, so a row must point to something that
// lives as long as the dialog.
void CDlgFilterParameters::Build(int templateId, const QString& resourceCaption, std::initializer_list<Row> rows)
{
    // The button column at the right needs 80 units whatever the rows take: one row gives 7 + 32 +
    // 4 = 43 and two give 75, both raised to 80, while three give 107.
    const int height = std::max(7 + kRowHeight * int(rows.size()) + 4, 80);
    MCDialogTemplate layout(*this, templateId, resourceCaption, 230, height);
    int y = 7;
    for (const Row& row : rows) {
        layout.Add<QGroupBox>(0, 7, y, 160, kRowHeight - 4, QString::fromLatin1(row.title));
        FilterParameter parameter;
        parameter.value = row.value;
        parameter.slider = layout.Add<QSlider>(row.sliderId, 12, y + 10, 98, 14, Qt::Horizontal);
        parameter.slider->setTickPosition(QSlider::NoTicks);
        parameter.edit = layout.Add<MCEditDisabled>(row.editId, 114, y + 10, 30, 13);
        parameter.spin = layout.Add<MCSpinButton>(row.spinId, 144, y + 10, 10, 13);
        if (row.percent)
            layout.Add<QLabel>(0, 156, y + 12, 8, 8, QStringLiteral("%"));
        // The spin's handler captures the index, not the address of the parameter, because
        // m_Parameters may move its elements as later rows are added.
        const int index = int(m_Parameters.size());
        connect(parameter.slider, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
        connect(parameter.spin, &MCSpinButton::DeltaPos, this, [this, index](int delta) { OnDeltaPos(index, delta); });
        m_Parameters.push_back(parameter);
        y += kRowHeight;
    }
    AddDialogButtons(layout, *this, {{1, "OK", 173, 7}, {2, "Cancel", 173, 24}}, m_nHelpId);
    auto* preview = layout.Add<QPushButton>(kPreviewId, 173, 41, 50, 14, QStringLiteral("Preview"));
    connect(preview, &QPushButton::clicked, this, &CDlgFilterPreviewBase::OnBnClickedPreview);
    AddDialogButtons(layout, *this, {{kHelpButtonId, "Help...", 173, 58}}, m_nHelpId);
}

// Until this has run for a row, its spin clamp is 0..0 and its slider has Qt's default range, so
// the derived OnInitDialog calls it before the base one shows the values.
void CDlgFilterParameters::SetRange(int row, int sliderMin, int sliderMax, int clampMin, int clampMax)
{
    FilterParameter& parameter = m_Parameters[size_t(row)];
    parameter.clampMin = clampMin;
    parameter.clampMax = clampMax;
    // Changing a range can itself move a slider and emit valueChanged. In the unsharp dialog the
    // radius slider goes from 0 to 1 here; without the flag OnSliderMoved would copy the amount
    // slider, still at 0, over the default amount of 100.
    m_bShowing = true;
    parameter.slider->setRange(sliderMin, sliderMax);
    parameter.slider->setValue(*parameter.value);
    m_bShowing = false;
}

// Copies from values to controls, never back. An amount of 510 reads 510 in its box while its
// slider stops at 500, and the flag keeps that 500 from being written into the value.
void CDlgFilterParameters::ShowValues()
{
    m_bShowing = true;
    for (const FilterParameter& parameter : m_Parameters) {
        parameter.edit->setText(QString::asprintf("%d", *parameter.value));
        parameter.slider->setValue(*parameter.value);
    }
    m_bShowing = false;
}

bool CDlgFilterParameters::OnInitDialog()
{
    CDlgFilterPreviewBase::OnInitDialog();
    ShowValues();
    return true;
}

// A slider moved by the user: every slider's position becomes its value.
void CDlgFilterParameters::OnSliderMoved()
{
    if (m_bShowing)
        return;
    for (const FilterParameter& parameter : m_Parameters)
        *parameter.value = parameter.slider->value();
    ShowValues();
}

void CDlgFilterParameters::OnDeltaPos(int row, int delta)
{
    // The clamp used is the row's own, not the slider's range, and the changed value reaches the
    // slider through ShowValues.
    const FilterParameter& parameter = m_Parameters[size_t(row)];
    *parameter.value = MCSpinButton::Apply(*parameter.value, delta, parameter.clampMin, parameter.clampMax);
    ShowValues();
}

int CDlgFilterParameters::RadiusBound() const
{
    const MCImage* image = SourceImage();
    if (!image)
        return 0;
    // A 10 x 40 image gives 10 / 2 - 1 = 4, a 512 x 512 one gives 255 and is held at 12, and a
    // side of 3 gives 0 and is raised to 1.
    return std::clamp(std::min(image->GetWidth(), image->GetHeight()) / 2 - 1, 1, 12);
}

int CDlgFilterParameters::ThresholdBound() const
{
    const MCImage* image = SourceImage();
    // The span between the buffer's extremes: a buffer from -1000 to 3000 gives 4000. An image
    // without a buffer counts as no image.
    return image && image->m_pBuffer ? image->m_pBuffer->maximum - image->m_pBuffer->minimum : 0;
}

CDlgAmount::CDlgAmount(int, CDicomSeries* series, MCDocument* document, QWidget* parent)
    : CDlgFilterParameters(kHelpId, series, document, parent)
{
    Build(1048, QStringLiteral("Amount"), {{"Amount", 5809, 7039, 6015, &m_nAmount}});
}

bool CDlgAmount::OnInitDialog()
{
    // The upper end is a public member, so an opener can change it between construction and
    // running the dialog. No image is needed for this range.
    SetRange(0, 0, m_nMaxAmount);
    return CDlgFilterParameters::OnInitDialog();
}

std::unique_ptr<MCImage> CDlgAmount::Filter(const ImageFilter& context) const
{
    return context.ApplyEdgeEnhance(m_nAmount);
}

CDlgRadius::CDlgRadius(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent)
    : CDlgFilterParameters(helpId, series, document, parent)
{
    Build(1045, QStringLiteral("Radius"), {{"Radius", 5807, 7037, 6013, &m_nRadius}});
}

bool CDlgRadius::OnInitDialog()
{
    // Called ahead of the image test so that the title is set even when the method ends early; the
    // call at the end sets the same title again.
    CDlgFilterPreviewBase::OnInitDialog();
    if (!SourceImage())
        return false;
    m_nMaxRadius = RadiusBound();
    SetRange(0, 1, m_nMaxRadius);
    return CDlgFilterParameters::OnInitDialog();
}

std::unique_ptr<MCImage> CDlgRadius::Filter(const ImageFilter& context) const
{
    switch (m_nMode) {
    case Minimum:
        return context.ApplyMinimum(m_nRadius);
    case Maximum:
        return context.ApplyMaximum(m_nRadius);
    case Median:
        return context.ApplyMedian(m_nRadius);
    // Mean and any mode value without a case of its own end up here.
    default:
        return context.ApplyMean(m_nRadius);
    }
}

CDlgRadiusThreshold::CDlgRadiusThreshold(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent)
    : CDlgFilterParameters(helpId, series, document, parent)
{
    Build(1046, QStringLiteral("Radius and Threshold"),
          {{"Radius", 5807, 7037, 6013, &m_nRadius}, {"Threshold", 5808, 7038, 6014, &m_nThreshold}});
}

bool CDlgRadiusThreshold::OnInitDialog()
{
    m_nMaxRadius = RadiusBound();
    m_nMaxThreshold = ThresholdBound();
    // The start value depends on the mode, so the opener must have set m_nMode by now. With a
    // value range of 4000 local averaging starts at 2000, dust and scratches at 0; a threshold
    // assigned before the dialog runs is overwritten.
    m_nThreshold = m_nMode == LocalAveraging ? m_nMaxThreshold / 2 : 0;
    SetRange(0, 1, m_nMaxRadius);
    SetRange(1, 0, m_nMaxThreshold);
    return CDlgFilterParameters::OnInitDialog();
}

std::unique_ptr<MCImage> CDlgRadiusThreshold::Filter(const ImageFilter& context) const
{
    if (m_nMode == DustAndScratches)
        return context.ApplyDustAndScratches(m_nRadius, m_nThreshold);
    return context.ApplyLocalAveraging(m_nRadius, m_nThreshold);
}

CDlgRadiusAmountThreshold::CDlgRadiusAmountThreshold(int, CDicomSeries* series, MCDocument* document,
                                                     QWidget* parent)
    : CDlgFilterParameters(kHelpId, series, document, parent)
{
    Build(1047, QStringLiteral("Radius, Amount and Threshold"),
          {{"Radius", 5807, 7037, 6013, &m_nRadius},
           {"Amount", 5809, 7039, 6015, &m_nAmount, true},
           {"Threshold", 5808, 7038, 6014, &m_nThreshold}});
}

bool CDlgRadiusAmountThreshold::OnInitDialog()
{
    m_nMaxRadius = RadiusBound();
    m_nMaxThreshold = ThresholdBound();
    m_nThreshold = 0;
    SetRange(0, 1, m_nMaxRadius);
    // The spin may carry the amount past its slider's end.
    SetRange(1, 0, 500, 0, INT_MAX);
    SetRange(2, 0, m_nMaxThreshold);
    return CDlgFilterParameters::OnInitDialog();
}

std::unique_ptr<MCImage> CDlgRadiusAmountThreshold::Filter(const ImageFilter& context) const
{
    return context.ApplyUnsharpMask(m_nRadius, m_nAmount, m_nThreshold);
}
