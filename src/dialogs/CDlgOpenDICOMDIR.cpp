/*
 * Lets the user pick series from an already loaded DICOMDIR and open, preview or copy them.
 * DoModal reads the data set into a record tree; choosing a study there refills the series list,
 * whose rows carry raw pointers into those records. A change of tree record or a click in the list
 * then runs UpdateButtons, UpdateMemoryRequired and UpdatePreview in turn, and these work from the
 * list's selection and the image number. Opening and copying set m_bBusy, which keeps another
 * open, copy or preview window from starting and the dialog from closing meanwhile.
 */
#include "dialogs/CDlgOpenDICOMDIR.h"

#include "dialogs/CDlgSeriesPreview.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/DicomDirCopy.h"
#include "dialogs/DicomDirOpener.h"
#include "dialogs/OpenSeriesProgress.h"
#include "dialogs/SettingsSection.h"
#include "dialogs/WaitBoxes.h"
#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "platform/FolderScan.h"
#include "platform/MessagePump.h"
#include "platform/SystemMemory.h"
#include "series/DicomDir.h"
#include "series/DicomDirFiles.h"
#include "series/DisplayBitmap.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"
#include "ui/MCSliderButton.h"
#include "ui/MCTreeDicomDir.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int kSeriesRole = Qt::UserRole + 1;

