/*
 * Keeps an element tree and a hexadecimal window in step over one block of bytes. Choosing a tree
 * item runs ShowTagDetails, which fills the property list and preview and selects the element's
 * bytes; moving the caret runs OnHexCommand, which makes the element at that byte the current item
 * and so leads to the same details. Both directions go through the node index: m_NodeItems maps it
 * to a tree item, and the item's user data maps it back. A subclass calls BuildSharedControls and
 * then InitPropertyList before it shows anything, and keeps the data set alive as long as the
 * tree.
 */
#include "inspect/MCHexViewerBase.h"

#include "ui/AlternatingRowDelegate.h"
#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "dicom/DicomConstants.h"
#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/MCImage.h"
#include "pixel/PreviewBitmap.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>

namespace {

// Applies to texts of kLongestValueText or more: 511 characters are shown whole, while 512 become
// 252 plus "...", 255 in all.
constexpr int kShownValueLength = 252;

QString TagPair(uint16_t group, uint16_t element)
{
    return QString::asprintf("%04X, %04X", group, element);
}

// (FFFE,E000) is the DICOM item tag, which delimits sequence items and the fragments of
// encapsulated pixel data.
bool IsItem(const CDicomTag& element)
{
    return element.m_nGroup == 0xFFFE && element.m_nElement == 0xE000;
}

} // namespace

MCHexViewerBase::MCHexViewerBase(QWidget* parent, int helpId)
    : QDialog(parent ? parent : AppServices().MainWindow()), m_nHelpId(helpId)
{
    m_Preview = PlaceholderPreview();
}

// The window lets go of the bytes before they are freed, since it works on the dialog's block.
MCHexViewerBase::~MCHexViewerBase()
{
    m_wndHex.SetData(nullptr, 0, true);
    m_pTree->clear();
    m_TagTree.Clear();
    std::free(m_pFileData);
}

QImage MCHexViewerBase::PlaceholderPreview()
{
    QImage image(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    return image;
}

// Creates the widgets that the other methods use without a null check, so it must run before them.
// The size text and preview are set only once their label and button exist.
void MCHexViewerBase::BuildSharedControls(MCDialogTemplate& layout, QRect treeUnits, QRect listUnits,
                                          QRect previewUnits, QRect hexUnits, QRect sizeFrameUnits,
                                          QRect sizeUnits, QRect closeUnits, QRect helpUnits)
{
    auto place = [&layout](QWidget* widget, int id, QRect units) {
        layout.Place(widget, id, units.x(), units.y(), units.width(), units.height());
    };
    m_pTree = new QTreeWidget(this);
    place(m_pTree, kTreeId, treeUnits);
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(true);
    m_pTree->setDragEnabled(false);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { ShowTagDetails(current); });

    m_pPropertyList = new QTreeWidget(this);
    place(m_pPropertyList, kPropertyListId, listUnits);

    m_pPreviewButton = new QPushButton(QStringLiteral("Button1"), this);
    place(m_pPreviewButton, kPreviewId, previewUnits);
    m_pPreviewButton->setText(QString());
    m_pPreviewButton->setIconSize(QSize(kPreviewSide, kPreviewSide));
    m_pPreviewButton->setAutoDefault(false);

    m_wndHex.Create(this, false);
    m_wndHex.setGeometry(layout.Pixels(hexUnits.x(), hexUnits.y(), hexUnits.width(), hexUnits.height()));
    connect(&m_wndHex, &MCWndHexEditor::Command, this, [this](int id) { OnHexCommand(id); });

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    place(frame, 0, sizeFrameUnits);
    m_pSizeLabel = new QLabel(QStringLiteral("Size : "), this);
    place(m_pSizeLabel, kSizeId, sizeUnits);
    SetSizeText(0);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    place(close, kCloseId, closeUnits);
    // Enter closes the dialog. The preview and Help buttons have auto-default off, so they don't
    // take over this role when focused.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    place(help, kHelpId, helpUnits);
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [this] { AppServices().HtmlHelp(m_nHelpId); });
    SetPreview(PlaceholderPreview());
}

void MCHexViewerBase::InitPropertyList()
{
    m_pPropertyList->setColumnCount(2);
    m_pPropertyList->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_pPropertyList->setRootIsDecorated(false);
    m_pPropertyList->setSortingEnabled(false);
    m_pPropertyList->header()->setSectionsClickable(false);
    m_pPropertyList->setColumnWidth(0, 100);
    m_pPropertyList->setColumnWidth(1, 220);
    m_pPropertyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pPropertyList->setItemDelegate(new MCAlternatingRowDelegate(m_pPropertyList));
    m_pPropertyList->clear();
    // The rows must stay in the order of PropertyRow, whose values are used as row indexes.
    for (const char* name : {"Tag", "Description", "VR", "Tag Offset", "Data Offset", "Data Size", "Data Value"})
        new QTreeWidgetItem(m_pPropertyList, {QString::fromLatin1(name), QString()});
}

