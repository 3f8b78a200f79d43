#pragma once
// Annotation Font Setup: the default colours of annotations, distances, angles, ROIs and
// overlays, the default annotation and measurement fonts, the line width and the two label
// size factors (12 to 80 per cent of the image width). The options change only at OK.
#include "ui/UserOptions.h"

#include <QDialog>

class MCColorButton;
class QLineEdit;
class QSpinBox;

class CDlgAnnotationFontSetup : public QDialog {
    Q_OBJECT
public:
    CDlgAnnotationFontSetup(CUserOptions& options, QWidget* parent = nullptr);
    int DoModal();

    OptionsFont m_AnnotationFont;
    OptionsFont m_MeasurementFont;

protected:
    void accept() override;

private:
    void ChooseColour(MCColorButton* swatch);
    void ChooseFont(OptionsFont& record, QLineEdit* sample);

    CUserOptions& m_Options;
    MCColorButton* m_pAnnotationColour = nullptr;
    MCColorButton* m_pDistanceColour = nullptr;
    MCColorButton* m_pAngleColour = nullptr;
    MCColorButton* m_pRoiColour = nullptr;
    MCColorButton* m_pOverlayColour = nullptr;
    QLineEdit* m_pAnnotationSample = nullptr;
    QLineEdit* m_pMeasurementSample = nullptr;
    QSpinBox* m_pLineWidth = nullptr;
    QSpinBox* m_pAnnotationFactor = nullptr;
    QSpinBox* m_pMeasurementFactor = nullptr;
};
