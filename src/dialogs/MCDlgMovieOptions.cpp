/*
 * Edits one movie speed as two linked values, of which only the one picked by the timing mode can
 * be typed in. Each keystroke is parsed into its member, Reciprocal derives the other value, and
 * FillControls shows both without touching the edit being typed in. m_bFilling is set while code
 * writes the edits, so that their textChanged handlers do not answer each other. On OK the edits
 * are read once more, and a value that fails to read keeps the dialog open.
 */
#include "dialogs/MCDlgMovieOptions.h"

#include "dialogs/DialogButtons.h"
#include "ui/DataEntry.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Two decimals, as the edits show the values: printed with "%.2f" and read back.
double TwoDecimals(double value)
{
    return DataEntry::ParseStrictDouble(QString::asprintf("%.2f", value)).value_or(0);
}

}  // namespace

MCDlgMovieOptions::MCDlgMovieOptions(QWidget* parent) : QDialog(parent)
{
    MCDialogTemplate layout(*this, 34438, QStringLiteral("Movie Options"), 206, 110);
    layout.Add<QLabel>(0, 7, 9, 60, 8, QStringLiteral("Timing mode:"));
    m_pMode = layout.Add<QComboBox>(33065, 80, 7, 118, 13);
    layout.Add<QLabel>(0, 7, 29, 70, 8, QStringLiteral("Frame time (ms):"));
    m_pFrameTime = layout.Add<QLineEdit>(32726, 80, 27, 60, 14);
    layout.Add<QLabel>(0, 7, 47, 70, 8, QStringLiteral("Frames per second:"));
    m_pFramesPerSecond = layout.Add<QLineEdit>(32727, 80, 45, 60, 14);
    m_pOriginal = layout.Add<QPushButton>(33318, 146, 27, 52, 14, QStringLiteral("Original Value"));
    m_pUpdateHeader = layout.Add<QCheckBox>(33204, 7, 66, 100, 10, QStringLiteral("Update Header"));
    m_pUpdateHeader->hide();
    AddDialogButtons(layout, *this, {{1, "OK", 40, 88}, {2, "Cancel", 94, 88}, {33301, "Help...", 148, 88}}, kHelpId);
    connect(m_pOriginal, &QPushButton::clicked, this, [this] {
        m_dFrameTime = m_dDefaultFrameTime;
        m_dFramesPerSecond = m_dFrameTime > 0 ? 1000.0 / m_dFrameTime : 0;
        FillControls();
        // Disabled directly, not through UpdateOriginalValue: FillControls has just rounded
        // m_dFrameTime, so a default of 33.3333 would be compared with 33.33 and the button
        // enabled again.
        m_pOriginal->setEnabled(false);
    });
    connect(m_pMode, &QComboBox::currentIndexChanged, this, &MCDlgMovieOptions::OnTimingMode);
    connect(m_pFrameTime, &QLineEdit::textChanged, this, [this](const QString& text) {
        // An edit emptied on the way to a new number leaves both values alone. Text that does not
        // parse keeps the last frame time.
        if (m_bFilling || text.isEmpty())
            return;
        m_dFrameTime = DataEntry::ParseStrictDouble(text).value_or(m_dFrameTime);
        m_dFramesPerSecond = Reciprocal(m_dFrameTime);
        FillControls(m_pFrameTime);
        UpdateOriginalValue();
    });
    connect(m_pFramesPerSecond, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_bFilling || text.isEmpty())
            return;
        m_dFramesPerSecond = DataEntry::ParseStrictDouble(text).value_or(m_dFramesPerSecond);
        m_dFrameTime = Reciprocal(m_dFramesPerSecond);
        FillControls(m_pFramesPerSecond);
        UpdateOriginalValue();
    });
}

double MCDlgMovieOptions::Reciprocal(double value)
{
    // Written as a negated test so that NaN gives 0 as well.
    if (!(value > 0))
        return 0;
    // Rounds half up to hundredths: for 66.7, 1000 / 66.7 is about 14.9925, times 100 is 1499.25,
    // and adding 0.5 and flooring gives 1499, so 14.99.
    return std::floor(1000.0 / value * 100.0 + 0.5) / 100.0;
}

int MCDlgMovieOptions::DoModal()
{
    OnInitDialog();
    return RunModalDialog(*this);
}

void MCDlgMovieOptions::OnInitDialog()
{
    m_pMode->addItem(QStringLiteral("Frame time"));
    m_pMode->addItem(QStringLiteral("Frames per second(fps)"));
    if (m_dFrameTime > 0)
        m_dFramesPerSecond = 1000.0 / m_dFrameTime;
    // Must run before FillControls rounds m_dFrameTime; otherwise an untouched time of 33.3333
    // would count as different from the same default.
    UpdateOriginalValue();
    FillControls();
    m_pMode->setCurrentIndex(0);
    // The first addItem has already made index 0 current, so setCurrentIndex(0) may emit nothing;
    // the direct call makes sure the edits match the mode.
    OnTimingMode(0);
}

void MCDlgMovieOptions::UpdateOriginalValue()
{
    m_pOriginal->setEnabled(m_dDefaultFrameTime != 0 && m_dDefaultFrameTime != m_dFrameTime);
}

void MCDlgMovieOptions::OnTimingMode(int selection)
{
    m_pFramesPerSecond->setEnabled(selection == 1);
    m_pFrameTime->setEnabled(selection == 0);
    QLineEdit* enabled = selection == 1 ? m_pFramesPerSecond : m_pFrameTime;
    enabled->setFocus(Qt::OtherFocusReason);
    enabled->selectAll();
}

void MCDlgMovieOptions::FillControls(const QLineEdit* typing)
{
    // Both values are shown rounded to two decimals, in their shortest form (25, 14.99). The
    // edit being typed in keeps its text, so "66." can become "66.7".
    m_dFrameTime = TwoDecimals(m_dFrameTime);
    m_dFramesPerSecond = TwoDecimals(m_dFramesPerSecond);
    // setText emits textChanged. Without the flag, typing 66 would show 15.15 fps, whose handler
    // would then turn the time into 66.01.
    m_bFilling = true;
    for (auto [edit, value] : {std::pair{m_pFrameTime, m_dFrameTime}, std::pair{m_pFramesPerSecond, m_dFramesPerSecond}}) {
        const QString text = DataEntry::FormatDouble(value);
        if (edit != typing && edit->text() != text)
            edit->setText(text);
    }
    // The check box is hidden, so it only carries the opener's m_bUpdateHeader through to
    // ReadControls, which hands it back as 0 or 1.
    m_pUpdateHeader->setChecked(m_bUpdateHeader != 0);
    m_bFilling = false;
}

bool MCDlgMovieOptions::ReadControls()
{
    if (!DataEntry::ReadDouble(m_pFrameTime, m_dFrameTime) || !DataEntry::ReadDouble(m_pFramesPerSecond, m_dFramesPerSecond))
        return false;
    m_bUpdateHeader = m_pUpdateHeader->isChecked() ? 1 : 0;
    return true;
}

void MCDlgMovieOptions::accept()
{
    if (ReadControls())
        QDialog::accept();
}
