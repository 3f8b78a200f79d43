#pragma once
// The level-window tool window: the window centre (WC) and width (WW) of the current series,
// each with a slider, a read-only value and a spin, and the series' VOI LUT switch and item. It
// holds nothing of its own beyond what it shows: it fills itself from the document at each of
// the document's broadcasts about series, frames and windows, and applies what the user
// changes through the document. A slider applies only when the mouse lets it go (a click in its
// groove too); while it is dragged only the numbers follow.
#include <QDialog>
#include <functional>

class CDicomSeries;
class MCDocument;
class MCEditDisabled;
class MCSpinButton;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class CDlgLevelWindow : public QDialog {
    Q_OBJECT
public:
    // Listens to the document's broadcasts; focusTarget (may be null) takes the keyboard focus
    // after a slider or the VOI LUT switch applied something. Shown inside a dock by its owner.
    CDlgLevelWindow(MCDocument& document, QWidget* focusTarget, QWidget* parent = nullptr);

    // Fills the window from the document's current series (null: everything cleared and off).
    void UpdateFromDocument(MCDocument* document);
    // The range min(a, b)..max(a, b) of the slider and spin, the value at value.
    void SetLevelRange(int a, int b, int value);
    void SetWidthRange(int a, int b, int value);

    MCDocument* m_pDocument = nullptr;  // of the last update; nothing is applied while null
    int m_nLevelMin = 0, m_nLevelMax = 255;
    int m_nWidthMin = 0, m_nWidthMax = 255;
    int m_nLevel = 0, m_nWidth = 0;

    void OnReleasedLevelSlider();
    void OnReleasedWidthSlider();
    void OnBnClickedEnableVoiLut();
    void OnSelChangeVoiLut();

    // Enter and Escape leave the tool window as it is.
    void accept() override {}
    void reject() override {}

    // The template's size: the controls are placed, not laid out.
    QSize sizeHint() const override { return m_TemplateSize; }
    QSize minimumSizeHint() const override { return m_TemplateSize; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowValues();
    void OnSliderMoved();
    void OnDeltaPos(int& value, int minimum, int maximum, int delta);
    void Apply();
    void Clear();
    void EnableWindowControls(bool on);
    void GiveFocusAway();
    CDicomSeries* CurrentSeries() const;

    QWidget* m_pFocusTarget = nullptr;
    QSlider* m_pLevelSlider = nullptr;
    QSlider* m_pWidthSlider = nullptr;
    MCEditDisabled* m_pLevelEdit = nullptr;
    MCEditDisabled* m_pWidthEdit = nullptr;
    MCSpinButton* m_pLevelSpin = nullptr;
    MCSpinButton* m_pWidthSpin = nullptr;
    QLabel* m_pVoiLabel = nullptr;
    QComboBox* m_pVoiLut = nullptr;
    QPushButton* m_pEnableVoiLut = nullptr;
    bool m_bShowing = false;
    bool m_bPlaced = false;
    QSize m_TemplateSize;
};
