#pragma once
// The parameter dialogs of the neighbourhood filters, each with a preview on the current frame:
// CDlgAmount (edge enhancement), CDlgRadius (mean, minimum, maximum, median), CDlgRadiusThreshold
// (local averaging, dust and scratches) and CDlgRadiusAmountThreshold (unsharp mask). The opener
// sets the caption and the mode after construction, runs the dialog and, after OK, reads the
// values back and filters the frames itself. OK and Cancel both leave the frame showing its own
// image object again (MCFilterPreview).
#include "dialogs/FilterPreview.h"
#include "ui/MCInitDialog.h"

#include <QString>
#include <memory>
#include <vector>

class CDicomSeries;
class ImageFilter;
class MCDialogTemplate;
class MCDocument;
class MCEditDisabled;
class MCImage;
class MCSpinButton;
class QSlider;

// What every filter dialog with a preview shares: the series and its preview, the help topic,
// the caption and mode the opener sets, and the Preview button.
class CDlgFilterPreviewBase : public MCInitDialog {
    Q_OBJECT
public:
    CDlgFilterPreviewBase(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent);

    int m_nHelpId = 0;
    CDicomSeries* m_pSeries = nullptr;  // not owned
    QString m_strCaption;
    int m_nMode = 0;

    // The frame's own image when the dialog was built (owned by the frame); null when none.
    MCImage* SourceImage() const { return m_Preview.Source(); }
    // The last preview image (owned by the dialog); null before the first Preview and after
    // OK or Cancel.
    MCImage* PreviewImage() const { return m_Preview.Image(); }

    // Exchanges the values from the controls, then filters the frame's own image and shows it.
    void OnBnClickedPreview();

    void accept() override;
    void reject() override;

protected:
    // The mode's filter run on the context with the current values.
    virtual std::unique_ptr<MCImage> Filter(const ImageFilter& context) const = 0;
    // Takes the values from the controls; false keeps the dialog open (a refused entry).
    virtual bool ExchangeFromControls() { return true; }
    bool OnInitDialog() override;

    MCFilterPreview m_Preview;
};

// One parameter: a slider, a read-only value box and a spin, in a group box. The slider and the
// spin are the only ways to change the value; the spin's clamp may differ from the slider's
// range (the unsharp amount goes past its slider's end).
struct FilterParameter {
    int* value = nullptr;
    int clampMin = 0, clampMax = 0;
    QSlider* slider = nullptr;
    MCEditDisabled* edit = nullptr;
    MCSpinButton* spin = nullptr;
};

class CDlgFilterParameters : public CDlgFilterPreviewBase {
    Q_OBJECT
public:
    using CDlgFilterPreviewBase::CDlgFilterPreviewBase;

    const std::vector<FilterParameter>& Parameters() const { return m_Parameters; }

protected:
    struct Row {
        const char* title;
        int sliderId, editId, spinId;
        int* value;
        bool percent = false;
    };
    // Lays out the rows top to bottom with OK, Cancel, Preview and Help at the right.
    void Build(int templateId, const QString& resourceCaption, std::initializer_list<Row> rows);
    // The slider's range and the spin's clamp of a row; the slider shows the value again.
    void SetRange(int row, int sliderMin, int sliderMax, int clampMin, int clampMax);
    void SetRange(int row, int minimum, int maximum) { SetRange(row, minimum, maximum, minimum, maximum); }
    // The value boxes show the values; the sliders stand at them.
    void ShowValues();
    bool OnInitDialog() override;
    // The radius bound of the frame's own image: half its smaller side less one, within 1..12;
    // 0 without an image.
    int RadiusBound() const;
    // The value range of the frame's own image; 0 without an image.
    int ThresholdBound() const;

private:
    void OnSliderMoved();
    void OnDeltaPos(int row, int delta);

    std::vector<FilterParameter> m_Parameters;
    bool m_bShowing = false;
};

class CDlgAmount : public CDlgFilterParameters {
    Q_OBJECT
public:
    static constexpr int kHelpId = 0x10000 + 33261;
    // The help id given is ignored: the dialog has its own.
    CDlgAmount(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent = nullptr);

    int m_nAmount = 0;
    int m_nMaxAmount = 100;

protected:
    bool OnInitDialog() override;
    std::unique_ptr<MCImage> Filter(const ImageFilter& context) const override;
};

class CDlgRadius : public CDlgFilterParameters {
    Q_OBJECT
public:
    enum Mode { Mean = 0, Minimum = 1, Maximum = 2, Median = 3 };
    CDlgRadius(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent = nullptr);

    int m_nRadius = 1;
    int m_nMaxRadius = 0;

protected:
    // Without an image the dialog ends at once.
    bool OnInitDialog() override;
    std::unique_ptr<MCImage> Filter(const ImageFilter& context) const override;
};

class CDlgRadiusThreshold : public CDlgFilterParameters {
    Q_OBJECT
public:
    enum Mode { LocalAveraging = 0, DustAndScratches = 1 };
    CDlgRadiusThreshold(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent = nullptr);

    int m_nRadius = 1;
    int m_nThreshold = 0;
    int m_nMaxRadius = 0;
    int m_nMaxThreshold = 0;

protected:
    bool OnInitDialog() override;
    std::unique_ptr<MCImage> Filter(const ImageFilter& context) const override;
};

class CDlgRadiusAmountThreshold : public CDlgFilterParameters {
    Q_OBJECT
public:
    static constexpr int kHelpId = 0x10000 + 33237;
    // The help id given is ignored: the dialog has its own.
    CDlgRadiusAmountThreshold(int helpId, CDicomSeries* series, MCDocument* document, QWidget* parent = nullptr);

    int m_nRadius = 1;
    int m_nAmount = 100;
    int m_nThreshold = 0;
    int m_nMaxRadius = 0;
    int m_nMaxThreshold = 0;

protected:
    bool OnInitDialog() override;
    std::unique_ptr<MCImage> Filter(const ImageFilter& context) const override;
};
