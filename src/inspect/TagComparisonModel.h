#pragma once
// The rows of a tag comparison list as a table model: the tag, each side's length and value
// texts, and each cell's background by the row's colour rule (the tag column light grey).
#include "dicom/TagListComparison.h"

#include <QAbstractTableModel>
#include <QString>
#include <vector>

class CTagComparisonModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnTag, ColumnLeftLength, ColumnLeftValue, ColumnRightLength, ColumnRightValue, ColumnCount };

    explicit CTagComparisonModel(QObject* parent = nullptr);

    // Replaces the rows; value texts are decoded with each side's character set.
    void SetRows(std::vector<TagComparisonRow> rows, const QString& leftCharacterSet,
                 const QString& rightCharacterSet);
    void Clear();
    const TagComparisonRow& Row(int row) const { return m_Rows[size_t(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Texts {
        QString tag;
        QString sides[4]; // left length, left value, right length, right value
    };
    std::vector<TagComparisonRow> m_Rows;
    std::vector<Texts> m_Texts;
};
