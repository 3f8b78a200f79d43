/*
 * Lets the user type convolution weights into a grid and turns them into the kernel that the
 * preview and the dialog's opener use. An edit in a cell recomputes the divider from the cells in
 * use, and an edit in the divider field overrides that until the next cell edit.
 * ExchangeFromControls reads the fields into the members and builds the kernel, so it has to run
 * before Filter, which applies the kernel as last built. m_bUpdating is raised while code fills
 * the cells, so that their change signals do not overwrite the divider.
 */
#include "dialogs/CDlgSimpleMask.h"

#include "dialogs/DialogButtons.h"
#include "processing/ImageFilter.h"
#include "ui/DataEntry.h"
#include "ui/DialogTemplate.h"
#include "pixel/MCImage.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

namespace {

// The tops lie 14 to 16 units apart, so they are listed, while the columns use a fixed step of 20.
constexpr int kRowY[CDlgSimpleMask::kSide] = {13, 29, 44, 58, 73, 88, 103};
constexpr int kDividerId = 7044;
constexpr int kOffsetId = 7041;
constexpr int kSizeId = 5018;
constexpr int kResetArrayId = 8054;

// A sign typed alone is a number being typed: neither taken nor refused yet.
bool IsBeingTyped(const QString& text)
{
    return text.trimmed() == QLatin1String("-");
}

// Reads a typed integer into the value; false after the refusal prompt.
bool ReadTyped(QLineEdit* field, int& value)
{
    // The value keeps its previous number here, although the result is true.
    if (IsBeingTyped(field->text()))
        return true;
    return DataEntry::ReadInt(field, value);
}

// Writes the value unless the field already shows it or is being typed.
void WriteTyped(QLineEdit* field, int value)
{
    const QString text = field->text();
    // Text without a readable number gives an empty optional, which equals no int, so such a field
    // is overwritten.
    if (IsBeingTyped(text) || DataEntry::ParseStrictInt(text) == value)
        return;
    field->setText(QString::number(value));
}

} // namespace

CDlgSimpleMask::CDlgSimpleMask(int, CDicomSeries* series, MCDocument* document, QWidget* parent)
    : CDlgFilterPreviewBase(kHelpId, series, document, parent)
{
    MCDialogTemplate layout(*this, 1050, QStringLiteral("Simple Mask"), 235, 175);
    layout.Add<QFrame>(0, 10, 7, 152, 114)->setFrameShape(QFrame::Box);
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            // The index orders cells, weights and control ids alike: row 3, column 3 is the
            // centre, index 24, id 7069.
            const int index = row * kSide + column;
            QLineEdit* cell = layout.Add<QLineEdit>(kFirstCellId + index, 17 + 20 * column, kRowY[row], 18, 13);
            cell->setAlignment(Qt::AlignCenter);
            connect(cell, &QLineEdit::textChanged, this, [this](const QString& text) {
                // A cell emptied on the way to a new number leaves the divider alone.
                if (!text.isEmpty())
                    RecomputeDivider();
            });
            m_Cells[size_t(index)] = cell;
        }
    layout.Add<QFrame>(0, 10, 126, 152, 1)->setFrameShape(QFrame::HLine);
    layout.Add<QLabel>(0, 10, 136, 30, 8, QStringLiteral("Divider:"));
    m_pDivider = layout.Add<QLineEdit>(kDividerId, 42, 134, 30, 13);
    layout.Add<QLabel>(0, 84, 136, 26, 8, QStringLiteral("Offset:"));
    m_pOffset = layout.Add<QLineEdit>(kOffsetId, 112, 134, 30, 13);
    layout.Add<QLabel>(0, 10, 156, 30, 8, QStringLiteral("Size:"));
    m_pSize = layout.Add<QComboBox>(kSizeId, 42, 154, 60, 13);
    // The entry's position is m_nSizeIndex, which from 1 upwards is also the kernel radius.
    m_pSize->addItems({QStringLiteral("2 x 2"), QStringLiteral("3 x 3"), QStringLiteral("5 x 5"), QStringLiteral("7 x 7")});
    connect(m_pDivider, &QLineEdit::textChanged, this, [this] { OnEnChangeDivider(); });
    // activated is emitted for the user's picks only, so setCurrentIndex in OnInitDialog does not
    // clear the weights.
    connect(m_pSize, &QComboBox::activated, this, [this] { OnSelChangeSize(); });

    AddDialogButtons(layout, *this, {{1, "OK", 175, 7}, {2, "Cancel", 175, 24}});
    auto* preview = layout.Add<QPushButton>(8001, 175, 41, 50, 14, QStringLiteral("Preview"));
    connect(preview, &QPushButton::clicked, this, &CDlgFilterPreviewBase::OnBnClickedPreview);
    AddDialogButtons(layout, *this, {{8000, "Help...", 175, 58}}, m_nHelpId);
    auto* reset = layout.Add<QPushButton>(kResetArrayId, 175, 82, 50, 14, QStringLiteral("Reset array"));
    connect(reset, &QPushButton::clicked, this, &CDlgSimpleMask::OnBnClickedResetArray);
}

bool CDlgSimpleMask::OnInitDialog()
{
    setWindowTitle(QStringLiteral("Simple Mask"));
    // Without the flag each cell written would replace the divider member with the sum of the
    // weights, before ShowValues could show it.
    m_bUpdating = true;
    for (int i = 0; i < kCells; ++i)
        m_Cells[size_t(i)]->setText(QString::number(m_nWeights[size_t(i)]));
    m_bUpdating = false;
    ShowValues();
    m_pSize->setCurrentIndex(m_nSizeIndex);
    EnableCells();
    return true;
}

