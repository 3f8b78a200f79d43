/*
 * Shows one image at a time, with the header rows of its file, from one of three sources: a
 * DICOMDIR series record, a DICOM file or a loaded series. OnInitDialog checks the source, sets
 * caption and count and loads the first position; after that the slider and the spin both go
 * through MoveTo, which clamps the index, loads and repaints. Loading leaves its result in
 * m_pBitmap and, for a record, in m_pFile, and the later paint event and the header double click
 * work from those members.
 */
#include "dialogs/CDlgSeriesPreview.h"

#include "dialogs/DialogButtons.h"
#include "dicom/DicomTag.h"
#include "dicom/ElementListRows.h"
#include "pixel/DicomFile.h"
#include "pixel/MCBitmap.h"
#include "render/CornerTexts.h"
#include "render/FrameRenderer.h"
#include "series/DicomDirFiles.h"
#include "series/DicomDirRecords.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/DialogTemplate.h"
#include "ui/HeaderViewers.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCSpinButton.h"
#include "ui/WaitCursor.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <limits>

namespace {

constexpr int kTagColumn = 0;
constexpr double kNoZoomLine = -0.01;
constexpr double kTextScale = 1.0;

// The owner-drawn picture: everything it shows comes from its owner's drawing function.
class MCPreviewPicture : public QWidget {
public:
    using Draw = std::function<void(QPainter&, int width, int height)>;
    MCPreviewPicture(Draw draw, QWidget* parent) : QWidget(parent), m_Draw(std::move(draw))
    {
        // Qt still paints the background before the paint event. The drawing function may return
        // without painting anything, and the area then shows plain background instead of leftover
        // pixels.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_Draw(painter, width(), height());
    }

private:
    Draw m_Draw;
};

// DICOM person names separate their components with '^', so "DOE^JOHN" is shown as "DOE JOHN".
QString WithoutCarets(QString text)
{
    return text.replace(QLatin1Char('^'), QLatin1Char(' '));
}

// The tag of a Tag cell "GGGG, EEEE"; nothing for any other text.
std::optional<std::pair<uint16_t, uint16_t>> TagOfCell(const QString& text)
{
    // The separator has to match the one FillHeaderList joins with: "0010, 0020" gives the two
    // parts "0010" and "0020", while a text without ", " gives one part and so no tag.
    const QStringList parts = text.left(512).split(QStringLiteral(", "));
    if (parts.size() != 2)
        return std::nullopt;
    return ParseRowTag(parts[0], parts[1]);
}

} // namespace

CDlgSeriesPreview::CDlgSeriesPreview(const CDicomDirSeries* seriesRecord, QWidget* parent)
    : CDlgSeriesPreview(parent, seriesRecord, nullptr, nullptr)
{
}

CDlgSeriesPreview::CDlgSeriesPreview(CDicomFile* file, QWidget* parent)
    : CDlgSeriesPreview(parent, nullptr, file, nullptr)
{
}

CDlgSeriesPreview::CDlgSeriesPreview(const CDicomSeries* series, QWidget* parent)
    : CDlgSeriesPreview(parent, nullptr, nullptr, series)
{
}

// The three public constructors end here, each filling one source and leaving the other two null.
// The pointer passed in may itself be null; OnInitDialog catches that case.
CDlgSeriesPreview::CDlgSeriesPreview(QWidget* parent, const CDicomDirSeries* seriesRecord, CDicomFile* file,
                                     const CDicomSeries* series)
    : MCInitDialog(parent), m_pSeriesRecord(seriesRecord), m_pFile(file), m_pSeries(series)
{
    BuildControls();
}

// Defined here because the header only forward-declares CDicomFile and MCBitmap, and their
// unique_ptr members need the complete types to delete them.
CDlgSeriesPreview::~CDlgSeriesPreview() = default;

