/*
 * Edits mouse settings in which one group of controls serves three tool sets in turn. The members
 * m_nMiddleTool, m_nRightTool and m_nMiddleScroll mirror the controls, while the arrays hold one
 * slot per set. A user's change goes from the controls through ReadControls into the members and
 * on into the slot of the shown set; choosing another set loads its slot back through
 * FillControls. m_bFilling marks changes made by code, so that the handlers of the combo boxes and
 * the slider ignore them.
 */
#include "dialogs/MCDlgMouseOptions.h"

#include "dialogs/DialogButtons.h"
#include "ui/DialogTemplate.h"
#include "ui/MCEditDisabled.h"
#include "ui/MCPrompter.h"
#include "ui/MCSpinButton.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>

namespace {

const char* const kButtonTools[] = {"Pan Hand", "Level-Window", "Zoom In/Out", "Zoom Window", "Dynamic Zoom"};
const char* const kWheelActions[] = {"Scroll image up and down", "Zoom image in/out ", "Scroll between frames"};

QButtonGroup* AddWheelGroup(MCDialogTemplate& layout, QDialog& dialog, int firstId, int x, int y)
{
    auto* group = new QButtonGroup(&dialog);
    for (int i = 0; i < 3; ++i) {
        // The ids step by two because the two groups interleave: 33168 gives 33168, 33170 and
        // 33172, and 33169 gives 33169, 33171 and 33173. The id within the group is the plain
        // index i, which is what checkedId() returns to ReadControls.
        auto* radio = layout.Add<QRadioButton>(firstId + 2 * i, x, y + 12 * i, 120, 10, QString::fromLatin1(kWheelActions[i]));
        group->addButton(radio, i);
    }
    return group;
}

}  // namespace

MCDlgMouseOptions::MCDlgMouseOptions(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 34456, QStringLiteral("Mouse Options"), 286, 236);
    layout.Add<QLabel>(0, 7, 9, 80, 8, QStringLiteral("Left button tool:"));
    m_pToolSet = layout.Add<QComboBox>(33070, 90, 7, 110, 13);
    for (const char* set : {"Pan Hand", "Level-Window", "Zoom Tool"})
        m_pToolSet->addItem(QString::fromLatin1(set));
    layout.Add<QGroupBox>(0, 7, 24, 272, 104, QStringLiteral("While the left button tool is chosen above"));
    layout.Add<QLabel>(0, 14, 38, 72, 8, QStringLiteral("Middle button:"));
    m_pMiddleTool = layout.Add<QComboBox>(33071, 90, 36, 110, 13);
    layout.Add<QLabel>(0, 14, 54, 72, 8, QStringLiteral("Right button:"));
    m_pRightTool = layout.Add<QComboBox>(33072, 90, 52, 110, 13);
    for (QComboBox* box : {m_pMiddleTool, m_pRightTool})
        for (const char* tool : kButtonTools)
            box->addItem(QString::fromLatin1(tool));
    layout.Add<QLabel>(0, 14, 72, 72, 8, QStringLiteral("Mouse wheel:"));
    m_pMiddleScroll = AddWheelGroup(layout, *this, 33168, 90, 70);
    layout.Add<QGroupBox>(0, 7, 132, 272, 50, QStringLiteral("Mouse wheel for the other tools"));
    m_pOtherScroll = AddWheelGroup(layout, *this, 33169, 14, 144);
    layout.Add<QLabel>(0, 7, 192, 80, 8, QStringLiteral("Mouse sensitivity:"));
    m_pSensitivity = layout.Add<QSlider>(33604, 90, 190, 120, 14, Qt::Horizontal);
    m_pSensitivity->setRange(1, 100);
    m_pSensitivityText = layout.Add<MCEditDisabled>(32770, 214, 190, 28, 14);
    m_pSpin = layout.Add<MCSpinButton>(33278, 242, 190, 10, 14);
    AddDialogButtons(layout, *this, {{1, "OK", 118, 214}, {2, "Cancel", 172, 214}, {33301, "Help...", 229, 214}}, kHelpId);

    // Connected only after the boxes are filled: the first addItem changes the current index and
    // would otherwise run these handlers during construction.
    connect(m_pToolSet, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bFilling)
            OnSelChangeToolSet();
    });
    connect(m_pMiddleTool, &QComboBox::currentIndexChanged, this, [this] {
        if (m_bFilling)
            return;
        ReadControls();
        m_nMiddleTools[size_t(m_nToolSet)] = m_nMiddleTool;
    });
    connect(m_pRightTool, &QComboBox::currentIndexChanged, this, [this] {
        if (m_bFilling)
            return;
        ReadControls();
        m_nRightTools[size_t(m_nToolSet)] = m_nRightTool;
    });
    // idClicked comes from clicks and not from setChecked, so this handler needs no test of
    // m_bFilling.
    connect(m_pMiddleScroll, &QButtonGroup::idClicked, this, [this] {
        ReadControls();
        m_nMiddleScrolls[size_t(m_nToolSet)] = m_nMiddleScroll;
    });
    connect(m_pOtherScroll, &QButtonGroup::idClicked, this, [this] { ReadControls(); });
    connect(m_pSensitivity, &QSlider::valueChanged, this, [this](int value) {
        if (!m_bFilling)
            SetSensitivity(value);
    });
    connect(m_pSpin, &MCSpinButton::DeltaPos, this, [this](int delta) {
        SetSensitivity(MCSpinButton::Apply(m_nSensitivity, delta, 1, 100));
    });
}

