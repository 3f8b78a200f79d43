/*
 * Scans a folder and lists what it finds as studies or as series, to be opened, previewed, copied
 * or indexed by a new DICOMDIR. DoModal settles the folder, asking when none was given, and
 * ScanFolder builds the record tree in m_pDicomDir. FillList turns that tree into table rows and
 * keeps the matching tree positions in m_Rows, so a row number leads through m_Rows to StudyAt or
 * RowSeries. A scan or a change of mode replaces rows and positions together. m_bBusy keeps
 * opening and copying from overlapping and the dialog from closing under them.
 */
#include "dialogs/CDlgOpenFolder.h"

#include "dialogs/CDlgSeriesPreview.h"
#include "dialogs/DialogButtons.h"
#include "dialogs/DicomDirCopy.h"
#include "dialogs/DicomDirOpener.h"
#include "dialogs/ReportWindow.h"
#include "dialogs/SettingsSection.h"
#include "dialogs/WaitBoxes.h"
#include "platform/FolderScan.h"
#include "series/DicomDir.h"
#include "series/NewDicomDir.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString kFolderKey = QStringLiteral("Open Folder Path");

struct Column {
    const char* title;
    int width;
};

} // namespace

CDlgOpenFolder::CDlgOpenFolder(const QString& folder, MCDicomDirOpener& opener, QWidget* parent)
    : QDialog(parent), m_strFolder(folder), m_Opener(opener), m_pDicomDir(std::make_unique<CDicomDir>())
{
    MCDialogTemplate layout(*this, 1007, QStringLiteral("Open Study/Series"), 414, 332);
    m_pList = layout.Add<QTableWidget>(4001, 7, 7, 400, 273);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->setWordWrap(false);
    m_pList->verticalHeader()->hide();
    // One line a row, as a report list shows them.
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 6);
    m_pList->horizontalHeader()->setSectionsClickable(false);
    m_pList->horizontalHeader()->setHighlightSections(false);
    auto* strip = layout.Add<QFrame>(0, 7, 285, 400, 18);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setFrameShadow(QFrame::Sunken);
    layout.Add<QLabel>(0, 12, 289, 40, 10, QStringLiteral("Mode:"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pModeCombo = layout.Add<QComboBox>(5002, 56, 287, 80, 14);
    m_pModeCombo->addItems({QStringLiteral(" Series"), QStringLiteral(" Study")});
    m_pOpen = layout.Add<QPushButton>(1, 7, 311, 50, 14, QStringLiteral("Open"));
    m_pOpen->setDefault(true);
    m_pPreview = layout.Add<QPushButton>(8001, 61, 311, 50, 14, QStringLiteral("Preview..."));
    m_pCopy = layout.Add<QPushButton>(8003, 115, 311, 64, 14, QStringLiteral("Copy to folder..."));
    m_pCreate = layout.Add<QPushButton>(8006, 183, 311, 64, 14, QStringLiteral("Create DICOMDIR"));
    AddDialogButtons(layout, *this, {{2, "Close", 303, 311}, {8000, "Help...", 357, 311}}, kHelpId);

    connect(m_pOpen, &QPushButton::clicked, this, &CDlgOpenFolder::OnOK);
    connect(m_pPreview, &QPushButton::clicked, this, &CDlgOpenFolder::OnBnClickedPreview);
    connect(m_pCopy, &QPushButton::clicked, this, &CDlgOpenFolder::OnBnClickedCopyToFolder);
    connect(m_pCreate, &QPushButton::clicked, this, &CDlgOpenFolder::OnBnClickedCreateDicomDir);
    // activated comes from the user's choice and not from setCurrentIndex, so DoModal has to set
    // up the study columns itself.
    connect(m_pModeCombo, &QComboBox::activated, this, &CDlgOpenFolder::OnSelChangeMode);
    connect(m_pList, &QTableWidget::itemSelectionChanged, this, &CDlgOpenFolder::UpdateButtons);
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this] {
        UpdateButtons();
        if (SelectedRow() >= 0)
            OnOK();
    });
}

CDlgOpenFolder::~CDlgOpenFolder() = default;

QString CDlgOpenFolder::DefaultFolder()
{
    return QDir::rootPath();
}