QString MCHexViewerBase::PropertyValue(PropertyRow row) const
{
    const QTreeWidgetItem* item = m_pPropertyList->topLevelItem(row);
    return item ? item->text(1) : QString();
}

// Cuts at 511 characters; a result of ShownValueText always fits.
void MCHexViewerBase::SetPropertyValue(PropertyRow row, const QString& text)
{
    if (QTreeWidgetItem* item = m_pPropertyList->topLevelItem(row))
        item->setText(1, text.left(kLongestValueText - 1));
}

void MCHexViewerBase::ClearPropertyValues()
{
    for (int row = 0; row < RowCount; ++row)
        SetPropertyValue(PropertyRow(row), QStringLiteral(" "));
}

QString MCHexViewerBase::SizeText() const
{
    return m_pSizeLabel->text();
}

void MCHexViewerBase::SetSizeText(uint32_t size)
{
    m_pSizeLabel->setText(QString::asprintf("Size : %u", size));
}

void MCHexViewerBase::SetPreview(const QImage& image)
{
    m_Preview = image;
    m_pPreviewButton->setIcon(QIcon(QPixmap::fromImage(image)));
}

QString MCHexViewerBase::ShownValueText(const QString& text)
{
    if (text.size() >= kLongestValueText)
        return text.left(kShownValueLength) + QStringLiteral("...");
    return text;
}

// A negative or too large index gives null, which OnHexCommand takes as "no element here".
QTreeWidgetItem* MCHexViewerBase::ItemOfNode(int node) const
{
    return node >= 0 && size_t(node) < m_NodeItems.size() ? m_NodeItems[size_t(node)] : nullptr;
}

// If the second of three frames has no thumbnail, keepPlaces gives three entries with null in the
// middle; without it there are two.
void MCHexViewerBase::MakeThumbnails(CDicomFile& file, bool keepPlaces)
{
    m_Thumbnails.clear();
    // One decoded frame at a time: each thumbnail frees its frame's image again.
    file.ReleaseFrameImages();
    for (uint32_t frame = 0; frame < file.m_nFrames; ++frame) {
        std::unique_ptr<MCImage> thumbnail(file.GetFrameThumbnail(frame));
        if (thumbnail || keepPlaces)
            m_Thumbnails.push_back(std::move(thumbnail));
    }
}

// The window drops its pointer before the block is freed, and the cleared members make a second
// call harmless. The data set itself stays with the subclass, which may destroy it afterwards.
void MCHexViewerBase::ReleaseShown()
{
    SetPreview(PlaceholderPreview());
    m_Thumbnails.clear();
    m_wndHex.SetData(nullptr, 0, true);
    std::free(m_pFileData);
    m_pFileData = nullptr;
    m_nFileSize = 0;
    BuildTagTree(nullptr, QString());
    SetSizeText(0);
}

void MCHexViewerBase::ShowBytes()
{
    // Holds back painting until the new bytes are in place.
    m_wndHex.setUpdatesEnabled(false);
    // Read-only: the window never reloads, so it keeps no backup copy of a file that may be
    // hundreds of megabytes.
    m_wndHex.SetData(m_pFileData, m_nFileSize, false);
    m_wndHex.setUpdatesEnabled(true);
    SetSizeText(m_nFileSize);
    m_wndHex.update();
}

void MCHexViewerBase::BuildTagTree(CDicomHeader* dataSet, const QString& rootText)
{
    // Signals are blocked so that clearing does not call ShowTagDetails while the old nodes are
    // being taken down.
    m_pTree->blockSignals(true);
    m_pTree->clear();
    m_pTree->blockSignals(false);
    m_NodeItems.clear();
    m_TagTree.Clear();
    m_pRootItem = nullptr;
    m_pShownDataSet = dataSet;
    if (!dataSet)
        return;
    m_pRootItem = new QTreeWidgetItem(m_pTree, {rootText});
    m_TagTree.Build(*dataSet, m_Thumbnails.size());
    const auto& nodes = m_TagTree.Nodes();
    m_NodeItems.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Relies on parents preceding their children in Nodes(): a node with parent 2 finds item 2
        // already in m_NodeItems. A negative parent puts the node directly under the root.
        QTreeWidgetItem* parent = nodes[i].parent >= 0 ? m_NodeItems[size_t(nodes[i].parent)] : m_pRootItem;
        auto* item = new QTreeWidgetItem(parent, {nodes[i].text});
        // ShowTagDetails reads this index back; the root item has none, which marks it as no
        // element.
        item->setData(0, Qt::UserRole, int(i));
        m_NodeItems.push_back(item);
    }
    m_pRootItem->setExpanded(true);
}

