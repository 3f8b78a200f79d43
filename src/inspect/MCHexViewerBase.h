#pragma once
// What the two DICOM hexadecimal viewers share: the element tree beside the read-only
// hexadecimal window, the property list of the chosen element, the frame preview, the size
// text, byte-to-element and element-to-bytes. The subclasses decide which bytes and which
// data set are shown (MCDlgHexViewer: a file from disk; MCDlgDICOMHexViewer: the open file
// written in memory).
#include "pixel/HexTagTree.h"
#include "inspect/MCWndHexEditor.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CDicomFile;
class CDicomHeader;
class MCDialogTemplate;
class MCImage;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class MCHexViewerBase : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTreeId = 33180;
    static constexpr int kPropertyListId = 33044;
    static constexpr int kPreviewId = 33338;
    static constexpr int kSizeId = 33097;
    static constexpr int kHelpId = 33301;
    static constexpr int kCloseId = 1;
    // Value texts of this length or more are cut.
    static constexpr int kLongestValueText = 512;

    ~MCHexViewerBase() override;

    // The property rows, in order.
    enum PropertyRow { RowTag, RowDescription, RowVR, RowTagOffset, RowDataOffset, RowDataSize, RowDataValue, RowCount };

    QTreeWidget* Tree() const { return m_pTree; }
    QTreeWidget* PropertyList() const { return m_pPropertyList; }
    MCWndHexEditor& HexWindow() { return m_wndHex; }
    QString PropertyValue(PropertyRow row) const;
    QString SizeText() const;
    const CHexTagTree& TagTree() const { return m_TagTree; }
    // The tree item of a node of TagTree, and the root item (null when none).
    QTreeWidgetItem* ItemOfNode(int node) const;
    QTreeWidgetItem* RootItem() const { return m_pRootItem; }
    // The preview the button shows now.
    const QImage& Preview() const { return m_Preview; }
    static QImage PlaceholderPreview();
    const uint8_t* Bytes() const { return m_pFileData; }
    uint32_t ByteCount() const { return m_nFileSize; }
    int HelpId() const { return m_nHelpId; }

    // A value text as the property list shows it (cut at 252 characters and "...").
    static QString ShownValueText(const QString& text);

protected:
    MCHexViewerBase(QWidget* parent, int helpId);

    // The shared controls at their template places (dialog units).
    void BuildSharedControls(MCDialogTemplate& layout, QRect treeUnits, QRect listUnits,
                             QRect previewUnits, QRect hexUnits, QRect sizeFrameUnits, QRect sizeUnits,
                             QRect closeUnits, QRect helpUnits);
    void InitPropertyList();
    // Rebuilds the tree of the data set (nothing below the root for null) under a root item
    // with the given text (no root for a null data set).
    void BuildTagTree(CDicomHeader* dataSet, const QString& rootText);
    // Hands the window the bytes (the dialog keeps owning them) and shows their size.
    void ShowBytes();
    // Thumbnails of every frame below the pixel module's frame count; with keepPlaces a frame
    // without thumbnail keeps its place (null). The file decodes one frame at a time.
    void MakeThumbnails(CDicomFile& file, bool keepPlaces);
    // Empties window, bytes, thumbnails, tree and preview; the size text reads "Size : 0".
    void ReleaseShown();
    void SetSizeText(uint32_t size);
    void SetPreview(const QImage& image);

    uint8_t* m_pFileData = nullptr; // malloc'd, owned
    uint32_t m_nFileSize = 0;
    CDicomHeader* m_pShownDataSet = nullptr; // the data set of the tree, not owned here
    MCWndHexEditor m_wndHex;
    std::vector<std::unique_ptr<MCImage>> m_Thumbnails;
    int m_nHelpId = 0;

private:
    void ShowTagDetails(QTreeWidgetItem* item);
    void OnHexCommand(int id);
    void ClearPropertyValues();
    void SetPropertyValue(PropertyRow row, const QString& text);

    QTreeWidget* m_pTree = nullptr;
    QTreeWidget* m_pPropertyList = nullptr;
    QPushButton* m_pPreviewButton = nullptr;
    QLabel* m_pSizeLabel = nullptr;
    QTreeWidgetItem* m_pRootItem = nullptr;
    CHexTagTree m_TagTree;
    std::vector<QTreeWidgetItem*> m_NodeItems;
    QImage m_Preview;
};
