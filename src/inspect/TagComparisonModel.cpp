/*
 * Serves two-sided tag rows to a Qt view, with the texts formatted once when the rows arrive so
 * that painting just looks them up. SetRows gives m_Texts one entry for each entry of m_Rows, and
 * data reads both at the same index, so they must keep equal lengths. The exchange happens inside
 * a model reset, which tells attached views to drop their old indexes.
 */
#include "inspect/TagComparisonModel.h"

#include "dicom/DicomTag.h"
#include "dicom/ElementRowText.h"

#include <QColor>

CTagComparisonModel::CTagComparisonModel(QObject* parent) : QAbstractTableModel(parent) {}

void CTagComparisonModel::SetRows(std::vector<TagComparisonRow> rows, const QString& leftCharacterSet,
                                  const QString& rightCharacterSet)
{
    beginResetModel();
    m_Rows = std::move(rows);
    m_Texts.assign(m_Rows.size(), Texts());
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        const TagComparisonRow& row = m_Rows[i];
        Texts& texts = m_Texts[i];
        texts.tag = ComparisonTagText(row.group, row.element);
        // A side without the element leaves its two texts null, and those cells show blank.
        if (row.left) {
            texts.sides[0] = ElementLengthText(row.left->GetLength());
            texts.sides[1] = ListValueText(row.left->FormatTagValue(leftCharacterSet));
        }
        if (row.right) {
            texts.sides[2] = ElementLengthText(row.right->GetLength());
            texts.sides[3] = ListValueText(row.right->FormatTagValue(rightCharacterSet));
        }
    }
    endResetModel();
}

void CTagComparisonModel::Clear()
{
    SetRows({}, QString(), QString());
}

int CTagComparisonModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : int(m_Rows.size());
}

int CTagComparisonModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CTagComparisonModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_Rows.size()))
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Columns 1 to 4 map to sides 0 to 3: ColumnRightLength is 3 and reads sides[2].
        return column == ColumnTag ? m_Texts[size_t(index.row())].tag : m_Texts[size_t(index.row())].sides[column - 1];
    case Qt::BackgroundRole: {
        if (column == ColumnTag)
            return QColor(QRgb(kComparisonTagColour));
        // ColumnLeftValue is 2, so columns 1 and 2 take the left colour, 3 and 4 the right.
        const ComparisonSide side = column <= ColumnLeftValue ? ComparisonSide::Left : ComparisonSide::Right;
        return QColor(QRgb(ComparisonCellColour(m_Rows[size_t(index.row())].colour, side)));
    }
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    default:
        return QVariant();
    }
}

QVariant CTagComparisonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char* const captions[ColumnCount] = {"Tag", "Length", "Value", "Length", "Value"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(captions[section]) : QVariant();
}
