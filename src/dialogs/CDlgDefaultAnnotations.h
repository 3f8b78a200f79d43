#pragma once
// Default Annotations: the thirteen detail lines the image views write into the corners, per
// modality. The list is the working copy of the modality shown (cells edited in place, tags
// chosen from the dictionary, rows moved, cleared); OK saves it into that modality's section,
// a modality change asks first when the list differs from what was read, Cancel saves nothing.
// Sections without a usable slot show the built-in lines.
#include "render/CornerTexts.h"
#include "ui/MCInPlaceEditList.h"

#include <QDialog>
#include <QStringList>

class MCAppServices;
class MCListDetails;
class QComboBox;
class QPushButton;

class CDlgDefaultAnnotations : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1032;
    static constexpr int kHelpId = 0x10000 + 33042;
    enum Control {
        kListId = 4000, kModalityId = 5014, kTagListId = 8045, kClearId = 8036, kHelpButtonId = 8000,
    };
    // The modality codes of the combo box, in its order.
    static const QStringList& Modalities();

    // The slots are read from and written to the profile's "<modality>Details" sections.
    explicit CDlgDefaultAnnotations(MCAppServices& profile, QWidget* parent = nullptr);

    int DoModal();

    // The slots of a section as stored; written back, all thirteen keys.
    void LoadModalityAnnotations(const QString& section);
    void SaveModalityAnnotations(const QString& section);
    // The stored slots, or the built-in ones when none is set.
    void LoadOrDefaultModalityAnnotations(const QString& section);
    // The list from m_Slots; the list into m_Slots and into the section.
    void FillSlotList();
    void SaveSlotList(const QString& section);
    // Whether the list says something else than the slots as last read or saved (a typed
    // value, a picked tag, a moved or cleared row; not a double click alone).
    bool IsChanged() const;

    void OnSelectionChanged();
    void OnDblClkSlotList();
    void OnBnClickedTagList();
    void OnBnClickedClear();
    void MoveSlot(MCInPlaceEditList::RowMove move);
    void OnSelChangeModality(int index);
    // "(gggg, eeee), VR, name" of the tag in the row's cells; empty when they state none.
    QString SlotToolTip(int row) const;

    CornerTextSlots m_Slots;
    int m_nModality = 0;

    MCListDetails* SlotList() const { return m_pList; }
    QComboBox* ModalityCombo() const { return m_pModality; }
    QPushButton* Button(int id) const;

    // OK: a running edit commits, then the modality shown is saved, changed or not.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QString Section(int modality);
    CornerTextSlots SlotsInList() const;

    MCAppServices& m_Profile;
    MCListDetails* m_pList = nullptr;
    QComboBox* m_pModality = nullptr;
};
