#pragma once
// A DICOMDIR record tree as a tree control: a root item, then one item per patient, study,
// series and image, each with the icon of its level and a text from its record. Behind every
// item a small record keeps its level and the positions of its record in the tree (empty slots
// counted), which owners hand to the operations that open a series. Used by the DICOMDIR pane
// and the open dialogs.
#include <QTreeWidget>
#include <memory>
#include <vector>

class CDicomDir;
class CDicomDirContent;

struct MCTreeDicomDirItem {
    int level = 0;    // 0 root, 1 patient, 2 study, 3 series, 4 image
    int patient = 0;  // positions in the record vectors, empty slots counted
    int study = 0;
    int series = 0;
    int image = 0;
    const CDicomDirContent* record = nullptr;  // the record shown; null for the root
};

class MCTreeDicomDir : public QTreeWidget {
    Q_OBJECT
public:
    explicit MCTreeDicomDir(QWidget* parent = nullptr);
    ~MCTreeDicomDir() override;

    // Shows the tree (not owned; it must outlive the items until the next call); null leaves
    // the control empty. The first study of the first patient becomes the current item.
    void SetDicomDir(const CDicomDir* dicomDir, bool showSeries, bool showImages);
    const CDicomDir* DicomDir() const { return m_pDicomDir; }
    // The record of an item; null for none.
    const MCTreeDicomDirItem* ItemRecord(const QTreeWidgetItem* item) const;
    const MCTreeDicomDirItem* CurrentRecord() const { return ItemRecord(currentItem()); }

private:
    void FillDicomDirTree();
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& text, const MCTreeDicomDirItem& record);

    const CDicomDir* m_pDicomDir = nullptr;
    bool m_bShowSeries = true;
    bool m_bShowImages = true;
    std::vector<std::unique_ptr<MCTreeDicomDirItem>> m_Items;
};