void MCHexViewerBase::ShowTagDetails(QTreeWidgetItem* item)
{
    SetPreview(PlaceholderPreview());
    const bool found = item && item != m_pRootItem && item->data(0, Qt::UserRole).isValid();
    if (m_TagTree.Nodes().empty() || !found) {
        ClearPropertyValues();
        // The root or no item is current: a selection with both ends set stays as it is, otherwise
        // the window is told to show nothing.
        if (!m_TagTree.Nodes().empty() && (m_wndHex.m_nSelStart == kNoIndex || m_wndHex.m_nSelEnd == kNoIndex))
            m_wndHex.ShowNothing();
        return;
    }
    const HexTagNode& node = m_TagTree.Nodes()[size_t(item->data(0, Qt::UserRole).toInt())];
    CDicomTag& element = *node.element;
    const CDicomTag* pixelData = m_pShownDataSet->FindTag(0x7FE0, 0x0010);
    // Numbers count from 1, so 1 shows m_Thumbnails[0]. For 0, a number past the end or a null
    // entry the placeholder set above remains.
    auto showThumbnail = [this](size_t number) {
        if (number >= 1 && number <= m_Thumbnails.size() && m_Thumbnails[number - 1]) {
            QImage preview;
            if (MakePreviewBitmap(&preview, m_Thumbnails[number - 1].get()))
                SetPreview(preview);
        }
    };
    QString tag = TagPair(element.m_nGroup, element.m_nElement);
    if (pixelData && element.m_pParent == pixelData) {
        // A frame entry carries its frame number in m_nElement, so the list shows the pixel data
        // tag instead of that number.
        if (CHexTagTree::IsFrameEntry(*m_pShownDataSet, element)) {
            tag = TagPair(0x7FE0, 0x0010);
            showThumbnail(element.m_nElement);
        } else if (IsItem(element)) {
            const auto& siblings = pixelData->m_Children;
            // The position among the children serves as the frame number: child 0, the Basic
            // Offset Table in encapsulated pixel data, gets no preview, and child 1 shows
            // m_Thumbnails[0].
            const size_t k = size_t(std::find(siblings.begin(), siblings.end(), &element) - siblings.begin());
            showThumbnail(k);
        }
    }
    const uint32_t length = element.GetLength();
    SetPropertyValue(RowTag, tag);
    if (IsItem(element)) {
        SetPropertyValue(RowDescription, QStringLiteral("SQ Item"));
        SetPropertyValue(RowVR, QString());
    } else {
        SetPropertyValue(RowDescription, element.GetName());
        SetPropertyValue(RowVR, element.GetTagVR());
    }
    SetPropertyValue(RowTagOffset, QString::number(node.extent.tagOffset));
    SetPropertyValue(RowDataOffset, QString::number(node.extent.dataOffset));
    // An undefined length is shown in hexadecimal, as it is no byte count; other lengths are
    // decimal.
    SetPropertyValue(RowDataSize, length == kUndefinedLength ? QStringLiteral("FFFFFFFF") : QString::number(length));
    const bool noValue = IsItem(element) && !element.m_Data.m_pValue;
    SetPropertyValue(RowDataValue, noValue ? QString() : ShownValueText(element.FormatTagValue(node.characterSet)));
    // The selection starts at the tag, so it takes in the element's header as well as its value.
    m_wndHex.SelectRange(node.extent.tagOffset, node.extent.lastByte);
}

void MCHexViewerBase::OnHexCommand(int id)
{
    if (id != MCWndHexEditor::kCaretChanged)
        return;
    const uint32_t caret = m_wndHex.m_nCaret;
    // The root stands for a caret past the bytes or on a byte of no element; without a data set it
    // is null and nothing happens.
    QTreeWidgetItem* target = m_pRootItem;
    if (caret < m_nFileSize) {
        if (QTreeWidgetItem* item = ItemOfNode(m_TagTree.FindOutermost(caret)))
            target = item;
    }
    // A caret moving within the current element changes nothing.
    if (!target || target == m_pTree->currentItem())
        return;
    // Emits currentItemChanged, through which ShowTagDetails fills the list and selects the
    // element's bytes.
    m_pTree->setCurrentItem(target);
    target->setExpanded(true);
}
