#pragma once
// Dialogs are built in code from their templates: caption, size and control rectangles in
// dialog units (converted through the template font's metrics as the platform did), control
// ids kept as object names ("id<ctrl>", the dialog itself "dlg<template>") so that tests and
// callers find them, and controls created in template order, which is their tab order.
#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

// Dialog units of a font: a horizontal unit is a quarter of the average character width, a
// vertical unit an eighth of the character height.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    CDialogUnits(int baseWidth, int baseHeight) : m_nBaseWidth(baseWidth), m_nBaseHeight(baseHeight) {}

    int BaseWidth() const { return m_nBaseWidth; }
    int BaseHeight() const { return m_nBaseHeight; }
    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(int x, int y, int width, int height) const;

private:
    int m_nBaseWidth = 0;
    int m_nBaseHeight = 0;
};

// The object name of a control id and of a dialog template.
QString ControlName(int id);
QString TemplateName(int templateId);

class MCDialogTemplate {
public:
    // Gives the dialog its template's font, caption, object name and size.
    MCDialogTemplate(QDialog& dialog, int templateId, const QString& caption, int widthUnits,
                     int heightUnits, const QString& fontFace = QStringLiteral("MS Shell Dlg"),
                     int pointSize = 8);

    const CDialogUnits& Units() const { return m_Units; }
    QRect Pixels(int x, int y, int width, int height) const { return m_Units.ToPixels(x, y, width, height); }

    // Creates a control of type W as a child of the dialog at the rectangle (dialog units),
    // named after its id (id 0 or below: a control without id, left unnamed).
    template <typename W, typename... Args>
    W* Add(int id, int x, int y, int width, int height, Args&&... args)
    {
        auto* control = new W(std::forward<Args>(args)..., &m_Dialog);
        Place(control, id, x, y, width, height);
        return control;
    }
    void Place(QWidget* control, int id, int x, int y, int width, int height) const;

private:
    QDialog& m_Dialog;
    CDialogUnits m_Units;
};