// What the preview shows when there is no picture: a grey square.
QImage PlaceholderBitmap()
{
    QImage image(128, 128, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    return image;
}

// The series' folder: its first image's relative path up to and including the last backslash.
QString SeriesFolder(const CDicomDirSeries& series)
{
    const QString path = series.GetImagePath(0);
    const int slash = path.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString SeriesRowText(const CDicomDirSeries& series)
{
    QString description = series.GetSeriesDescription();
    if (description.isEmpty())
        description = QStringLiteral("No description");
    const QString folder = SeriesFolder(series);
    const int files = int(series.m_Images.size());
    // The record's texts are arguments, never formats.
    if (folder.isEmpty())
        return QStringLiteral("%1, (%2, Files: %3)").arg(description, series.GetModality()).arg(files);
    return QStringLiteral("%1, (%2, Files: %3, Path: %4)").arg(description, series.GetModality()).arg(files).arg(folder);
}

} // namespace

// Builds the controls and connections; the records stay empty until DoModal reads dicomDirFile,
// which is a bare pointer and has to live until then. The opener is held by reference and has to
// outlive the dialog.
CDlgOpenDICOMDIR::CDlgOpenDICOMDIR(const QString& folder, const CDicomFile* dicomDirFile, MCDicomDirOpener& opener,
                                   QWidget* parent)
    : QDialog(parent), m_strFolder(folder), m_pDicomDirFile(dicomDirFile), m_Opener(opener),
      m_pDicomDir(std::make_unique<CDicomDir>())
{
    MCDialogTemplate layout(*this, 1000, QStringLiteral("Open DICOMDIR"), 395, 310);
    m_pTree = new MCTreeDicomDir(this);
    layout.Place(m_pTree, 3000, 7, 7, 381, 115);
    m_pList = layout.Add<QTreeWidget>(4000, 7, 127, 272, 135);
    m_pList->setRootIsDecorated(false);
    // Several rows may be selected: open, copy and the memory figure take the whole selection,
    // while the preview and the image number follow the single row of ChosenSeries.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Series")});
    m_pList->header()->setSectionsClickable(false);
    m_pList->setColumnWidth(0, 40);
    m_pList->setColumnWidth(1, 300);
    auto* frame = layout.Add<QFrame>(0, 285, 127, 103, 135);
    frame->setFrameShape(QFrame::StyledPanel);
    m_pShowPreview = layout.Add<QCheckBox>(6501, 291, 131, 92, 10, QStringLiteral("Show Image Preview"));
    m_pPreview = layout.Add<QPushButton>(8001, 294, 144, 85, 79);
    m_pPreview->setIconSize(QSize(128, 128));
    auto* numberText = layout.Add<QLabel>(2003, 289, 229, 50, 10, QStringLiteral("Image Number:"));
    numberText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pImageNumber = layout.Add<MCSliderButton>(7000, 343, 228, 36, 12);
    auto* strip = layout.Add<QFrame>(0, 7, 266, 381, 18);
    strip->setFrameShape(QFrame::StyledPanel);
    m_pCalculate = layout.Add<QCheckBox>(6500, 12, 270, 100, 10, QStringLiteral("Calculate memory required"));
    layout.Add<QLabel>(0, 112, 270, 62, 10, QStringLiteral("Memory required:"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pRequired = layout.Add<QLabel>(2000, 176, 270, 50, 10);
    layout.Add<QLabel>(0, 228, 270, 64, 10, QStringLiteral("Memory available:"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pAvailable = layout.Add<QLabel>(2001, 294, 270, 60, 10);
    m_pOpen = layout.Add<QPushButton>(8002, 7, 290, 60, 14, QStringLiteral("Open Series"));
    m_pPreviewSeries = layout.Add<QPushButton>(8004, 71, 290, 66, 14, QStringLiteral("Preview Series..."));
    m_pCopy = layout.Add<QPushButton>(8003, 141, 290, 66, 14, QStringLiteral("Copy to folder..."));
    AddDialogButtons(layout, *this, {{1, "Done", 284, 290}, {8000, "Help...", 338, 290}}, kHelpId);

    m_Blink.setInterval(kBlinkMs);
    connect(&m_Blink, &QTimer::timeout, this, &CDlgOpenDICOMDIR::OnBlink);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this] { ShowTreeSelection(); });
    connect(m_pList, &QTreeWidget::itemClicked, this, [this] { OnClickSeriesList(); });
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] {
        OnClickSeriesList();
        OnBnClickedOpenSeries();
    });
    connect(m_pOpen, &QPushButton::clicked, this, &CDlgOpenDICOMDIR::OnBnClickedOpenSeries);
    connect(m_pCopy, &QPushButton::clicked, this, &CDlgOpenDICOMDIR::OnBnClickedCopyToFolder);
    connect(m_pPreviewSeries, &QPushButton::clicked, this, &CDlgOpenDICOMDIR::OnBnClickedPreviewSeries);
    // clicked comes from the user's action and not from setChecked, so setting the boxes in
    // DoModal runs neither handler. This choice lasts as long as the dialog object, while the
    // memory choice below is also written to the settings.
    connect(m_pShowPreview, &QCheckBox::clicked, this, [this](bool on) {
        m_bShowPreview = on ? 1 : 0;
        UpdatePreview();
    });
    connect(m_pCalculate, &QCheckBox::clicked, this, [this](bool on) {
        m_bCalculateMemory = on ? 1 : 0;
        AppServices().WriteProfileInt(kSettingsSection, QStringLiteral("Calculate Memory"), m_bCalculateMemory);
        UpdateMemoryRequired();
    });
    connect(m_pImageNumber, &MCSliderButton::SliderValue, this, [this](int value) {
        m_nImageNumber = value;
        UpdatePreview();
    });
    // setText does not emit textEdited, so UpdateTexts can write the number into the field without
    // coming back here.
    connect(m_pImageNumber, &QLineEdit::textEdited, this, [this] {
        m_nImageNumber = m_pImageNumber->ValidateText();
        UpdatePreview();
    });
}

// Defined here, where CDicomDir is a complete type: the header only forward declares it, and the
// unique_ptr needs the full type to delete it.
CDlgOpenDICOMDIR::~CDlgOpenDICOMDIR() = default;

int CDlgOpenDICOMDIR::DoModal()
{
    if (!m_pDicomDirFile || m_strFolder.isEmpty())
        return -1;
    {
        const CWaitCursor wait;
        // The tree and the series list point into the records read here, so this comes before
        // SetDicomDir, and m_pDicomDir has to keep them while the dialog is up.
        m_pDicomDir->ReadDicomDirFile(m_strFolder, *m_pDicomDirFile);
        m_PreviewBitmap = PlaceholderBitmap();
        m_pPreview->setIcon(QPixmap::fromImage(m_PreviewBitmap));
        UpdateButtons();
        setWindowTitle(QStringLiteral("%1 (%2)").arg(QStringLiteral("Open DICOMDIR"), m_strFolder));
        m_strMemoryAvailable = MegabytesText(GetAvailableMemoryMB());
        m_bCalculateMemory = AppServices().GetProfileInt(kSettingsSection, QStringLiteral("Calculate Memory"), 1);
        m_pShowPreview->setChecked(m_bShowPreview != 0);
        m_pCalculate->setChecked(m_bCalculateMemory != 0);
        // The tree makes its first study current, which lists its series.
        m_pTree->SetDicomDir(m_pDicomDir.get(), false, false);
        ShowTreeSelection();
    }
    return RunModalDialog(*this);
}

void CDlgOpenDICOMDIR::UpdateTexts()
{
    m_pRequired->setText(m_strMemoryRequired);
    m_pAvailable->setText(m_strMemoryAvailable);
    m_pImageNumber->setText(QString::number(m_nImageNumber));
}

void CDlgOpenDICOMDIR::ShowAvailableMemory()
{
    m_strMemoryAvailable = MegabytesText(GetAvailableMemoryMB());
    UpdateTexts();
}

void CDlgOpenDICOMDIR::ShowTreeSelection()
{
    const MCTreeDicomDirItem* item = m_pTree->CurrentRecord();
    // A level 2 record is a study and refills the list, which is what makes the cast in
    // FillSeriesList valid; with another level the list keeps its rows. The image number returns
    // to 0 because it was an index into the series chosen before.
    if (item && item->record) {
        if (item->level == 2)
            FillSeriesList(item->record);
        m_nImageNumber = 0;
    }
    UpdateButtons();
    UpdateMemoryRequired();
    UpdatePreview();
}

void CDlgOpenDICOMDIR::FillSeriesList(const CDicomDirContent* studyRecord)
{
    m_pList->clear();
    const auto* study = static_cast<const CDicomDirStudy*>(studyRecord);
    // The number shown is the place in m_Series plus one, so a null entry leaves a gap: with the
    // second of three null, the rows are numbered 1 and 3.
    for (size_t i = 0; i < study->m_Series.size(); ++i) {
        const CDicomDirSeries* series = study->m_Series[i].get();
        if (!series)
            continue;
        auto* row = new QTreeWidgetItem(m_pList, {QString::number(i + 1), SeriesRowText(*series)});
        // The row keeps the address as a void*, good for as long as m_pDicomDir holds the series.
        // Const is cast off so that UpdateMemoryRequired can have the series compute its size
        // through the same pointer.
        row->setData(0, kSeriesRole, QVariant::fromValue(static_cast<void*>(const_cast<CDicomDirSeries*>(series))));
    }
}

void CDlgOpenDICOMDIR::OnClickSeriesList()
{
    m_nImageNumber = 0;
    UpdateButtons();
    UpdateMemoryRequired();
    UpdatePreview();
}

CDicomDirSeries* CDlgOpenDICOMDIR::ChosenSeries() const
{
    QTreeWidgetItem* row = m_pList->currentItem();
    // A row can keep the focus after Ctrl+click has deselected it, so being current is not enough
    // and the selection itself is asked next.
    if (!row || !row->isSelected()) {
        const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
        row = selected.isEmpty() ? nullptr : selected.first();
    }
    return row ? static_cast<CDicomDirSeries*>(row->data(0, kSeriesRole).value<void*>()) : nullptr;
}

std::vector<CDicomDirSeries*> CDlgOpenDICOMDIR::SelectedSeries() const
{
    // In list order, whatever order the rows were selected in.
    std::vector<CDicomDirSeries*> list;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_pList->topLevelItem(i);
        if (row->isSelected())
            if (auto* series = static_cast<CDicomDirSeries*>(row->data(0, kSeriesRole).value<void*>()))
                list.push_back(series);
    }
    return list;
}

