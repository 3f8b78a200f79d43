/*
 * Shows the window centre, window width and VOI LUT of the document's current series and sends
 * changes back to the document. Document signals lead to UpdateFromDocument, which reloads the
 * members and controls or clears them when there is no greyscale image. In the other direction a
 * moving slider changes just the numbers, while releasing it or using a spin calls Apply. Members
 * hold the truth and ShowValues copies them to the controls with m_bShowing set, so that this
 * copying is not taken for user input.
 */
#include "dialogs/CDlgLevelWindow.h"

#include "pixel/MCImage.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/DialogTemplate.h"
#include "ui/MCDocument.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"

#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

namespace {

// A slider that says when the mouse lets it go, whether the handle was dragged or the groove
// clicked.
class ReleaseSlider : public QSlider {
public:
    // QSlider's own sliderReleased covers a dragged handle but not a click in the groove, hence
    // the callback from the mouse event.
    ReleaseSlider(std::function<void()> released, QWidget* parent)
        : QSlider(Qt::Horizontal, parent), m_Released(std::move(released))
    {
        setTickPosition(QSlider::NoTicks);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class finishes the release first, so the slider's position is settled when the
        // callback reads it.
        QSlider::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton)
            m_Released();
    }

private:
    std::function<void()> m_Released;
};

} // namespace

