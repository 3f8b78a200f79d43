#pragma once
// A file-name combo box that takes a file dragged onto it from the desktop: the first local
// file of the drop is selected (added when the box does not hold it yet) and the box tells its
// dialog that the file changed, as it does when the user chooses another entry. Paths are
// compared exactly: on this system /x/A.dcm and /x/a.dcm are two files.
#include <QComboBox>

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

class MCDropFilesCombo : public QComboBox {
    Q_OBJECT
public:
    explicit MCDropFilesCombo(QWidget* parent = nullptr);

    // A sorted box keeps its entries in name order (ignoring case, then byte order).
    void SetSorted(bool sorted) { m_bSorted = sorted; }
    bool IsSorted() const { return m_bSorted; }
    // The index of the entry equal to the path, -1 when there is none.
    int FindPath(const QString& path) const;
    // Adds the path (at the end, or in name order in a sorted box) and returns its index.
    int AddPath(const QString& path);
    // The path of the selected entry, or the box's text when none is selected.
    QString CurrentPath() const;

Q_SIGNALS:
    // The chosen file changed: a drop, or the user chose an entry.
    void FileChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool m_bSorted = false;
};