void CDlgOpenDICOMDIR::UpdateButtons()
{
    const CDicomDirSeries* series = ChosenSeries();
    // The range is that of an index counted from 0: 120 images give 0 to 119, and without a series
    // it shrinks to 0 to 0.
    m_pImageNumber->m_nMin = 0;
    m_pImageNumber->m_nMax = series ? int(series->m_Images.size()) - 1 : 0;
    const bool enable = series != nullptr;
    m_pCopy->setEnabled(enable);
    m_pOpen->setEnabled(enable);
    m_pPreviewSeries->setEnabled(enable);
    m_pImageNumber->setEnabled(enable);
    UpdateTexts();
}

void CDlgOpenDICOMDIR::UpdateMemoryRequired()
{
    // Starting from a blank figure with the timer stopped keeps the last selection's warning from
    // blinking on when the new one needs less or the calculation is off.
    m_strMemoryRequired.clear();
    m_dMemoryRequired = 0;
    m_Blink.stop();
    const CWaitCursor wait;
    if (m_bCalculateMemory) {
        for (CDicomDirSeries* series : SelectedSeries()) {
            // A total still at 0 is computed first; once it is above 0, later selections reuse it.
            if (series->m_nTotalSize == 0)
                series->ComputeTotalSize();
            m_dMemoryRequired += double(series->m_nTotalSize) / kBytesPerMegabyte;
        }
        // A sum of 0 leaves the figure blank. Reaching the available amount already counts as too
        // much: 2048 MB needed against 2048 MB available starts the blinking, 2047 does not.
        if (m_dMemoryRequired > 0) {
            m_strMemoryRequired = MegabytesText(m_dMemoryRequired);
            if (m_dMemoryRequired >= GetAvailableMemoryMB())
                m_Blink.start();
        }
    }
    UpdateTexts();
}