// Qt::Widget replaces the window flag a QDialog has by default, so the dialog can be embedded in a
// dock instead of opening as a window of its own.
CDlgLevelWindow::CDlgLevelWindow(MCDocument& document, QWidget* focusTarget, QWidget* parent)
    : QDialog(parent, Qt::Widget), m_pFocusTarget(focusTarget)
{
    MCDialogTemplate layout(*this, 1040, QStringLiteral("Level - Window"), 145, 81);
    layout.Add<QLabel>(2018, 7, 10, 14, 8, QStringLiteral("WC"));
    m_pLevelSlider = layout.Add<ReleaseSlider>(5804, 22, 7, 80, 15, [this] { OnReleasedLevelSlider(); });
    m_pLevelEdit = layout.Add<MCEditDisabled>(7033, 104, 8, 28, 13);
    m_pLevelSpin = layout.Add<MCSpinButton>(6011, 132, 8, 10, 13);
    layout.Add<QLabel>(2019, 7, 30, 14, 8, QStringLiteral("WW"));
    m_pWidthSlider = layout.Add<ReleaseSlider>(5805, 22, 27, 80, 15, [this] { OnReleasedWidthSlider(); });
    m_pWidthEdit = layout.Add<MCEditDisabled>(7034, 104, 28, 28, 13);
    m_pWidthSpin = layout.Add<MCSpinButton>(6000, 132, 28, 10, 13);
    layout.Add<QGroupBox>(0, 4, 46, 138, 30);
    m_pVoiLabel = layout.Add<QLabel>(2020, 9, 59, 34, 8, QStringLiteral("VOI LUT: "));
    m_pVoiLut = layout.Add<QComboBox>(5013, 44, 57, 40, 13);
    m_pEnableVoiLut = layout.Add<QPushButton>(6533, 90, 56, 46, 14, QStringLiteral("Enable"));
    m_pEnableVoiLut->setCheckable(true);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could toggle the
    // VOI LUT.
    m_pEnableVoiLut->setAutoDefault(false);
    for (MCEditDisabled* edit : {m_pLevelEdit, m_pWidthEdit})
        edit->setAlignment(Qt::AlignCenter);
    m_TemplateSize = layout.Pixels(0, 0, 145, 81).size();

    connect(m_pLevelSlider, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
    connect(m_pWidthSlider, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
    // The lambda reads the limits when the spin is used, so it follows later range changes; the
    // value goes by reference because OnDeltaPos writes it.
    connect(m_pLevelSpin, &MCSpinButton::DeltaPos, this,
            [this](int delta) { OnDeltaPos(m_nLevel, m_nLevelMin, m_nLevelMax, delta); });
    connect(m_pWidthSpin, &MCSpinButton::DeltaPos, this,
            [this](int delta) { OnDeltaPos(m_nWidth, m_nWidthMin, m_nWidthMax, delta); });
    // The signals clicked and activated come from user actions only. UpdateFromDocument can
    // therefore refill the combo box and set the button without running these handlers; toggled or
    // currentIndexChanged would run them.
    connect(m_pEnableVoiLut, &QPushButton::clicked, this, &CDlgLevelWindow::OnBnClickedEnableVoiLut);
    connect(m_pVoiLut, &QComboBox::activated, this, &CDlgLevelWindow::OnSelChangeVoiLut);

    // Every broadcast after which the series, its frame or its window may read differently.
    MCDocument* doc = &document;
    auto update = [this, doc] { UpdateFromDocument(doc); };
    connect(doc, &MCDocument::WindowChanged, this, update);
    connect(doc, &MCDocument::CurrentSeriesChanged, this, update);
    connect(doc, &MCDocument::CurrentFrameChanged, this, update);
    connect(doc, &MCDocument::FramePositionChanged, this, update);
    connect(doc, &MCDocument::StatusChanged, this, update);
    connect(doc, &MCDocument::ImageEdited, this, update);
    connect(doc, &MCDocument::SeriesRemoved, this, update);
    // Starts out cleared. m_pDocument stays null until the first of the signals above arrives, and
    // CurrentSeries returns null until then.
    UpdateFromDocument(nullptr);
}

CDicomSeries* CDlgLevelWindow::CurrentSeries() const
{
    return m_pDocument ? m_pDocument->GetCurrentSeries() : nullptr;
}

void CDlgLevelWindow::UpdateFromDocument(MCDocument* document)
{
    // Has to be stored before CurrentSeries is called, which reads it.
    m_pDocument = document;
    CDicomSeries* series = CurrentSeries();
    CDicomFrame* frame = series ? series->GetCurrentFrame() : nullptr;
    const MCImage* image = frame ? frame->GetImage() : nullptr;
    // A colour buffer has no level and width to set here, so it is treated like a missing image.
    // The buffer is tested for null before it is examined.
    if (!image || !image->m_pBuffer || MCImage::IsColorBuffer(image->m_pBuffer)) {
        Clear();
        return;
    }
    EnableWindowControls(true);
    const int index = series->GetCurrentIndex();
    // The two limits may come in either order; SetLevelRange and SetWidthRange sort them.
    SetLevelRange(series->GetWindowCenterMin(), series->GetWindowCenterMax(), series->GetWindowCenter(index));
    SetWidthRange(series->GetWindowWidthMin(), series->GetWindowWidthMax(), series->GetWindowWidth(index));
    const bool hasVoiLut = series->HasVoiLut();
    m_pVoiLabel->setEnabled(hasVoiLut);
    m_pVoiLut->setEnabled(hasVoiLut);
    m_pVoiLut->clear();
    // Labels count from 1 and the combo index from 0: with two LUTs the list reads 1 and 2, and an
    // m_nVoiLutItem of 1 shows "2".
    for (int i = 1; i <= series->GetVoiLutCount(); ++i)
        m_pVoiLut->addItem(QString::asprintf("%d", i));
    m_pVoiLut->setCurrentIndex(frame->m_nVoiLutItem);
    m_pEnableVoiLut->setEnabled(hasVoiLut);
    m_pEnableVoiLut->setChecked(series->m_bUseVoiLut);
    // The text names what a click will do, so a LUT in use, with the button down, reads "Disable".
    m_pEnableVoiLut->setText(m_pEnableVoiLut->isChecked() ? QStringLiteral("Disable") : QStringLiteral("Enable"));
}

// Leaves m_pDocument alone: the document may well exist and merely have nothing to show, and the
// next signal fills the controls again.
void CDlgLevelWindow::Clear()
{
    SetLevelRange(0, 0, 0);
    SetWidthRange(0, 0, 0);
    EnableWindowControls(false);
    for (QWidget* control : {static_cast<QWidget*>(m_pVoiLabel), static_cast<QWidget*>(m_pVoiLut),
                             static_cast<QWidget*>(m_pEnableVoiLut)})
        control->setEnabled(false);
    m_pVoiLut->clear();
    m_pEnableVoiLut->setChecked(false);
    m_pEnableVoiLut->setText(QStringLiteral("Enable"));
}

void CDlgLevelWindow::EnableWindowControls(bool on)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_pLevelSlider, m_pWidthSlider, m_pLevelEdit, m_pWidthEdit,
                                                            m_pLevelSpin, m_pWidthSpin})
        control->setEnabled(on);
}

// Limits of 200 and -50 become -50..200. The value is stored unclamped, so a level of 3000 in a
// range of 0..2000 reads 3000 in the box while the slider stands at 2000.
void CDlgLevelWindow::SetLevelRange(int a, int b, int value)
{
    m_nLevelMin = std::min(a, b);
    m_nLevelMax = std::max(a, b);
    m_nLevel = value;
    ShowValues();
}

void CDlgLevelWindow::SetWidthRange(int a, int b, int value)
{
    m_nWidthMin = std::min(a, b);
    m_nWidthMax = std::max(a, b);
    m_nWidth = value;
    ShowValues();
}

void CDlgLevelWindow::ShowValues()
{
    // A new range can push a slider and emit valueChanged. With the slider at 300, a new range of
    // 0..100 and a level of 50, setRange moves it to 100; without the flag OnSliderMoved would
    // take that 100 as the level before setValue is reached.
    m_bShowing = true;
    m_pLevelSlider->setRange(m_nLevelMin, m_nLevelMax);
    m_pWidthSlider->setRange(m_nWidthMin, m_nWidthMax);
    m_pLevelSlider->setValue(m_nLevel);
    m_pWidthSlider->setValue(m_nWidth);
    m_pLevelEdit->setText(QString::asprintf("%d", m_nLevel));
    m_pWidthEdit->setText(QString::asprintf("%d", m_nWidth));
    m_bShowing = false;
}