int MCDlgMouseOptions::DoModal()
{
    OnInitDialog();
    return RunModalDialog(*this);
}

// The single members preset by the opener win over the slot of the chosen set: OnSelChangeToolSet
// first writes them into that slot, then reads the same slot back. The slots of the other two sets
// stay as given.
void MCDlgMouseOptions::OnInitDialog()
{
    m_nToolSet = std::clamp(m_nToolSet, 0, 2);
    FillControls();
    OnSelChangeToolSet();
    m_bFilling = true;
    // FillControls writes the sensitivity text but does not move the slider, so that is done here,
    // with the flag keeping valueChanged from calling SetSensitivity.
    m_pSensitivity->setValue(m_nSensitivity);
    m_bFilling = false;
}

void MCDlgMouseOptions::ReadControls()
{
    // currentIndex() is -1 when nothing is chosen; the lower bound of 0 keeps the result usable as
    // an array index.
    m_nToolSet = std::max(0, m_pToolSet->currentIndex());
    m_nMiddleTool = m_pMiddleTool->currentIndex();
    m_nRightTool = m_pRightTool->currentIndex();
    m_nMiddleScroll = m_pMiddleScroll->checkedId();
    m_nOtherScroll = m_pOtherScroll->checkedId();
}

void MCDlgMouseOptions::FillControls()
{
    m_bFilling = true;
    m_pToolSet->setCurrentIndex(m_nToolSet);
    m_pMiddleTool->setCurrentIndex(m_nMiddleTool);
    m_pRightTool->setCurrentIndex(m_nRightTool);
    // A value without a button, such as 3, leaves the group as it was.
    for (auto [group, value] : {std::pair{m_pMiddleScroll, m_nMiddleScroll}, std::pair{m_pOtherScroll, m_nOtherScroll}})
        if (QAbstractButton* button = group->button(value))
            button->setChecked(true);
    m_pSensitivityText->setText(QString::number(m_nSensitivity));
    m_bFilling = false;
}

// On entry m_nToolSet still names the old set, because the box is not read until ReadControls
// below. Going from set 0 to set 2 stores the members in slot 0, takes 2 as the new set and loads
// slot 2. Saving after ReadControls would put the old set's choices into slot 2.
void MCDlgMouseOptions::OnSelChangeToolSet()
{
    // The set shown so far keeps what its controls show; then the new set is shown.
    const size_t shown = size_t(std::clamp(m_nToolSet, 0, 2));
    m_nMiddleTools[shown] = m_nMiddleTool;
    m_nRightTools[shown] = m_nRightTool;
    m_nMiddleScrolls[shown] = m_nMiddleScroll;
    ReadControls();
    const size_t chosen = size_t(m_nToolSet);
    m_nMiddleTool = m_nMiddleTools[chosen];
    m_nRightTool = m_nRightTools[chosen];
    m_nMiddleScroll = m_nMiddleScrolls[chosen];
    FillControls();
}

void MCDlgMouseOptions::SetSensitivity(int value)
{
    // Brings the members up to date first, since the FillControls at the end writes them all back
    // to the controls.
    ReadControls();
    m_nSensitivity = std::clamp(value, 1, 100);
    m_bFilling = true;
    m_pSensitivity->setValue(m_nSensitivity);
    m_bFilling = false;
    FillControls();
}

// Stores the shown set's choices in its slot before closing. The members and slots already change
// while the dialog is open, so after Cancel they may differ from what the opener preset.
void MCDlgMouseOptions::accept()
{
    ReadControls();
    const size_t set = size_t(m_nToolSet);
    m_nMiddleTools[set] = m_nMiddleTool;
    m_nRightTools[set] = m_nRightTool;
    m_nMiddleScrolls[set] = m_nMiddleScroll;
    QDialog::accept();
}