int CDlgOpenFolder::DoModal()
{
    if (m_strFolder.isEmpty()) {
        const QString kept = AppServices().GetProfileString(kSettingsSection, kFolderKey, DefaultFolder());
        m_strFolder = kept;
        // The setting holds the default from here until reject() stores the folder, so a run that
        // ends during the prompt or the scan starts next time from the root folder. Cancelling the
        // prompt puts the kept value back.
        AppServices().WriteProfileString(kSettingsSection, kFolderKey, DefaultFolder());
        const QString chosen = Prompter().FolderName(this, QStringLiteral("Select folder:"), m_strFolder);
        if (chosen.isEmpty()) {
            AppServices().WriteProfileString(kSettingsSection, kFolderKey, kept);
            return -1;
        }
        m_strFolder = chosen;
    }
    m_pModeCombo->setCurrentIndex(StudyMode);
    SetupStudyColumns();
    m_pOpen->setEnabled(false);
    m_pPreview->setEnabled(false);
    m_pCopy->setEnabled(false);
    m_pCreate->setEnabled(false);
    {
        const CWaitCursor wait;
        ScanFolder(m_strFolder);
    }
    return RunModalDialog(*this);
}

void CDlgOpenFolder::ScanFolder(const QString& folder)
{
    // Rows and positions are dropped before the tree is cleared, since the positions are indices
    // into it. An empty folder leaves the list empty and m_strFolder as it was.
    m_pList->setRowCount(0);
    m_Rows.clear();
    m_pOpen->setEnabled(false);
    m_pPreview->setEnabled(false);
    m_pCopy->setEnabled(false);
    m_pDicomDir->Clear();
    if (folder.isEmpty())
        return;
    m_strFolder = platform::AsFolderPath(folder);
    ShowReportWindow(m_Opener.MainWindow());
    m_pDicomDir->CreateFromFolder(m_strFolder, false, QString(), false);
    HideReportWindow();
    FillList();
    // This button depends on the scan having found something and not on a selection, so
    // UpdateButtons leaves it alone.
    m_pCreate->setEnabled(!m_Rows.empty());
}

int CDlgOpenFolder::CurrentMode() const
{
    // An index other than StudyMode counts as series mode, including the -1 of a combo box without
    // a current item.
    return m_pModeCombo->currentIndex() == StudyMode ? StudyMode : SeriesMode;
}

namespace {

void SetColumns(QTableWidget& list, std::initializer_list<Column> columns)
{
    // Going through 0 columns discards the old headings and cells, so nothing of the former mode
    // shows up under the new columns.
    list.setColumnCount(0);
    list.setColumnCount(int(columns.size()));
    int i = 0;
    for (const Column& column : columns) {
        list.setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromLatin1(column.title)));
        list.setColumnWidth(i++, column.width);
    }
}

} // namespace

void CDlgOpenFolder::SetupStudyColumns()
{
    SetColumns(*m_pList, {{"Patient Name", 170}, {"Study Description", 120}, {"Study Date", 80}, {"Number of series", 120}});
}

void CDlgOpenFolder::SetupSeriesColumns()
{
    SetColumns(*m_pList, {{"Patient Name", 170},
                          {"Study Description", 120},
                          {"Study Date", 80},
                          {"Series Description", 120},
                          {"Modality", 60},
                          {"Files", 40}});
}

// Appends one row and fills it from the left, so the order of the texts has to match the columns
// set by SetupStudyColumns or SetupSeriesColumns.
void CDlgOpenFolder::AddRow(const QStringList& texts)
{
    const int row = m_pList->rowCount();
    m_pList->insertRow(row);
    for (int column = 0; column < texts.size(); ++column)
        m_pList->setItem(row, column, new QTableWidgetItem(texts[column]));
}

