#pragma once
// "DICOM Tags": the top-level elements of one data set as a flat list, narrowed by the tab
// pages (All, Patient, Study, Physician, Image) and the two hide options; a double click opens
// the read-only viewer of an element (sequence, bytes, numbers), OK hands back the value text
// and tag of the selected row (the annotation dialog picks a header element so), and "Export
// to text file..." writes the whole header as UTF-16 text.
//
// The series variant lists a copy of the series' current file (every element but the pixel
// data) and keeps a second copy as it was, so that the editing mode (m_bEditable, set by the
// opener) can hand the changed list back; the one-file variant lists the caller's file.
#include "dicom/ElementListRows.h"
#include "ui/MCInitDialog.h"

#include <QString>
#include <functional>
#include <memory>

class CDicomFile;
class CDicomHeader;
class CDicomSeries;
class CDicomTag;
class QCheckBox;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
struct PixelModuleValues;

class CDlgDicomHeader : public MCInitDialog {
    Q_OBJECT
public:
    // OK: the checks, then the result into the members.
    void accept() override;
    static constexpr int kTemplateId = 1015;
    static constexpr int kFileHeaderHelpId = 98471;
    enum Control {
        kTabId = 5500, kListId = 4000, kHideZeroId = 6505, kHidePrivateId = 6506, kEditTagId = 8016,
        kDeleteTagId = 8017, kInsertTagId = 8018, kUidGeneratorId = 8019, kExportId = 8020, kHelpId = 8000,
    };

    // The series variant: copies of the series' current file (none without a series or file).
    CDlgDicomHeader(int helpId, CDicomSeries* series, int applyToAllFiles, QWidget* parent = nullptr);
    // The one-file variant over the caller's file (may be null).
    explicit CDlgDicomHeader(CDicomFile* file, QWidget* parent = nullptr);
    ~CDlgDicomHeader() override;

    void FillTagList();
    void SelectTab(int tab);
    void OnBnClickedHideFields();
    void OnDblClkTagList();
    void ExportHeaderToText();

    // The editing mode: the buttons follow the selection; Edit, Delete and Insert change the
    // working copy at once, OK merges it into the series.
    void OnClickTagList();
    void OnBnClickedEditTag();
    void OnBnClickedDeleteTag();
    void OnBnClickedInsertTag();
    // Edits the element of the working copy shown in the row (null: not listed yet).
    void EditSelectedTag(CDicomTag* element, QTreeWidgetItem* row);
    // Whether the tag has a special editor (run here, also when cancelled).
    bool EditSpecialTag(CDicomTag* element);
    bool CanEditRow(const QTreeWidgetItem* row) const;
    bool CanDeleteRow(const QTreeWidgetItem* row) const;
    // Rewrites the Length and Value cells of the row showing the element's tag; false when none does.
    bool UpdateTagRow(const CDicomTag& element);
    // Whether the Ctrl key is held (tests replace it).
    std::function<bool()> m_ControlKeyHeld;

    int m_nHelpId;
    CDicomSeries* m_pSeries = nullptr;       // not owned
    CDicomFile* m_pWorkFile = nullptr;       // listed (owned in the series variant)
    CDicomFile* m_pOrigFile = nullptr;       // as it was (owned in the series variant)
    int m_bEditable = 0;
    int m_bApplyToAllFiles = 0;
    bool m_bOnDemand = false;
    int m_nTab = 0;
    int m_bHideZeroLength = 0;
    int m_bHidePrivate = 0;
    int m_nPickedGroup = -1;
    int m_nPickedElement = -1;
    QString m_strPickedValue;
    QString m_strCharset;

    QTreeWidget* TagList() const { return m_pList; }
    QTabBar* Tabs() const { return m_pTabs; }
    QPushButton* Button(int id) const;

protected:
    bool OnInitDialog() override;

private:
    void Build();
    QString Caption() const;
    // Stores an edited element into the working copy and refreshes its rows; false (with the
    // message shown) when the element is refused.
    bool StoreEditedElement(const CDicomTag& result);
    void MergeIntoSeries();
    // Whether the frames can still be stored once the edited element describes them (the save
    // converts them to the pixel module in the header); in on-demand mode no element that
    // describes the stored frames may change.
    bool StoresItsFrames(const CDicomTag& result) const;
    // Whether the frames can be stored under the changed copy of the working copy: a layout for
    // its pixel module, and the current frame image stored once as a trial.
    bool FramesFollow(const CDicomHeader& changed) const;
    // Rows and Columns from the image size editor; the frames follow them, resampled by the
    // method chosen there, when saved.
    void EditImageSize();
    // The seven pixel module elements from their editor, refused when the frames could not be
    // stored with them.
    void EditPixelModule();
    bool StoresPixelModule(const PixelModuleValues& chosen) const;

    std::unique_ptr<CDicomFile> m_pOwnedWork;
    std::unique_ptr<CDicomFile> m_pOwnedOrig;
    QTabBar* m_pTabs = nullptr;
    QTreeWidget* m_pList = nullptr;
    QCheckBox* m_pHideZero = nullptr;
    QCheckBox* m_pHidePrivate = nullptr;
};