void CDlgSeriesPreview::BuildControls()
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Series Preview"), 402, 360);
    layout.Add<QGroupBox>(0, 7, 3, 388, 29, QStringLiteral(" File "));
    m_pSlider = layout.Add<QSlider>(5803, 14, 14, 134, 12, Qt::Horizontal);
    m_pSlider->setTickPosition(QSlider::NoTicks);
    m_pIndexEdit = layout.Add<MCEditDisabled>(7014, 152, 12, 40, 16);
    m_pIndexEdit->setReadOnly(true);
    m_pSpin = layout.Add<MCSpinButton>(6007, 192, 12, 10, 16);
    m_pTabs = layout.Add<QTabBar>(5500, 7, 37, 388, 19);
    m_pTabs->addTab(QStringLiteral("Image"));
    m_pTabs->addTab(QStringLiteral("Header"));
    m_pTabs->setExpanding(false);
    m_pHeaderList = layout.Add<QTableWidget>(4000, 7, 56, 388, 272);
    // The picture takes the same rectangle as the header list. OnInitDialog hides the list, and
    // from then on the tab handler shows one of the two.
    m_pPicture = new MCPreviewPicture([this](QPainter& painter, int width, int height) { DrawPreview(painter, width, height); },
                                      this);
    layout.Place(m_pPicture, 8001, 7, 56, 388, 272);
    AddDialogButtons(layout, *this, {{1, "Done", 345, 336}}, 0);

    connect(m_pSlider, &QSlider::valueChanged, this, &CDlgSeriesPreview::OnHScroll);
    connect(m_pSpin, &MCSpinButton::DeltaPos, this, &CDlgSeriesPreview::OnDeltaPosFile);
    connect(m_pTabs, &QTabBar::currentChanged, this, &CDlgSeriesPreview::OnSelChangeTab);
    connect(m_pHeaderList, &QTableWidget::cellDoubleClicked, this, [this] { OnDblClkHeaderList(); });
}

void CDlgSeriesPreview::SetupHeaderColumns()
{
    static const struct {
        const char* title;
        int width;
    } columns[] = {{"Tag", 85}, {"Tag Description", 185}, {"VR", 30}, {"Length", 55}, {"Value", 200}};
    m_pHeaderList->setColumnCount(int(std::size(columns)));
    for (int i = 0; i < int(std::size(columns)); ++i) {
        m_pHeaderList->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromLatin1(columns[i].title)));
        m_pHeaderList->setColumnWidth(i, columns[i].width);
    }
    m_pHeaderList->verticalHeader()->hide();
    // One line of text per row, as a report list has.
    m_pHeaderList->verticalHeader()->setDefaultSectionSize(m_pHeaderList->fontMetrics().height() + 4);
    m_pHeaderList->horizontalHeader()->setSectionsClickable(false);
    m_pHeaderList->horizontalHeader()->setHighlightSections(false);
    m_pHeaderList->setShowGrid(true);
    m_pHeaderList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pHeaderList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pHeaderList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pHeaderList->setWordWrap(false);
}

bool CDlgSeriesPreview::OnInitDialog()
{
    if (!m_pSeriesRecord && !m_pFile && !m_pSeries)
        return false;
    SetupHeaderColumns();
    m_pHeaderList->hide();
    m_pPicture->show();

    // A record with a single image has its file loaded up front, so a missing or unreadable file
    // makes the initialisation fail. With several images a failed load merely leaves that position
    // without a picture, and the user can move on to the next.
    if (m_pSeriesRecord && m_pSeriesRecord->m_Images.size() == 1) {
        auto file = std::make_unique<CDicomFile>();
        const QString path = ResolveImageFile(m_pSeriesRecord->GetBaseFolder(), m_pSeriesRecord->GetImagePath(0));
        if (path.isEmpty() || !file->Load(path, true))
            return false;
        m_pOwnedFile = std::move(file);
        m_pFile = m_pOwnedFile.get();
    }
    setWindowTitle(CaptionOfSource());
    // The count must be known before the slider range below and before any MoveTo, which clamps
    // against it.
    m_nCount = CountOfSource();

    LoadPreview();
    // The first position is already loaded, so the slider is set up with its signals blocked; a
    // valueChanged would run OnHScroll and load it again. Positions count from 0: five images give
    // the range 0 to 4, and none gives 0 to 0.
    const QSignalBlocker block(m_pSlider);
    m_pSlider->setRange(0, std::max(0, m_nCount - 1));
    m_pSlider->setValue(m_nIndex);
    m_pIndexEdit->setText(QString::number(m_nIndex));
    const bool several = m_nCount > 1;
    m_pSlider->setEnabled(several);
    m_pIndexEdit->setEnabled(several);
    m_pSpin->setEnabled(several);
    return true;
}