void CDlgOpenFolder::FillList()
{
    m_pList->setRowCount(0);
    // Row n of the table stands for m_Rows[n]. The loop adds one row per position in the same
    // order; sorting or skipping rows would make the buttons act on the wrong record.
    m_Rows = m_pDicomDir->ListPositions(CurrentMode() == SeriesMode);
    for (const DicomDirPosition& position : m_Rows) {
        const CDicomDirStudy& study = StudyAt(position);
        // A negative series index marks a whole study. Such a row has four texts and a series row
        // six, as many as the columns of its mode.
        if (position.series < 0) {
            AddRow({study.GetPatientName(), study.GetStudyDescription(), study.GetStudyDate(),
                    QString::number(study.m_Series.size())});
            continue;
        }
        const CDicomDirSeries& series = *study.m_Series[size_t(position.series)];
        AddRow({series.GetPatientName(), series.GetStudyDescription(), study.GetStudyDate(), series.GetSeriesDescription(),
                series.GetModality(), QString::number(series.m_Images.size())});
    }
}

const CDicomDirStudy& CDlgOpenFolder::StudyAt(const DicomDirPosition& position) const
{
    // The indices go unchecked, so a position is good only for the tree it was listed from. Its
    // series index is not looked at, which lets study rows use this too.
    return *m_pDicomDir->m_Patients[size_t(position.patient)]->m_Studies[size_t(position.study)];
}

int CDlgOpenFolder::SelectedRow() const
{
    // A selected row yields one item per cell: study row 2 gives four items, all with row 2. The
    // smallest row is taken and then tested against m_Rows, so no selection, or a row without a
    // position, comes out as -1.
    const QList<QTableWidgetItem*> selected = m_pList->selectedItems();
    int row = -1;
    for (const QTableWidgetItem* item : selected)
        if (row < 0 || item->row() < row)
            row = item->row();
    return row >= 0 && row < int(m_Rows.size()) ? row : -1;
}

void CDlgOpenFolder::UpdateButtons()
{
    const bool selected = SelectedRow() >= 0;
    m_pOpen->setEnabled(selected);
    m_pCopy->setEnabled(selected);
    m_pPreview->setEnabled(selected && CurrentMode() == SeriesMode);
}

void CDlgOpenFolder::OnSelChangeMode()
{
    if (CurrentMode() == StudyMode)
        SetupStudyColumns();
    else
        SetupSeriesColumns();
    // The columns have to stand before the rows are filled, and refilling drops the selection, so
    // the buttons are set afresh afterwards.
    FillList();
    UpdateButtons();
}

std::vector<const CDicomDirSeries*> CDlgOpenFolder::RowSeries(const DicomDirPosition& position) const
{
    const CDicomDirStudy& study = StudyAt(position);
    // A series row gives exactly one entry, without a test of its images, so the preview handler
    // can take front(). A study row leaves out null series and those without images, so its list
    // may be empty.
    if (position.series >= 0)
        return {study.m_Series[size_t(position.series)].get()};
    std::vector<const CDicomDirSeries*> list;
    for (const auto& series : study.m_Series)
        if (series && !series->m_Images.empty())
            list.push_back(series.get());
    return list;
}

void CDlgOpenFolder::OnOK()
{
    if (m_bBusy)
        return;
    m_bBusy = 1;
    const int n = SelectedRow();
    if (n >= 0) {
        // Taken now: the list may be refilled while the loop pumps (the tree itself stays).
        const DicomDirPosition record = m_Rows[size_t(n)];
        if (record.series < 0) {
            const CDicomDirStudy& study = StudyAt(record);
            std::vector<int> slots;
            // Slots are indices into m_Series, so null entries are passed over without
            // renumbering: with the second of three null, 0 and 2 are handed on.
            for (size_t i = 0; i < study.m_Series.size(); ++i)
                if (study.m_Series[i])
                    slots.push_back(int(i));
            OpenStudySeriesWithProgress(m_Opener, *m_pDicomDir, record.patient, record.study, slots, int(slots.size()),
                                        QStringLiteral("Counting series..."));
        } else {
            m_Opener.OpenSeries(*m_pDicomDir, record.patient, record.study, record.series);
        }
    }
    // Runs with or without a selected row: the process's working directory becomes the scanned
    // folder.
    QDir::setCurrent(m_strFolder);
    m_bBusy = 0;
}

