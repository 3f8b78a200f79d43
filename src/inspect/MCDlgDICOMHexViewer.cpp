/*
 * Writes the given file to memory, reads those bytes back into a second data set, and builds the
 * previews and the element tree from that copy. The caller's file supplies only the data to write
 * and the name shown.
 */
#include "inspect/MCDlgDICOMHexViewer.h"

#include "ui/DialogTemplate.h"
#include "pixel/DicomFile.h"
#include "pixel/HexTagTree.h"
#include "pixel/MCImage.h"

MCDlgDICOMHexViewer::MCDlgDICOMHexViewer(CDicomFile* file, QWidget* parent)
    : MCHexViewerBase(parent, kHelpContext), m_pFile(file)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("DICOM File Hexadecimal Viewer"), 513, 346);
    BuildSharedControls(layout, QRect(7, 7, 154, 292), QRect(165, 7, 233, 97), QRect(403, 7, 103, 97),
                        QRect(166, 111, 341, 209), QRect(7, 302, 156, 18), QRect(13, 307, 120, 8),
                        QRect(403, 325, 50, 14), QRect(457, 325, 50, 14));
    InitPropertyList();
    if (!m_pFile)
        return;
    auto written = std::make_unique<CDicomFile>();
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    // Without a successful read-back the members stay unset and the viewer opens empty.
    if (!WriteAndReadBack(*m_pFile, *written, bytes, size))
        return;
    m_pWritten = std::move(written);
    m_pFileData = bytes;
    m_nFileSize = size;
    // Previews from the written copy: the caller's file keeps its frame images as they are.
    MakeThumbnails(*m_pWritten, true);
    CHexTagTree::AddFrameEntries(*m_pWritten);
    ShowBytes();
    BuildTagTree(m_pWritten.get(), m_pFile->GetFileName());
}

MCDlgDICOMHexViewer::~MCDlgDICOMHexViewer()
{
    // Empties the tree while the copy it was built from still exists; the members are destroyed
    // right after this body.
    BuildTagTree(nullptr, QString());
}