void CDlgOpenDICOMDIR::OnBlink()
{
    // Each tick flips the text between the figure and nothing. m_dMemoryRequired keeps the number
    // meanwhile, so the text is rebuilt without summing the series again.
    if (m_strMemoryRequired.isEmpty() && m_bCalculateMemory)
        m_strMemoryRequired = MegabytesText(m_dMemoryRequired);
    else
        m_strMemoryRequired.clear();
    UpdateTexts();
}

void CDlgOpenDICOMDIR::UpdatePreview()
{
    // The placeholder goes in first, and a condition below that fails simply leaves it standing.
    m_PreviewBitmap = PlaceholderBitmap();
    const CDicomDirSeries* series = ChosenSeries();
    if (series && !series->m_Images.empty() && m_bShowPreview && m_nImageNumber >= 0) {
        const QString relative = series->GetImagePath(uint32_t(m_nImageNumber));
        const QString path = relative.isEmpty() ? QString() : ResolveImageFile(m_strFolder, relative);
        if (!path.isEmpty()) {
            const CWaitCursor wait;
            CDicomFile file;
            // The order matters: the header is loaded, then the kind tested, and the first frame
            // is read only for a file that passed both.
            if (file.LoadHeader(path, false) && file.m_nFileKind == 1 && file.LoadFirstFrame(path)) {
                const std::unique_ptr<MCImage> image(file.GetFrameDisplayImage(0));
                QImage thumbnail;
                if (image && MakeThumbnailBitmap(thumbnail, &file, image.get()) && !thumbnail.isNull())
                    m_PreviewBitmap = thumbnail;
            }
        }
    }
    m_pPreview->setIcon(QPixmap::fromImage(m_PreviewBitmap));
}