void CDlgOpenFolder::OnBnClickedPreview()
{
    if (m_bBusy)
        return;
    const int n = SelectedRow();
    if (n < 0 || m_Rows[size_t(n)].series < 0)
        return;
    CDlgSeriesPreview preview(RowSeries(m_Rows[size_t(n)]).front(), this);
    RunModalDialog(preview);
    m_pList->setFocus();
}

// Returns true when the loop got through, with skipped files counted as done. False comes with
// cancelled set when the user stopped it and clear when a file failed, so the caller has to test
// cancelled before reporting a failure.
bool CDlgOpenFolder::CopySeriesFiles(const std::vector<const CDicomDirSeries*>& series, const QString& destination,
                                     bool& cancelled)
{
    cancelled = false;
    for (const CDicomDirSeries* one : series)
        for (uint32_t h = 0; h < one->m_Images.size(); ++h) {
            switch (CopyImageFile(this, *one, h, m_strFolder, destination)) {
            case ImageCopy::Copied:
            case ImageCopy::Skipped:
                break;
            case ImageCopy::Cancelled:
                cancelled = true;
                return false;
            case ImageCopy::Failed:
                // No further file is copied once one has failed.
                return false;
            }
        }
    return true;
}

void CDlgOpenFolder::OnBnClickedCopyToFolder()
{
    if (m_bBusy)
        return;
    const int n = SelectedRow();
    if (n < 0)
        return;
    const DicomDirPosition record = m_Rows[size_t(n)];
    const bool studies = record.series < 0;
    // Gathered before the folder prompt, so a study without files is reported before the user is
    // asked for a destination.
    const std::vector<const CDicomDirSeries*> series = RowSeries(record);
    if (series.empty()) {
        ShowStopMessage(this, studies ? QStringLiteral("The study does not contain files   ")
                                      : QStringLiteral("The series was not found   "));
        return;
    }
    QString destination = Prompter().FolderName(this, QStringLiteral("Coping the selected series to the folder:"), m_strFolder);
    if (destination.isEmpty()) {
        m_pList->setFocus();
        return;
    }
    m_bBusy = 1;
    destination = platform::AsFolderPath(destination);
    if (RefuseSameFolder(this, destination, m_strFolder)) {
        // This early return has to release the flag itself, or the dialog would refuse to copy,
        // open or close from then on.
        m_bBusy = 0;
        return;
    }
    bool allCopied = false;
    bool cancelled = false;
    {
        const CWaitCursor wait;
        allCopied = CopySeriesFiles(series, destination, cancelled);
    }
    m_bBusy = 0;
    // A cancelled copy ends without a message or a DICOMDIR; files copied so far are not removed
    // here.
    if (cancelled)
        return;
    if (allCopied)
        WriteDicomDirOfCopies(this, destination, false, m_strTemplatePath,
                              studies ? QStringLiteral("The study was copied successfully   ")
                                      : QStringLiteral("The series was copied successfully   "));
    else
        ShowStopMessage(this, QStringLiteral("Some files were not copied   "));
    m_pList->setFocus();
}

void CDlgOpenFolder::OnBnClickedCreateDicomDir()
{
    // A result other than Created is reported as a failure. The inner block takes the wait box
    // away before the message appears.
    NewDicomDirOutcome::Result result = NewDicomDirOutcome::Failed;
    {
        CDlgWait box;
        box.setWindowTitle(QStringLiteral(" DICOMDIR creation"));
        box.show();
        result = CreateDicomDirForFolder(m_strFolder, false, m_strTemplatePath);
    }
    Prompter().MessageBox(this,
                          result == NewDicomDirOutcome::Created ? QStringLiteral("The DICOMDIR was created successfully   ")
                                                                : QStringLiteral("Cannot create DICOMDIR   "),
                          MessageIcon::Information, MessageButtons::Ok);
}

// QDialog::accept() is not called, so opening a row leaves the dialog up for the next choice.
void CDlgOpenFolder::accept()
{
    OnOK();
}

// Escape and the window's close button arrive here and are ignored while an open or copy runs. The
// folder is stored at this point, replacing the default that DoModal may have left in the
// settings.
void CDlgOpenFolder::reject()
{
    if (m_bBusy)
        return;
    AppServices().WriteProfileString(kSettingsSection, kFolderKey, m_strFolder);
    done(IDCANCEL);
}
