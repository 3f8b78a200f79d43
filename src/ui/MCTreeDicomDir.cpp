/*
 * Builds a tree of patients, studies, series and images from a DICOMDIR and keeps one small record
 * behind each item. SetDicomDir empties the control, stores the pointer and the two switches, and
 * FillDicomDirTree then walks the nested vectors, adding items through AddItem. The link from an
 * item to its record is an index into m_Items stored in the item's data, which ItemRecord follows
 * back. Indexes and records are therefore always cleared and rebuilt together.
 */
#include "ui/MCTreeDicomDir.h"

#include "series/DicomDir.h"
#include "series/DicomDirRecords.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

namespace {

// Holds the index into m_Items; it starts above Qt::UserRole so it cannot collide with Qt's own
// roles.
constexpr int kRecordRole = Qt::UserRole + 1;

// The icon of each level: root, patient, study, series, image.
QIcon LevelIcon(const QStyle* style, int level)
{
    // Indexed directly by level without a check, so level must stay in 0..4; a new level needs an
    // icon here too.
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_DriveCDIcon, QStyle::SP_DirHomeIcon, QStyle::SP_DirIcon,
                                                   QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon};
    return style->standardIcon(icons[level]);
}

// The folder part of a relative path, up to and including its last backslash; empty when none.
QString FolderOf(const QString& path)
{
    // With "A\B\IM1" the last backslash is at 3, so the result is "A\B\" with its backslash.
    const int slash = path.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// "word n: " (texts from the records are appended, never used as a format).
QString Numbered(const QString& word, int number)
{
    return word + QLatin1Char(' ') + QString::number(number) + QStringLiteral(": ");
}

} // namespace

MCTreeDicomDir::MCTreeDicomDir(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("id3000"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
}

MCTreeDicomDir::~MCTreeDicomDir() = default;

// The conversion fails for an item without stored data, and the bounds test rejects an index
// beyond the records; both give null. The pointer returned stays owned by m_Items and is valid
// until the next SetDicomDir.
const MCTreeDicomDirItem* MCTreeDicomDir::ItemRecord(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    bool ok = false;
    const qulonglong index = item->data(0, kRecordRole).toULongLong(&ok);
    return ok && index < m_Items.size() ? m_Items[index].get() : nullptr;
}

// The items go first, then the records they index, so no item is left pointing into an emptied
// vector. The pointer and the switches must be set before filling, which reads them.
void MCTreeDicomDir::SetDicomDir(const CDicomDir* dicomDir, bool showSeries, bool showImages)
{
    clear();
    m_Items.clear();
    m_pDicomDir = dicomDir;
    m_bShowSeries = showSeries;
    m_bShowImages = showImages;
    if (m_pDicomDir)
        FillDicomDirTree();
}

QTreeWidgetItem* MCTreeDicomDir::AddItem(QTreeWidgetItem* parent, const QString& text, const MCTreeDicomDirItem& record)
{
    // The constructor attaches the new item to its parent, or to the tree itself for the root, and
    // that parent owns it from then on.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, text);
    item->setIcon(0, LevelIcon(style(), record.level));
    // Taken before the push, so the size is exactly the index the new record gets. Each record is
    // allocated separately, so its address holds while the vector grows.
    item->setData(0, kRecordRole, qulonglong(m_Items.size()));
    m_Items.push_back(std::make_unique<MCTreeDicomDirItem>(record));
    return item;
}

void MCTreeDicomDir::FillDicomDirTree()
{
    const CDicomDir& dir = *m_pDicomDir;
    // The empty braces give a default record: level 0 and no record pointer.
    QTreeWidgetItem* root = AddItem(nullptr, dir.m_Patients.empty() ? QStringLiteral("DICOMDIR (empty)") : QStringLiteral("DICOMDIR"), {});
    QTreeWidgetItem* firstStudy = nullptr;
    int patientCounter = 0;
    for (size_t i = 0; i < dir.m_Patients.size(); ++i) {
        const CDicomDirPatient* patient = dir.m_Patients[i].get();
        if (!patient)
            continue;
        // Two numbers are kept per level: the slot position goes into the record, the counter into
        // the text. With slot 0 empty, the patient in slot 1 is shown as "Patient 1" but recorded
        // as position 1.
        const int p = static_cast<int>(i);
        QTreeWidgetItem* patientItem = AddItem(root, Numbered(QStringLiteral("Patient"), ++patientCounter) + patient->GetPatientName(),
                                               {1, p, 0, 0, 0, patient});
        int studyCounter = 0;
        for (size_t j = 0; j < patient->m_Studies.size(); ++j) {
            const CDicomDirStudy* study = patient->m_Studies[j].get();
            if (!study)
                continue;
            const int s = static_cast<int>(j);
            QTreeWidgetItem* studyItem = AddItem(patientItem, Numbered(QStringLiteral("Study"), ++studyCounter) + study->GetStudyDescription() + QStringLiteral(" (")
                                                     + study->GetStudyDate() + QStringLiteral(", ") + study->GetBaseFolder() + QLatin1Char(')'),
                                                 {2, p, s, 0, 0, study});
            // Tests the slots, not the counters: if the first patient or its first study is an
            // empty slot, no study is made current here.
            if (i == 0 && j == 0)
                firstStudy = studyItem;
            int seriesCounter = 0;
            // The switch sits in the loop condition, so without series the loop never starts, and
            // no images are added either.
            for (size_t k = 0; m_bShowSeries && k < study->m_Series.size(); ++k) {
                const CDicomDirSeries* series = study->m_Series[k].get();
                if (!series)
                    continue;
                const int e = static_cast<int>(k);
                // The folder comes from the first image alone; when there is none, or it has no
                // backslash, the text leaves the folder out.
                const QString folder = !series->m_Images.empty() && series->m_Images[0] ? FolderOf(series->m_Images[0]->GetFilePath()) : QString();
                const int count = static_cast<int>(series->m_Images.size());
                const QString head = Numbered(QStringLiteral("Series"), ++seriesCounter) + series->GetSeriesDescription() + QStringLiteral(" (")
                                     + series->GetModality() + QStringLiteral(", ") + QString::number(count);
                QTreeWidgetItem* seriesItem = AddItem(studyItem, folder.isEmpty() ? head + QLatin1Char(')') : head + QStringLiteral(", ") + folder + QLatin1Char(')'),
                                                      {3, p, s, e, 0, series});
                // Images are numbered by their slot, so the numbers start at 0 and skip the empty
                // slots.
                for (size_t h = 0; m_bShowImages && h < series->m_Images.size(); ++h) {
                    const CDicomDirImage* image = series->m_Images[h].get();
                    if (image)
                        AddItem(seriesItem, Numbered(QStringLiteral("Image"), static_cast<int>(h)) + image->GetFilePath(),
                                {4, p, s, e, static_cast<int>(h), image});
                }
            }
            studyItem->setExpanded(true);
        }
        patientItem->setExpanded(true);
    }
    root->setExpanded(true);
    // Done last, so a slot connected to the selection change finds the tree and its records
    // complete.
    if (firstStudy)
        setCurrentItem(firstStudy);
}