bool CDlgSimpleMask::IsCellInUse(int sizeIndex, int row, int column)
{
    // The 2 x 2 mask has no middle cell: it takes the centre (3, 3) and its neighbours above and
    // to the left.
    if (sizeIndex <= 0)
        return row >= 2 && row <= 3 && column >= 2 && column <= 3;
    const int centre = kSide / 2;
    // Size 2 reaches two cells each way from the centre: rows and columns 1 to 5, 25 cells.
    return std::abs(row - centre) <= sizeIndex && std::abs(column - centre) <= sizeIndex;
}

void CDlgSimpleMask::EnableCells()
{
    QLineEdit* first = nullptr;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            const bool inUse = IsCellInUse(m_nSizeIndex, row, column);
            Cell(row, column)->setEnabled(inUse);
            if (inUse && !first)
                first = Cell(row, column);
        }
    if (first) {
        first->setFocus();
        first->selectAll();
    }
}

void CDlgSimpleMask::OnSelChangeSize()
{
    // Of the values taken here only the offset outlasts the reset below, which overwrites weights
    // and divider.
    ExchangeFromControls();
    m_nSizeIndex = m_pSize->currentIndex();
    EnableCells();
    // BuildKernel reads disabled cells too. A 2 x 2 mask keeps radius 1, so a weight left in row 4
    // from a 3 x 3 mask would still count.
    OnBnClickedResetArray();
}

// Offset and kernel stay as they are; the next exchange builds the kernel from the cleared cells.
void CDlgSimpleMask::OnBnClickedResetArray()
{
    m_nWeights.fill(0);
    m_nDivider = 1;
    m_bUpdating = true;
    for (QLineEdit* cell : m_Cells)
        cell->setText(QStringLiteral("0"));
    m_pDivider->setText(QStringLiteral("1"));
    m_bUpdating = false;
}

// The divider follows the cells in use: the absolute value of their sum, 1 when it is 0.
void CDlgSimpleMask::RecomputeDivider()
{
    if (m_bUpdating)
        return;
    // Weights 1 2 1, 2 4 2, 1 2 1 give 16; eight times -1 around an 8 give 0 and so a divider of
    // 1.
    int sum = 0;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
            if (IsCellInUse(m_nSizeIndex, row, column))
                sum += DataEntry::LeadingIntOrZero(Cell(row, column)->text());
    m_nDivider = sum == 0 ? 1 : std::abs(sum);
    m_pDivider->setText(QString::number(m_nDivider));
}

void CDlgSimpleMask::OnEnChangeDivider()
{
    if (m_bUpdating)
        return;
    const std::optional<int> typed = DataEntry::ParseStrictInt(m_pDivider->text());
    // Half-typed text leaves the last valid divider in force.
    if (!typed)
        return;
    m_nDivider = *typed;
    // A divider of 0 is replaced at once; setText calls this handler again, which stores 1 and
    // ends.
    if (m_nDivider == 0) {
        m_nDivider = 1;
        m_pDivider->setText(QStringLiteral("1"));
    }
}

void CDlgSimpleMask::ShowValues()
{
    WriteTyped(m_pDivider, m_nDivider);
    WriteTyped(m_pOffset, m_nOffset);
}

bool CDlgSimpleMask::ExchangeFromControls()
{
    bool taken = true;
    // Stops at the first refusal, so the user gets one prompt; the cells before it have already
    // been stored.
    for (int i = 0; i < kCells && taken; ++i)
        taken = ReadTyped(m_Cells[size_t(i)], m_nWeights[size_t(i)]);
    taken = taken && ReadTyped(m_pDivider, m_nDivider) && ReadTyped(m_pOffset, m_nOffset);
    m_nSizeIndex = m_pSize->currentIndex();
    BuildKernel();
    return taken;
}

// The weights come from the cell texts themselves (a leading number, 0 when none), so a value
// being typed counts with what it shows so far; a 2 x 2 mask is a 3 x 3 kernel whose other
// cells are 0.
void CDlgSimpleMask::BuildKernel()
{
    m_KernelCells.fill(0);
    // CellIndex takes the column offset first, each from -3 to 3: row 2, column 4 becomes (1, -1).
    const int centre = kSide / 2;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column)
            m_KernelCells[size_t(ConvolutionKernel::CellIndex(column - centre, row - centre))] =
                DataEntry::LeadingIntOrZero(Cell(row, column)->text());
    // The kernel points at these copies, so later typing changes its divisor and offset only at
    // the next build.
    m_nKernelDivisor = m_nDivider;
    m_nKernelOffset = m_nOffset;
    m_Kernel = ConvolutionKernel{};
    m_Kernel.m_nRadius = std::max(m_nSizeIndex, 1);
    m_Kernel.m_nCount = 1;
    m_Kernel.m_nCombine = ConvolutionKernel::kSequence;
    m_Kernel.m_pCells = m_KernelCells.data();
    m_Kernel.m_pDivisors = &m_nKernelDivisor;
    m_Kernel.m_pOffsets = &m_nKernelOffset;
}

std::unique_ptr<MCImage> CDlgSimpleMask::Filter(const ImageFilter& context) const
{
    return context.ApplyKernels(m_Kernel);
}
