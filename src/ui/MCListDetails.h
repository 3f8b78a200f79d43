#pragma once
// A report list whose cells are edited in place, with two columns of tag numbers (2 and 3,
// shown "%04X"; an unreadable number leaves the cell empty) and two columns kept as typed
// (1 and 4). Column 0 is not edited.
#include "ui/MCInPlaceEditList.h"

class MCListDetails : public MCInPlaceEditList {
    Q_OBJECT
public:
    explicit MCListDetails(QWidget* parent = nullptr);

    // The text a committed cell of the column shows.
    static QString StoredText(int column, const QString& typed);

protected:
    bool CanEdit(int row, int column) const override;
    void Store(int row, int column, const QString& text) override;
    void Prepare(QLineEdit& edit) override;
};