QString CDlgSeriesPreview::CaptionOfSource() const
{
    // The record's and the files' texts are arguments, never formats.
    if (m_pSeriesRecord) {
        const QString patient = m_pSeriesRecord->GetPatientName();
        // The caption takes the first text that is present: the series description, then the study
        // description, then the patient name alone.
        if (const QString series = m_pSeriesRecord->GetSeriesDescription(); !series.isEmpty())
            return QStringLiteral("%1 - %2").arg(patient, series);
        if (const QString study = m_pSeriesRecord->GetStudyDescription(); !study.isEmpty())
            return QStringLiteral("%1 - %2").arg(patient, study);
        return patient;
    }
    if (m_pFile)
        return m_pFile->GetFileName();
    if (const CDicomFile* file = m_pSeries->GetCurrentFile())
        return QStringLiteral("%1 - %2").arg(WithoutCarets(file->GetPatientName()), WithoutCarets(file->GetSeriesDescription()));
    return QString();
}

int CDlgSeriesPreview::CountOfSource() const
{
    if (m_pSeriesRecord)
        return int(m_pSeriesRecord->m_Images.size());
    if (m_pFile)  // a hostile frame count beyond the int range counts as the largest int
        return int(std::min<uint32_t>(m_pFile->m_nFrames, uint32_t(std::numeric_limits<int>::max())));
    return m_pSeries->GetFrameCount();
}

void CDlgSeriesPreview::LoadPreview()
{
    // Dropped before loading, so a position that cannot be loaded shows no picture instead of the
    // one from the previous position.
    m_pBitmap.reset();
    // The record has to be tested before the file: once one of its images is loaded, m_pFile is
    // set for a record too, and testing it first would page through the frames of that single
    // file.
    if (m_pSeriesRecord)
        LoadRecordPreview();
    else if (m_pFile)
        LoadFilePreview();
    else if (m_pSeries)
        LoadSeriesPreview();
}

void CDlgSeriesPreview::LoadRecordPreview()
{
    const CWaitCursor wait;
    auto file = std::make_unique<CDicomFile>();
    const QString path =
        ResolveImageFile(m_pSeriesRecord->GetBaseFolder(), m_pSeriesRecord->GetImagePath(uint32_t(m_nIndex)));
    // An unreadable file keeps the previous one and its header rows, without a picture.
    if (path.isEmpty() || !file->LoadFirstFrame(path))
        return;
    // The assignment deletes the file loaded before, which m_pFile may still point at, so m_pFile
    // is moved to the new one before anything uses it.
    m_pOwnedFile = std::move(file);
    m_pFile = m_pOwnedFile.get();
    FillHeaderList(*m_pFile);
    // For a record the index selects the file, not a frame: position 4 is the fifth image's file,
    // and its frame 0 is shown.
    if (const MCImage* image = m_pFile->GetFrameImage(0))
        m_pBitmap = std::make_unique<MCBitmap>(image, m_pFile->IsMonochrome1());
}

void CDlgSeriesPreview::LoadFilePreview()
{
    FillHeaderList(*m_pFile);
    // Here the index selects a frame within the one borrowed file, so moving loads no other file
    // and the header rows stay the same.
    if (const MCImage* image = m_pFile->GetFrameImage(uint32_t(m_nIndex)))
        m_pBitmap = std::make_unique<MCBitmap>(image, m_pFile->IsMonochrome1());
}

void CDlgSeriesPreview::LoadSeriesPreview()
{
    // m_pFile is left null for a loaded series, and the frame's own file serves just for the rows
    // and the MONOCHROME1 flag. DrawPreview therefore adds no corner texts, and a double click in
    // the list returns at once. A null frame leaves the earlier rows in place.
    CDicomFrame* frame = m_pSeries->GetFrame(m_nIndex);
    if (!frame)
        return;
    const CDicomFile* file = frame->m_pFile;
    if (file)
        FillHeaderList(*file);
    if (const MCImage* image = frame->GetImage())
        m_pBitmap = std::make_unique<MCBitmap>(image, file && file->IsMonochrome1());
}

