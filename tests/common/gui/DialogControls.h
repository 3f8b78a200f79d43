#pragma once
// Finding a dialog's controls by their ids, as the dialog tests drive them.
#include <QAbstractButton>
#include <QDialog>
#include <gtest/gtest.h>

template <typename W>
W* Control(QDialog& dialog, int id)
{
    W* control = dialog.findChild<W*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

inline void Click(QDialog& dialog, int id)
{
    if (auto* button = Control<QAbstractButton>(dialog, id))
        button->click();
}
