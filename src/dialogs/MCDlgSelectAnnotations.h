#pragma once
// Which layers a picture, clipboard or HTML export draws: annotations, texts and arrows,
// measurements, kept selections, overlays. The choice is kept for the rest of the run.
#include <QDialog>
#include <array>

class QCheckBox;

// The last choice of the run (all on at start).
extern std::array<int, 5> g_SelectAnnotationsChoice;

class MCDlgSelectAnnotations : public QDialog {
    Q_OBJECT
public:
    explicit MCDlgSelectAnnotations(QWidget* parent = nullptr);

    std::array<int, 5> m_bLayers{};

    int DoModal();

protected:
    void accept() override;

private:
    std::array<QCheckBox*, 5> m_pLayers{};
};