void CDlgSeriesPreview::FillHeaderList(const CDicomHeader& dataSet)
{
    const std::vector<ElementRow> rows = BuildHeaderRows(dataSet, ElementFilter{});
    // clearContents deletes the old items but keeps the column headers. The table owns the items
    // set below, so they need no deleting here.
    m_pHeaderList->clearContents();
    m_pHeaderList->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const ElementRow& row = rows[size_t(i)];
        const QString cells[] = {row.group + QStringLiteral(", ") + row.element, row.name, row.vr, row.length, row.value};
        for (int column = 0; column < int(std::size(cells)); ++column)
            m_pHeaderList->setItem(i, column, new QTableWidgetItem(cells[column]));
    }
}

void CDlgSeriesPreview::OnSelChangeTab(int tab)
{
    // Switching tabs loads nothing: both views are brought up to date at each move, whichever one
    // is visible.
    m_pPicture->setVisible(tab == 0);
    m_pHeaderList->setVisible(tab != 0);
}

void CDlgSeriesPreview::OnHScroll(int sliderPosition)
{
    MoveTo(sliderPosition);
}

void CDlgSeriesPreview::OnDeltaPosFile(int delta)
{
    // The step is subtracted because the spin reports up as -1: from position 3, up gives 3 - (-1)
    // = 4 and down gives 2. Stepping past either end is left to the clamp in MoveTo.
    MoveTo(m_pSlider->value() - delta);
}

void CDlgSeriesPreview::MoveTo(int index)
{
    // With a count of 5, index 7 becomes 4 and -1 becomes 0. The inner max keeps the upper bound
    // at 0 for an empty source, since std::clamp is undefined when its upper bound lies below the
    // lower one.
    m_nIndex = std::clamp(index, 0, std::max(0, m_nCount - 1));
    m_pIndexEdit->setText(QString::number(m_nIndex));
    {
        // After a spin step the slider has to follow the index; unblocked, its valueChanged would
        // re-enter MoveTo and load the same position twice.
        const QSignalBlocker block(m_pSlider);
        m_pSlider->setValue(m_nIndex);
    }
    LoadPreview();
    m_pPicture->update();
}

void CDlgSeriesPreview::DrawPreview(QPainter& painter, int width, int height)
{
    if (!m_pBitmap)
        return;
    const QRect placed = FitPictureInBox(width, height, m_pBitmap->GetWidth(), m_pBitmap->GetHeight());
    if (placed.isEmpty())
        return;
    // Off-screen first, so the picture reaches the screen in one piece.
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter offscreen(&canvas);
        offscreen.drawImage(placed, m_pBitmap->ToImage());
    }
    painter.drawImage(0, 0, canvas);
    // The texts go onto the widget's painter after the canvas, so they lie over the picture and
    // are not scaled with it. They get the rectangle of the fitted picture, not that of the whole
    // widget.
    if (m_pFile)
        DrawCornerTexts(painter, m_nIndex, m_pFile, m_pFile->GetRescaledWindowCenter(), m_pFile->m_Window.m_nWidth,
                        placed, kNoZoomLine, kTextScale);
}

void CDlgSeriesPreview::OnDblClkHeaderList()
{
    if (!m_pFile)
        return;
    const QModelIndexList rows = m_pHeaderList->selectionModel()->selectedRows(kTagColumn);
    if (rows.isEmpty())
        return;
    // The element is looked up again by the tag in the row's first cell, so the rows need no
    // pointers into the file. A cell that does not parse, or a tag that is not found, gives null
    // and opens nothing.
    const auto tag = TagOfCell(rows.first().data().toString());
    CDicomTag* element = tag ? m_pFile->FindTag(tag->first, tag->second) : nullptr;
    // The viewer (sequence list, bytes, numbers, or none for other values) is the entry
    // point's choice; without an application there is none.
    const HeaderViewers::ViewElement& view = GetHeaderViewers().viewElement;
    if (element && view)
        view(*element, m_pFile->m_bExplicitVR, m_pFile->GetSpecificCharacterSet(), this);
}
