/*
 * Builds the open dialog with its preview column and refills that column when the selection
 * changes. The constructor lays out the column, connects the selection to OnFileNameChange and
 * sets the starting state through OnInitDialog. OnFileNameChange puts the column back to rest,
 * then tries the first file as a picture, as JPEG 2000 and last as DICOM. Only the DICOM path
 * keeps a file object for the series preview and can start the blinking. m_dMemoryRequired is
 * shared by the summing, the display and the timer.
 */
#include "dialogs/MCFileDialog.h"

#include "dialogs/CDlgSeriesPreview.h"
#include "dialogs/SettingsSection.h"
#include "dicom/DateTime.h"
#include "dicom/DicomTag.h"
#include "pixel/DicomFile.h"
#include "pixel/Jpeg2000PictureLoader.h"
#include "pixel/MCImage.h"
#include "platform/SystemMemory.h"
#include "series/DisplayBitmap.h"
#include "ui/AppServices.h"
#include "ui/MCPrompter.h"
#include "ui/WaitCursor.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Read when the dialog opens and written when it goes, so the choice lasts from one use to the next.
const QString kPreviewIcons = QStringLiteral("PreviewIcons");

const QString kPatientAtRest = QStringLiteral("Patient Name");
const QString kStudyIdLabel = QStringLiteral("Study ID :");
const QString kDateLabel = QStringLiteral("Date :");
const QString kModalityLabel = QStringLiteral("Modality :");
const QString kFramesLabel = QStringLiteral("Frames :");
const QString kSizeLabel = QStringLiteral("Size :");

QString Labelled(const QString& label, const QString& value)
{
    return label + QLatin1Char(' ') + value;
}

// Kilobytes are rounded down: 2560 bytes give 2KB and 1023 bytes give 0KB.
QString SizeText(uint64_t bytes)
{
    return QString::asprintf("%s %lluKB", qPrintable(kSizeLabel), static_cast<unsigned long long>(bytes / 1024));
}

// The picture the preview button shows when it has no thumbnail: an empty light square.
QImage RestBitmap()
{
    QImage image(kThumbnailSide, kThumbnailSide, QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200));
    return image;
}

// Turns a control number into an object name, such as "id8001", and returns the widget in its own
// type so the call fits inside an assignment.
template <typename W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("id%1").arg(id));
    return widget;
}

} // namespace

// The QCheckBox part still exists while this body runs, so isChecked is valid. The state is
// written however the dialog ended, Cancel included.
CMyCheckButton::~CMyCheckButton()
{
    AppServices().WriteProfileInt(kSettingsSection, kPreviewIcons, isChecked() ? 1 : 0);
}

CHeaderButton::CHeaderButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, &CHeaderButton::OnClicked);
}

// Does nothing until SetFileDialog has been called and a DICOM preview has been tried.
void CHeaderButton::OnClicked()
{
    CDicomFile* file = m_pFileDialog ? m_pFileDialog->PreviewedFile() : nullptr;
    if (!file)
        return;
    // The preview borrows the file; the file dialog keeps it.
    CDlgSeriesPreview preview(file, m_pFileDialog);
    RunModalDialog(preview);
}

const QString MCFileDialog::kFilter = QStringLiteral("All Files (*.*)|*.*|DICOM Files (*.dcm)|*.dcm||");

MCFileDialog::MCFileDialog(QWidget* parent, MemoryGauge availableMemoryMB)
    : QFileDialog(parent, QStringLiteral("Open")),
      m_AvailableMemoryMB(availableMemoryMB ? std::move(availableMemoryMB) : MemoryGauge(GetAvailableMemoryMB))
{
    // Our own widgets, so the preview column can stand beside the standard controls.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setNameFilter(QtFileFilter(kFilter));
    // The grid belongs to Qt's own dialog, so the non-native option has to be set before the
    // layout is asked for.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // The column widens the dialog rather than narrowing its list.
        const QSize standard = sizeHint();
        QWidget* column = BuildPreviewColumn();
        // Takes the first free column and spans all rows, so the standard controls keep their
        // cells.
        grid->addWidget(column, 0, grid->columnCount(), grid->rowCount(), 1);
        resize(standard.width() + column->sizeHint().width(), std::max(standard.height(), column->sizeHint().height()));
    }
    m_BlinkTimer.setInterval(kBlinkMs);
    connect(&m_BlinkTimer, &QTimer::timeout, this, &MCFileDialog::OnTimer);
    // The list and the detail view share one selection.
    if (auto* list = findChild<QListView*>(QStringLiteral("listView")); list && list->selectionModel())
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MCFileDialog::OnFileNameChange);
    else
        connect(this, &QFileDialog::currentChanged, this, &MCFileDialog::OnFileNameChange);
    OnInitDialog();
}

MCFileDialog::~MCFileDialog() = default;

