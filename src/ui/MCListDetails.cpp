/*
 * Supplies the cell rules for an in-place edit list that holds tag numbers: Prepare limits the
 * typing in columns 2 and 3, and Store passes the committed text through StoredText, so that a
 * number parsed as 16 is shown as "0010".
 */
#include "ui/MCListDetails.h"

#include "dicom/TagEditRules.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

MCListDetails::MCListDetails(QWidget* parent) : MCInPlaceEditList(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QString MCListDetails::StoredText(int column, const QString& typed)
{
    if (column == 1 || column == 4)
        return typed;
    const int number = ParseTagNumberText(typed);
    return number < 0 ? QString() : QString::asprintf("%04X", unsigned(number));
}

bool MCListDetails::CanEdit(int row, int column) const
{
    return column != 0 && MCInPlaceEditList::CanEdit(row, column);
}

void MCListDetails::Store(int row, int column, const QString& text)
{
    SetCellText(row, column, StoredText(column, text));
}

void MCListDetails::Prepare(QLineEdit& edit)
{
    if (m_nEditColumn != 2 && m_nEditColumn != 3)
        return;
    // A tag cell takes four hexadecimal digits, plain, after "0x" or before "H".
    static const QRegularExpression tag(QStringLiteral("[0-9A-Fa-f]{0,4}|0[xX][0-9A-Fa-f]{0,4}|[0-9A-Fa-f]{4}[hH]"));
    // The edit box owns the validator, so both go together. "0010H" passes but "10H" does not: H
    // is accepted only after four digits.
    edit.setValidator(new QRegularExpressionValidator(tag, &edit));
}
