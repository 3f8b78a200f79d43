/*
 * Shows the number values of two elements in a three-column table, one row per value. The
 * constructor lays out the controls, decides whether the pair can be shown and, if so, fills the
 * table; exec later only looks at the flag set there. The held bytes of each side go through
 * ValueTexts, which cuts them into fixed-size pieces by VR and turns each piece into text. One
 * colour per side is worked out for the whole element, so the colours tell that the elements
 * differ but not in which row.
 */
#include "inspect/MCDlgCompareNumbers.h"

#include "ui/DialogTemplate.h"
#include "dicom/DicomTag.h"
#include "dicom/TagListComparison.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>

namespace {

// The size of one value of a number VR; 0 for any other VR.
int ValueSize(const QString& vr)
{
    // The 0 for other VRs also serves as the test for "holds no numbers": the constructor ends the
    // dialog on it, and ValueTexts leaves before its loop, which would never advance with a step
    // of 0.
    if (vr == QLatin1String("US") || vr == QLatin1String("SS"))
        return 2;
    if (vr == QLatin1String("UL") || vr == QLatin1String("SL") || vr == QLatin1String("FL"))
        return 4;
    if (vr == QLatin1String("FD"))
        return 8;
    return 0;
}

// Copies the bytes instead of casting the pointer, since a value may start at an address that is
// not aligned for its type. The bytes are taken in the machine's own order, and the caller must
// make sure that enough of them are there.
template <typename T>
T Read(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Expects one of the six number VRs. Anything that reaches the last line is read as an 8-byte
// double, so ValueSize must have accepted the VR first.
QString ValueText(const QString& vr, const uint8_t* bytes)
{
    if (vr == QLatin1String("US"))
        return QString::number(Read<uint16_t>(bytes));
    if (vr == QLatin1String("SS"))
        return QString::number(Read<int16_t>(bytes));
    if (vr == QLatin1String("UL"))
        return QString::number(Read<uint32_t>(bytes));
    if (vr == QLatin1String("SL"))
        return QString::number(Read<int32_t>(bytes));
    // "%f" gives six decimals: 0.5 becomes "0.500000", and 0.0000001 becomes "0.000000".
    if (vr == QLatin1String("FL"))
        return QString::asprintf("%f", double(Read<float>(bytes)));
    return QString::asprintf("%f", Read<double>(bytes));
}

} // namespace

QStringList MCDlgCompareNumbers::ValueTexts(const CDicomTag& element)
{
    const QString vr = element.GetTagVR();
    const int size = ValueSize(vr);
    QStringList texts;
    if (size == 0)
        return texts;
    // Counted over the held bytes: a recorded length without bytes behind it shows nothing.
    const uint32_t held = element.m_Data.GetHeldLength();
    // Takes whole values only. With 7 held bytes of US the offsets 0, 2 and 4 fit, offset 6 would
    // need 8 bytes, so three texts come out and the odd last byte is ignored.
    for (uint32_t offset = 0; offset + uint32_t(size) <= held; offset += uint32_t(size))
        texts << ValueText(vr, element.m_Data.m_pValue + offset);
    return texts;
}

// The controls are created before the checks, so the table and the Close button exist even in a
// dialog that ends at once.
MCDlgCompareNumbers::MCDlgCompareNumbers(const CDicomTag* left, const CDicomTag* right, QWidget* parent)
    : QDialog(parent), m_pLeftTag(left), m_pRightTag(right)
{
    MCDialogTemplate layout(*this, kTemplateId, QStringLiteral("Compare Values"), 178, 188);
    m_pClose = layout.Add<QPushButton>(kCloseId, 64, 167, 50, 14, QStringLiteral("Close"));
    m_pClose->setDefault(true);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    m_pValues = layout.Add<QTableWidget>(kValueListId, 7, 7, 164, 154);

    // Ends at once for no element, for two elements of different VRs, and for a VR that holds no
    // numbers; the caption is the name of the left element, else of the right one.
    const CDicomTag* named = nullptr;
    // The test for two nulls comes first, and the later ones look only at pointers they have
    // checked. A US element against nothing passes; US against SS ends the dialog, although both
    // hold 2-byte numbers.
    if (!left && !right)
        m_bEndedAtInit = true;
    else if (left && right && left->GetTagVR() != right->GetTagVR())
        m_bEndedAtInit = true;
    else if ((left && ValueSize(left->GetTagVR()) == 0) || (right && ValueSize(right->GetTagVR()) == 0))
        m_bEndedAtInit = true;
    else
        named = left ? left : right;
    // The pointer stays null when the dialog has ended, so the caption then remains "Compare
    // Values", as it does for an element without a name.
    if (named && !named->GetName().isEmpty())
        setWindowTitle(named->GetName());
    if (m_bEndedAtInit)
        return;

    m_pValues->setColumnCount(3);
    m_pValues->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Left"), QStringLiteral("Right")});
    m_pValues->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pValues->horizontalHeader()->setSectionsClickable(false);
    m_pValues->verticalHeader()->hide();
    m_pValues->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pValues->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pValues->setColumnWidth(0, 30);
    m_pValues->setColumnWidth(1, 80);
    m_pValues->setColumnWidth(2, 80);
    connect(m_pValues, &QTableWidget::cellClicked, this, &MCDlgCompareNumbers::ClearRowStates);
    connect(m_pValues, &QTableWidget::cellDoubleClicked, this, &MCDlgCompareNumbers::ClearRowStates);
    FillValueList();
}

// The -1 cannot be mistaken for a result of a dialog that ran and was closed, which is 0 for
// rejected or 1 for accepted.
int MCDlgCompareNumbers::exec()
{
    return m_bEndedAtInit ? -1 : QDialog::exec();
}

// Needs at least one element, because the VR is read from the left one or, without it, from the
// right one. The constructor calls this only after its checks have made sure of that.
void MCDlgCompareNumbers::FillValueList()
{
    m_pValues->setRowCount(0);
    const QString vr = (m_pLeftTag ? m_pLeftTag : m_pRightTag)->GetTagVR();
    const QStringList left = m_pLeftTag ? ValueTexts(*m_pLeftTag) : QStringList();
    const QStringList right = m_pRightTag ? ValueTexts(*m_pRightTag) : QStringList();
    ComparisonColour colour = ComparisonColour::Neither;
    if (m_pLeftTag && m_pRightTag)
        colour = CDicomTag::IsEqual(m_pLeftTag, m_pRightTag) ? ComparisonColour::Equal : ComparisonColour::Changed;
    else if (m_pLeftTag)
        colour = ComparisonColour::LeftOnly;
    else if (m_pRightTag)
        colour = ComparisonColour::RightOnly;
    // The floating-point rows count from 0, the integer rows from 1.
    const int firstNumber = (vr == QLatin1String("FL") || vr == QLatin1String("FD")) ? 0 : 1;
    // The longer side sets the row count. With 3 values on the left and 5 on the right there are 5
    // rows, and the last two left cells are empty but still coloured.
    const qsizetype rows = std::max(left.size(), right.size());
    m_pValues->setRowCount(int(rows));
    const QColor white(Qt::white);
    const QColor leftColour(QRgb(ComparisonCellColour(colour, ComparisonSide::Left)));
    const QColor rightColour(QRgb(ComparisonCellColour(colour, ComparisonSide::Right)));
    for (int row = 0; row < int(rows); ++row) {
        // The table takes ownership of each item in setItem. The text colour is set along with the
        // background because the backgrounds are fixed and do not follow the palette.
        auto cell = [&](int column, const QString& text, const QColor& background) {
            auto* item = new QTableWidgetItem(text);
            item->setBackground(background);
            item->setForeground(Qt::black);
            m_pValues->setItem(row, column, item);
        };
        // The first row reads 1 for US and 0 for FD.
        cell(0, QString::number(row + firstNumber), white);
        cell(1, row < left.size() ? left[row] : QString(), leftColour);
        cell(2, row < right.size() ? right[row] : QString(), rightColour);
    }
}

// Undoes the selection a click has just made. The current cell is reset as well, since clearing
// the selection alone would leave it in place, and the focus returns to Close.
void MCDlgCompareNumbers::ClearRowStates()
{
    m_pValues->clearSelection();
    m_pValues->setCurrentCell(-1, -1);
    m_pClose->setFocus();
}
