/*
 * Lets the user set a new size through four linked numbers, width and height each in pixels and in
 * percent. An edit goes to Changed, which hands it to the CImageSizeRules object, and ShowNumbers
 * then writes all four numbers back from there. That object holds the current numbers from
 * OnInitDialog on, and accept copies its size to the members. The opener therefore sets the size,
 * the resample index and the bytes per pixel before the dialog runs.
 */
#include "tags/MCDlgTagImageSize.h"

#include "ui/AppServices.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

MCDlgTagImageSize::MCDlgTagImageSize(int helpId, QWidget* parent) : MCInitDialog(parent), m_nHelpId(helpId)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Image Size"), 189, 162);
    m_pCurrentGroup = layout.Add<QGroupBox>(kCurrentGroupId, 7, 7, 175, 36, QStringLiteral("Current Size:"));
    m_pCurrentWidth = layout.Add<QLabel>(kCurrentWidthId, 15, 18, 80, 8, QStringLiteral("Width :"));
    m_pCurrentHeight = layout.Add<QLabel>(kCurrentHeightId, 15, 29, 80, 8, QStringLiteral("Height :"));
    m_pNewGroup = layout.Add<QGroupBox>(kNewGroupId, 7, 47, 175, 52, QStringLiteral("New Size:"));
    const struct {
        int id, x, y;
        const char* label;
        int labelX;
    } edits[] = {
        {kWidthId, 45, 58, "Width :", 15},  {kWidthPercentId, 118, 58, "%", 165},
        {kHeightId, 45, 78, "Height :", 15}, {kHeightPercentId, 118, 78, "%", 165},
    };
    for (const auto& e : edits) {
        layout.Add<QLabel>(0, e.labelX, e.y + 3, e.labelX == 165 ? 10 : 30, 8, QString::fromLatin1(e.label));
        auto* spin = layout.Add<QSpinBox>(e.id, e.x, e.y, 45, 14);
        // A spin box stops at 99 by default. 65535 is the largest value Rows and Columns can hold,
        // being 16-bit numbers.
        spin->setRange(0, 65535);
        const int id = e.id;
        connect(spin, &QSpinBox::valueChanged, this, [this, id](int value) { Changed(id, value); });
    }
    layout.Add<QLabel>(0, 15, 107, 40, 8, QStringLiteral("Resample :"));
    m_pResample = layout.Add<QComboBox>(kResampleId, 60, 105, 122, 14);
    m_pResample->addItems({QStringLiteral("Nearest Neighbour"), QStringLiteral("Bilinear Interpolation"),
                           QStringLiteral("Bicubic Interpolation")});
    m_pConstrain = layout.Add<QCheckBox>(kConstrainId, 15, 124, 120, 10, QStringLiteral("Constrain Proportions"));
    m_pConstrain->setChecked(true);
    auto* ok = layout.Add<QPushButton>(IDOK, 15, 141, 50, 14, QStringLiteral("OK"));
    auto* cancel = layout.Add<QPushButton>(IDCANCEL, 70, 141, 50, 14, QStringLiteral("Cancel"));
    auto* help = layout.Add<QPushButton>(kHelpId, 132, 141, 50, 14, QStringLiteral("Help..."));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { AppServices().HtmlHelp(m_nHelpId); });
    // The tick set above is not reported here, since the connection comes later; OnInitDialog
    // reads it from the box. A toggle leaves the shown numbers alone and matters from the next
    // edit on.
    connect(m_pConstrain, &QCheckBox::toggled, this, [this](bool on) {
        if (m_pRules)
            m_pRules->m_bConstrain = on;
    });
}

MCDlgTagImageSize::~MCDlgTagImageSize() = default;

QSpinBox* MCDlgTagImageSize::Edit(int id) const
{
    return findChild<QSpinBox*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

bool MCDlgTagImageSize::OnInitDialog()
{
    // Made here and not in the constructor, because the opener sets the width and height in
    // between.
    m_pRules = std::make_unique<CImageSizeRules>(m_nWidth, m_nHeight, m_pConstrain->isChecked());
    // The index follows the order of the entries added in the constructor: 0 is nearest neighbour,
    // 1 bilinear, 2 bicubic.
    m_pResample->setCurrentIndex(m_nResample);
    m_pCurrentWidth->setText(QStringLiteral("Width : %1").arg(m_nWidth));
    m_pCurrentHeight->setText(QStringLiteral("Height : %1").arg(m_nHeight));
    m_pCurrentGroup->setTitle(ImageSizeFigure(QStringLiteral("Current Size:"), m_nWidth, m_nHeight, m_dBytesPerPixel));
    ShowNumbers();
    return true;
}

void MCDlgTagImageSize::Changed(int id, int value)
{
    // Before OnInitDialog there are no rules to apply, so a change of a spin box is ignored.
    if (!m_pRules)
        return;
    // The spin boxes start at 0, so the cast never meets a negative number.
    const auto number = unsigned(value);
    switch (id) {
    case kWidthId:
        m_pRules->SetWidth(number);
        break;
    case kHeightId:
        m_pRules->SetHeight(number);
        break;
    case kWidthPercentId:
        m_pRules->SetWidthPercent(number);
        break;
    // Four ids are connected to this method, so what is left here is kHeightPercentId.
    default:
        m_pRules->SetHeightPercent(number);
        break;
    }
    ShowNumbers();
}

void MCDlgTagImageSize::ShowNumbers()
{
    // The other numbers follow the one changed; writing them back does not start another round.
    const struct {
        int id;
        unsigned value;
    } numbers[] = {{kWidthId, m_pRules->m_nWidth}, {kHeightId, m_pRules->m_nHeight},
                   {kWidthPercentId, m_pRules->m_nWidthPercent}, {kHeightPercentId, m_pRules->m_nHeightPercent}};
    for (const auto& n : numbers) {
        QSpinBox* spin = Edit(n.id);
        // Percentages are whole numbers, so an echo could undo the user's entry: 300 of 512 pixels
        // is about 58.6 percent, but 58 percent of 512 is about 297 and 59 percent about 302. The
        // blocker lasts for one pass of the loop.
        const QSignalBlocker quiet(spin);
        spin->setValue(int(n.value));
    }
    m_pNewGroup->setTitle(ImageSizeFigure(QStringLiteral("New Size:"), m_pRules->m_nWidth, m_pRules->m_nHeight, m_dBytesPerPixel));
}

void MCDlgTagImageSize::accept()
{
    // The members keep the opening size on this path, and a new resample choice alone does not
    // count as a change.
    if (!m_pRules || !m_pRules->Changed()) {
        reject();
        return;
    }
    m_nWidth = m_pRules->m_nWidth;
    m_nHeight = m_pRules->m_nHeight;
    m_nResample = m_pResample->currentIndex();
    MCInitDialog::accept();
}
