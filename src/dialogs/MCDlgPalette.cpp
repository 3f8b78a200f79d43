/*
 * Turns an image's colour table into a list of rows and a strip of coloured lines. DoModal has
 * FillEntryList read the table into m_Colors and the list before the dialog runs. The strip keeps
 * no colours of its own: it refers to m_Colors and reads it at each paint.
 */
#include "dialogs/MCDlgPalette.h"

#include "dialogs/DialogButtons.h"
#include "pixel/MCImage.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

namespace {

// The ramp: one one-pixel line per entry, centred in the control.
class PaletteRamp : public QWidget {
public:
    // Keeps a reference, not a copy, so the vector must outlive every paint. It may still be empty
    // here, since the dialog fills it later.
    PaletteRamp(const std::vector<QColor>& colours, QWidget* parent) : QWidget(parent), m_Colours(colours)
    {
        setAccessibleName(QStringLiteral("Palette colours"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Centres a strip of 256 pixels whatever the number of entries. In a control 300 wide x0
        // is 22, so entry 0 is drawn at 22 and entry 255 at 277; a shorter table leaves the right
        // part of the strip blank.
        const int x0 = (width() - 256) / 2;
        for (size_t i = 0; i < m_Colours.size(); ++i) {
            painter.setPen(m_Colours[i]);
            painter.drawLine(x0 + int(i), 0, x0 + int(i), height() - 1);
        }
    }

private:
    const std::vector<QColor>& m_Colours;
};

}  // namespace

MCDlgPalette::MCDlgPalette(const MCImage* image, QWidget* parent) : QDialog(parent), m_pImage(image)
{
    MCDialogTemplate layout(*this, 34465, QStringLiteral("Palette"), 250, 230);
    auto* ramp = new PaletteRamp(m_Colors, this);
    layout.Place(ramp, 33341, 7, 7, 236, 20);
    m_pList = layout.Add<QTreeWidget>(33046, 7, 32, 236, 170);
    AddDialogButtons(layout, *this, {{2, "Close", 139, 208}, {33301, "Help...", 193, 208}}, kHelpId)->setDefault(true);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue"),
                              QStringLiteral("Color")});
    const int widths[] = {30, 50, 50, 50, 50};
    for (int c = 0; c < 5; ++c)
        m_pList->setColumnWidth(c, widths[c]);
}

int MCDlgPalette::DoModal()
{
    // FillEntryList dereferences the image, so a null one has to be turned away before it.
    if (!m_pImage)
        return -1;
    FillEntryList();
    return RunModalDialog(*this);
}

void MCDlgPalette::FillEntryList()
{
    m_pList->clear();
    m_Colors.clear();
    const ImageBuffer* buffer = m_pImage->m_pBuffer;
    const uint8_t* table = MCImage::GetBufferTable(buffer);
    // Each entry takes four bytes, so a table of 64 bytes gives 16 rows, and one above 1024 bytes
    // is cut at 256. Without a table there are no entries, and the dialog opens with an empty
    // list.
    const int64_t entries = table ? std::min<int64_t>(256, MCImage::GetPaletteTableBytes(buffer) / 4) : 0;
    for (int64_t i = 0; i < entries; ++i) {
        // Red, green and blue are the first three bytes; the fourth is skipped.
        const uint8_t* entry = table + 4 * i;
        const QColor colour(entry[0], entry[1], entry[2]);
        m_Colors.push_back(colour);
        auto* row = new QTreeWidgetItem(QStringList{QString::asprintf("%d", int(i)), QString::asprintf("%d", entry[0]),
                                                    QString::asprintf("%d", entry[1]), QString::asprintf("%d", entry[2]),
                                                    QString()});
        row->setBackground(4, colour);
        m_pList->addTopLevelItem(row);
    }
}