void CDlgOpenDICOMDIR::OnBnClickedOpenSeries()
{
    if (m_bBusy)
        return;
    const MCTreeDicomDirItem* item = m_pTree->CurrentRecord();
    if (!item || item->level != 2 || !item->record)
        return;
    const int patient = item->patient;
    const int studyIndex = item->study;
    const auto* study = static_cast<const CDicomDirStudy*>(item->record);
    std::vector<int> slots;
    // The opener takes indices into m_Series, not pointers, so the selected series are looked up
    // again. Selecting the rows numbered 1 and 3 gives slots 0 and 2.
    for (const CDicomDirSeries* chosen : SelectedSeries())
        for (size_t i = 0; i < study->m_Series.size(); ++i)
            if (study->m_Series[i].get() == chosen)
                slots.push_back(int(i));
    m_bBusy = 1;
    OpenStudySeriesWithProgress(m_Opener, *m_pDicomDir, patient, studyIndex, slots, int(slots.size()),
                                QStringLiteral("Counting series..."));
    m_bBusy = 0;
    // The opened series may have taken memory, so the available figure is measured again.
    ShowAvailableMemory();
}

void CDlgOpenDICOMDIR::OnBnClickedPreviewSeries()
{
    if (m_bBusy)
        return;
    if (const CDicomDirSeries* series = ChosenSeries()) {
        CDlgSeriesPreview preview(series, this);
        RunModalDialog(preview);
    }
}

void CDlgOpenDICOMDIR::OnBnClickedCopyToFolder()
{
    if (m_bBusy)
        return;
    QString destination = Prompter().FolderName(this, QStringLiteral("Coping the selected series to the folder:"), m_strFolder);
    if (destination.isEmpty())
        return;
    destination = platform::AsFolderPath(destination);
    if (RefuseSameFolder(this, destination, m_strFolder))
        return;
    const std::vector<CDicomDirSeries*> selected = SelectedSeries();
    if (selected.empty())
        return;
    m_bBusy = 1;
    // Declared outside the block because the box holds its address: the flag has to outlive the
    // box and is read again after the box is gone.
    int abort = 0;
    bool allCopied = true;
    bool cancelled = false;
    {
        CDlgWaitCancel box(this);
        box.m_pbAbort = &abort;
        box.show();
        const int count = int(selected.size());
        box.SetRange(1, count);
        int n = 0;
        for (const CDicomDirSeries* series : selected) {
            if (abort || !allCopied || cancelled)
                break;
            // Progress counts series, not files: with three selected, the second shows position 2
            // and "Coping series 2 from 3".
            box.SetPosition(++n);
            box.SetText(QString::asprintf("Coping series %d from %d", n, count));
            for (uint32_t h = 0; h < series->m_Images.size() && !abort && allCopied && !cancelled; ++h) {
                // Gives the box a chance to handle its Cancel button. An abort set here takes
                // effect after the current file, when the loop condition is tested again.
                PumpMessages();
                const ImageCopy copy = CopyImageFile(this, *series, h, m_strFolder, destination);
                allCopied = copy != ImageCopy::Failed;
                cancelled = copy == ImageCopy::Cancelled;
            }
        }
    }
    // The box is gone by now, so it does not stand beside the messages. A stop by the user ends
    // without a message or a DICOMDIR, and files copied up to then are not removed here.
    if (!abort && !cancelled) {
        if (!allCopied)
            ShowStopMessage(this, QStringLiteral("Some series/files were not copied   "));
        else
            WriteDicomDirOfCopies(this, destination, true, m_strTemplatePath, QStringLiteral("Series was copied successfully   "));
    }
    m_bBusy = 0;
}

void CDlgOpenDICOMDIR::done(int result)
{
    // accept() and reject() both end in done(), so this test keeps the dialog open under a running
    // open or copy, whose code still uses its members.
    if (m_bBusy)
        return;
    m_Blink.stop();
    QDialog::done(result);
}
