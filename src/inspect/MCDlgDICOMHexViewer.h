#pragma once
// "DICOM File Hexadecimal Viewer": the open file as saving would write it now, beside its
// element tree. The offsets come from a read of those written bytes, so the highlights match
// the bytes shown also after edits.
#include "inspect/MCHexViewerBase.h"

#include <memory>

class CDicomFile;

class MCDlgDICOMHexViewer : public MCHexViewerBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34488;
    static constexpr int kHelpContext = 98964;

    // The caller keeps the file and deletes it after the dialog.
    explicit MCDlgDICOMHexViewer(CDicomFile* file, QWidget* parent = nullptr);
    ~MCDlgDICOMHexViewer() override;

    // The data set read back from the written bytes (null when there is none).
    CDicomFile* WrittenCopy() const { return m_pWritten.get(); }

private:
    CDicomFile* m_pFile = nullptr; // the caller's
    std::unique_ptr<CDicomFile> m_pWritten;
};
