#pragma once
// "DICOM Hexadecimal Viewer": any file from disk, its bytes exactly as stored beside the
// element tree of its data set; files are chosen with "Browse..." or from the eight most
// recent ones (section "Recent DICOM HEX File", keys "URL1" to "URL8").
#include "inspect/MCHexViewerBase.h"

#include <QString>
#include <array>
#include <memory>

class CDicomFile;
class QComboBox;

class MCDlgHexViewer : public MCHexViewerBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 34430;
    static constexpr int kHelpContext = 98711;
    static constexpr int kFileListId = 33055;
    static constexpr int kBrowseId = 33306;
    static constexpr int kRecentSlots = 8;
    static const QString& RecentSection();

    explicit MCDlgHexViewer(QWidget* parent = nullptr);
    ~MCDlgHexViewer() override;

    // Shows the file (an empty path shows nothing); failures say so and leave the dialog empty.
    void OpenFile(const QString& path);
    void OpenAndAddToRecentList(const QString& path);
    void RemoveFromRecentList(const QString& path);
    // The Browse button's work once a path is chosen through the prompter.
    void Browse();

    const std::array<QString, kRecentSlots>& RecentFiles() const { return m_strRecent; }
    QComboBox* FileList() const { return m_pFileList; }
    CDicomFile* File() const { return m_pFile.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadRecentFiles();
    void WriteRecentFiles();
    void FillFileList();
    void OnSelChangeFile(int index);
    void FailOpen(const QString& message, const QString& path, bool removeFromRecent);

    std::unique_ptr<CDicomFile> m_pFile;
    std::array<QString, kRecentSlots> m_strRecent;
    QComboBox* m_pFileList = nullptr;
};