// Stores the pointers that the later methods write through, so it must run before OnInitDialog.
// The Qt parents own the widgets.
QWidget* MCFileDialog::BuildPreviewColumn()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("dlg1052"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);

    auto* pictureFrame = new QFrame(column);
    pictureFrame->setFrameShape(QFrame::StyledPanel);
    auto* pictureLayout = new QVBoxLayout(pictureFrame);
    m_pPreview = Named(new QPushButton(pictureFrame), 8001);
    m_pPreview->setAccessibleName(QStringLiteral("Preview"));
    m_pPreview->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    m_pPreview->setFixedSize(kThumbnailSide + 8, kThumbnailSide + 8);
    pictureLayout->addWidget(m_pPreview, 0, Qt::AlignHCenter);
    m_pShowPreview = Named(new CMyCheckButton(QStringLiteral("Enable Image Preview"), pictureFrame), 6542);
    pictureLayout->addWidget(m_pShowPreview);
    m_pPreviewFile = Named(new CHeaderButton(QStringLiteral("Preview File..."), pictureFrame), 8057);
    pictureLayout->addWidget(m_pPreviewFile);
    columnLayout->addWidget(pictureFrame);

    auto* factsFrame = new QFrame(column);
    factsFrame->setFrameShape(QFrame::StyledPanel);
    auto* facts = new QGridLayout(factsFrame);
    int row = 0;
    // Each pair holds the address of a label member and its control number, so the loop can set
    // the member as it creates the label. These six lines fill rows 0 to 5, and the memory figures
    // follow in rows 6 and 7.
    for (auto [label, id] : {std::pair{&m_pPatient, 2023}, {&m_pStudyId, 2024}, {&m_pDate, 2025}, {&m_pModality, 2021},
                             {&m_pFrames, 2026}, {&m_pSize, 2027}}) {
        *label = Named(new QLabel(factsFrame), id);
        facts->addWidget(*label, row++, 0, 1, 2);
    }
    facts->addWidget(new QLabel(QStringLiteral("Memory required:"), factsFrame), row, 0);
    m_pMemoryRequired = Named(new QLabel(factsFrame), 2000);
    facts->addWidget(m_pMemoryRequired, row++, 1);
    facts->addWidget(new QLabel(QStringLiteral("Memory available:"), factsFrame), row, 0);
    m_pMemoryAvailable = Named(new QLabel(factsFrame), 2001);
    facts->addWidget(m_pMemoryAvailable, row++, 1);
    columnLayout->addWidget(factsFrame);
    columnLayout->addStretch(1);
    return column;
}

void MCFileDialog::OnInitDialog()
{
    ResetPreview();
    // Without a stored setting the default of 1 turns the preview on.
    m_pShowPreview->setChecked(AppServices().GetProfileInt(kSettingsSection, kPreviewIcons, 1) != 0);
    m_pPreview->setFlat(true);
    m_pPreviewFile->setEnabled(false);
    m_pPreviewFile->SetFileDialog(this);
    // Measured once for this label; PreviewDicom asks the gauge again when it compares.
    m_pMemoryAvailable->setText(MegabytesText(m_AvailableMemoryMB()));
}

// Leaves the memory available alone, as it does not depend on the selection. The bare labels
// written here remain wherever a later step finds no value.
void MCFileDialog::ResetPreview()
{
    m_pPatient->setText(kPatientAtRest);
    m_pSize->setText(kSizeLabel);
    m_pDate->setText(kDateLabel);
    m_pModality->setText(kModalityLabel);
    m_pStudyId->setText(kStudyIdLabel);
    m_pFrames->setText(kFramesLabel + QLatin1Char(' '));
    m_pMemoryRequired->clear();
    m_PreviewBitmap = RestBitmap();
    m_pPreview->setIcon(QPixmap::fromImage(m_PreviewBitmap));
}

void MCFileDialog::ParseSelectedNames()
{
    // The dialog hands over the selection as whole paths; parsing the quoted text of the
    // file-name box would break names holding quotation marks, which Linux allows.
    m_SelectedNames = selectedFiles();
}

// The resets come before the return for an empty selection, so deselecting everything leaves
// neither a blinking figure nor an old thumbnail.
void MCFileDialog::OnFileNameChange()
{
    ResetPreview();
    m_SelectedNames.clear();
    m_dMemoryRequired = 0;
    m_BlinkTimer.stop();
    // A stale "Preview File..." would show a file that is no longer chosen.
    m_pPreviewFile->setEnabled(false);
    ParseSelectedNames();
    if (m_SelectedNames.isEmpty())
        return;
    const CWaitCursor wait;
    // Summed before the first file is tried, because PreviewDicom displays the total and replaces
    // it only when a single file is selected.
    if (m_SelectedNames.size() > 1)
        SumSelectedMemory();
    const QString& first = m_SelectedNames.front();
    QImageReader reader(first);
    const QImage picture = reader.read();
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        ShowFileFacts(first);
        PreviewPicture(picture);
        return;
    }
    const QString extension = QFileInfo(first).suffix();
    if (extension.compare(QLatin1String("jp2"), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String("j2k"), Qt::CaseInsensitive) == 0) {
        ShowFileFacts(first);
        PreviewJpeg2000(first);
        return;
    }
    PreviewDicom(first);
}

