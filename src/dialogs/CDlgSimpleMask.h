#pragma once
// Simple Mask: a convolution mask of up to 7 x 7 integer weights typed into a grid, with a
// divider and an offset, previewed on the current frame and handed to the opener as a kernel
// set after OK. The cell in grid row r and column c weighs the pixel r - 4 rows down and c - 4
// columns to the right (rows and columns counted from 1), so the mask acts as it reads.
#include "dialogs/CDlgFilterParameters.h"
#include "processing/ConvolutionKernel.h"

#include <array>

class QComboBox;
class QLineEdit;

class CDlgSimpleMask : public CDlgFilterPreviewBase {
    Q_OBJECT
public:
    static constexpr int kHelpId = 0x10000 + 33272;
    static constexpr int kSide = ConvolutionKernel::kGridSide;
    static constexpr int kCells = ConvolutionKernel::kCellsPerKernel;
    static constexpr int kFirstCellId = 7045;

    // The help id given is ignored: the dialog has its own.
    CDlgSimpleMask(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent = nullptr);

    std::array<int, kCells> m_nWeights{};  // row by row, as the grid shows them
    int m_nSizeIndex = 1;                  // 0: 2 x 2, 1: 3 x 3, 2: 5 x 5, 3: 7 x 7
    int m_nDivider = 1;
    int m_nOffset = 0;
    // Built from the cells at every Preview and OK; its arrays live as long as the dialog.
    ConvolutionKernel m_Kernel;

    QLineEdit* Cell(int row, int column) const { return m_Cells[size_t(row * kSide + column)]; }

    void OnSelChangeSize();
    void OnBnClickedResetArray();
    // Whether a cell (0-based row and column) is in use at the size.
    static bool IsCellInUse(int sizeIndex, int row, int column);

protected:
    bool OnInitDialog() override;
    // Takes the cells, divider and offset (a lone "-" while typing is left for later; anything
    // else that is not an integer is refused), then builds the kernel from the cell texts.
    bool ExchangeFromControls() override;
    std::unique_ptr<MCImage> Filter(const ImageFilter& context) const override;

private:
    void EnableCells();
    void RecomputeDivider();
    void OnEnChangeDivider();
    void BuildKernel();
    void ShowValues();

    std::array<QLineEdit*, kCells> m_Cells{};
    QLineEdit* m_pDivider = nullptr;
    QLineEdit* m_pOffset = nullptr;
    QComboBox* m_pSize = nullptr;
    bool m_bUpdating = false;
    std::array<int, kCells> m_KernelCells{};
    int m_nKernelDivisor = 1;
    int m_nKernelOffset = 0;
};