// While a slider moves the numbers follow; nothing is applied.
void CDlgLevelWindow::OnSliderMoved()
{
    if (m_bShowing)
        return;
    m_nLevel = m_pLevelSlider->value();
    m_nWidth = m_pWidthSlider->value();
    ShowValues();
}

void CDlgLevelWindow::OnReleasedLevelSlider()
{
    // Read again because a release without movement emits no valueChanged. Apply runs in that case
    // too, with the position the slider has.
    m_nLevel = m_pLevelSlider->value();
    ShowValues();
    Apply();
    GiveFocusAway();
}

void CDlgLevelWindow::OnReleasedWidthSlider()
{
    m_nWidth = m_pWidthSlider->value();
    ShowValues();
    Apply();
    GiveFocusAway();
}

// The value is a reference to m_nLevel or m_nWidth, so the assignment updates the member that
// ShowValues and Apply read next. Every spin step is applied at once, and unlike the slider
// handlers this one leaves the focus where it is.
void CDlgLevelWindow::OnDeltaPos(int& value, int minimum, int maximum, int delta)
{
    value = MCSpinButton::Apply(value, delta, minimum, maximum);
    ShowValues();
    Apply();
}

// The document answers with its broadcast, after which the window shows what it made of it.
void CDlgLevelWindow::Apply()
{
    // Level and width always go together, even when one of them changed. There is no document
    // before the first update.
    if (m_pDocument)
        m_pDocument->ApplyWindow(m_nLevel, m_nWidth);
}

void CDlgLevelWindow::OnBnClickedEnableVoiLut()
{
    // The button has already toggled when clicked arrives, so this is the state asked for, not the
    // previous one.
    const bool on = m_pEnableVoiLut->isChecked();
    m_pEnableVoiLut->setText(on ? QStringLiteral("Disable") : QStringLiteral("Enable"));
    CDicomSeries* series = CurrentSeries();
    if (!series) {
        // With no series to act on, the toggle is taken back so that button and text do not claim
        // a LUT in use.
        m_pEnableVoiLut->setChecked(false);
        m_pEnableVoiLut->setText(QStringLiteral("Enable"));
        return;
    }
    // The item is selected before the LUT is switched, so the redraw below uses the one shown. An
    // empty combo box has index -1, which becomes item 0.
    series->SelectVoiLut(std::max(0, m_pVoiLut->currentIndex()));
    series->SetUseVoiLut(on);
    m_pDocument->RedrawAllViews();
    GiveFocusAway();
}

// The views show the item chosen at once (the series drops its bitmaps; they are repainted).
void CDlgLevelWindow::OnSelChangeVoiLut()
{
    CDicomSeries* series = CurrentSeries();
    // While the LUT is off, a choice stays in the combo box and nothing is redrawn;
    // OnBnClickedEnableVoiLut reads it when the LUT is enabled.
    if (!series || !m_pEnableVoiLut->isChecked())
        return;
    series->SelectVoiLut(std::max(0, m_pVoiLut->currentIndex()));
    // No null test is needed for m_pDocument, since CurrentSeries returns a series only when there
    // is a document.
    m_pDocument->RedrawAllViews();
}

void CDlgLevelWindow::GiveFocusAway()
{
    if (m_pFocusTarget)
        m_pFocusTarget->setFocus();
}

// The first time it shows floating, the tool window sits at the middle of its main window with
// the size of its controls.
void CDlgLevelWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_bPlaced)
        return;
    m_bPlaced = true;
    // Once the floating window has been shown (and placed where the system puts new windows).
    QMetaObject::invokeMethod(this, [this] {
        // The dialog is expected inside a dock whose parent is the main window. With any other
        // parents, or with the dock attached, the geometry is left alone. The call is queued on
        // this dialog, so Qt drops it if the dialog is destroyed first.
        auto* dock = qobject_cast<QDockWidget*>(parentWidget());
        QWidget* main = dock ? dock->parentWidget() : nullptr;
        if (!dock || !main || !dock->isFloating())
            return;
        // The size hint is raised to the minimum hint where that is larger, then the rectangle is
        // centred: in a main window at (0, 0) of 1000 x 800, a 200 x 100 frame is centred on about
        // (500, 400).
        QRect frame(QPoint(0, 0), dock->sizeHint().expandedTo(dock->minimumSizeHint()));
        frame.moveCenter(main->geometry().center());
        dock->setGeometry(frame);
    }, Qt::QueuedConnection);
}
