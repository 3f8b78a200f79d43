#pragma once
// Image > View Palette: the colour table of the current image as a list (index, red, green,
// blue and a cell in the colour) under a ramp of its colours.
#include <QDialog>

class QTreeWidget;
class MCImage;

class MCDlgPalette : public QDialog {
    Q_OBJECT
public:
    MCDlgPalette(const MCImage* image, QWidget* parent = nullptr);

    static constexpr int kHelpId = 0x10000 + 32877;

    // -1 at once without an image (nothing shown).
    int DoModal();
    QTreeWidget* Entries() const { return m_pList; }
    // The table's entries (at most 256) as colours.
    const std::vector<QColor>& Colors() const { return m_Colors; }

private:
    void FillEntryList();

    const MCImage* m_pImage = nullptr;
    QTreeWidget* m_pList = nullptr;
    std::vector<QColor> m_Colors;
};