// Adds up the estimates of files whose header loads and whose kind is not 0; the others count as
// nothing. The limit is tested before adding, so the total stops at UINT64_MAX instead of wrapping
// to a small figure. Files of 300 and 212 MB give 512.
void MCFileDialog::SumSelectedMemory()
{
    uint64_t total = 0;
    for (const QString& name : m_SelectedNames) {
        CDicomFile file;
        if (file.LoadHeader(name, false) && file.m_nFileKind != 0)
            total = file.m_nEstimatedMemorySize > UINT64_MAX - total ? UINT64_MAX : total + file.m_nEstimatedMemorySize;
    }
    m_dMemoryRequired = double(total) / kBytesPerMegabyte;
}

void MCFileDialog::ShowFileFacts(const QString& path)
{
    m_pSize->setText(SizeText(uint64_t(std::max<qint64>(QFileInfo(path).size(), 0))));
    CDateTime modified;
    if (modified.FromFileModificationTime(path))
        m_pDate->setText(Labelled(kDateLabel, modified.Format(4)));
}

// Starts from the empty square, so a missing image or a failed conversion shows that instead of an
// earlier thumbnail. dataSet is null when the image does not come from a DICOM file.
void MCFileDialog::ShowThumbnail(const CDicomFile* dataSet, const MCImage* image)
{
    m_PreviewBitmap = RestBitmap();
    QImage thumbnail;
    if (image && MakeThumbnailBitmap(thumbnail, dataSet, image) && !thumbnail.isNull())
        m_PreviewBitmap = thumbnail;
    m_pPreview->setIcon(QPixmap::fromImage(m_PreviewBitmap));
}

void MCFileDialog::PreviewPicture(const QImage& picture)
{
    if (!m_pShowPreview->isChecked())
        return;
    const MCImage image(picture);
    ShowThumbnail(nullptr, &image);
}

void MCFileDialog::PreviewJpeg2000(const QString& path)
{
    if (!m_pShowPreview->isChecked())
        return;
    const std::unique_ptr<MCImage> image(LoadJpeg2000Image(path));
    if (image)
        ShowThumbnail(nullptr, image.get());
}

// The new file replaces the earlier one even when its header fails to load; then the button stays
// disabled and m_strPreviewedPath keeps its earlier value.
void MCFileDialog::PreviewDicom(const QString& path)
{
    auto file = std::make_unique<CDicomFile>();
    const bool loaded = file->LoadHeader(path, false);
    if (loaded) {
        m_strPreviewedPath = path;
        if (m_SelectedNames.size() == 1)
            m_dMemoryRequired = double(file->m_nEstimatedMemorySize) / kBytesPerMegabyte;
        m_pMemoryRequired->setText(MegabytesText(m_dMemoryRequired));
        // An equal figure counts as too large: 512 MB needed with 512 available blinks.
        if (m_AvailableMemoryMB() <= m_dMemoryRequired)
            m_BlinkTimer.start();
        m_pSize->setText(SizeText(file->m_nFileSize));
        const QString characterSet = file->GetSpecificCharacterSet();
        // A tag the file lacks leaves the resting text in place. A null label shows the value
        // bare, as for the patient.
        auto value = [&](uint16_t group, uint16_t element, QLabel* text, const QString* label) {
            if (const CDicomTag* tag = file->FindTag(group, element)) {
                const QString shown = tag->FormatTagValue(characterSet);
                text->setText(label ? Labelled(*label, shown) : shown);
            }
        };
        value(0x0010, 0x0010, m_pPatient, nullptr);
        value(0x0008, 0x0020, m_pDate, &kDateLabel);
        value(0x0008, 0x0060, m_pModality, &kModalityLabel);
        value(0x0020, 0x0010, m_pStudyId, &kStudyIdLabel);
        m_pFrames->setText(QString::asprintf("%s %u", qPrintable(kFramesLabel), file->m_nFrames));
        if (m_pShowPreview->isChecked() && file->m_nFileKind == 1 && file->LoadFirstFrame(path)) {
            const std::unique_ptr<MCImage> image(file->GetFrameDisplayImage(0));
            if (image)
                ShowThumbnail(file.get(), image.get());
        }
    }
    // Moved last, since the steps above still use it; the dialog owns it from here and the
    // previous file is freed.
    m_pPreviewedFile = std::move(file);
    m_pPreviewFile->setEnabled(loaded);
}

// The label's own text holds the blink state. PreviewDicom writes the figure before starting the
// timer, so the first tick, after 330 ms, hides it.
void MCFileDialog::OnTimer()
{
    if (m_dMemoryRequired <= 0)
        return;
    if (m_pMemoryRequired->text().isEmpty())
        m_pMemoryRequired->setText(MegabytesText(m_dMemoryRequired));
    else
        m_pMemoryRequired->clear();
}

// Accepting and cancelling both end here, so the timer stops either way.
void MCFileDialog::done(int result)
{
    m_BlinkTimer.stop();
    QFileDialog::done(result);
}
