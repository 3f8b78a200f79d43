#pragma once
// The tabbed main view: "Frames " (the image view), "Series " and "MPR ". A tab change
// refreshes the status and the image views; it does not change the view commands reach.
#include <QTabWidget>

class CImageView;

class COrvekDicomView : public QTabWidget {
    Q_OBJECT
public:
    explicit COrvekDicomView(QWidget* parent = nullptr);

    CImageView* ImageView() const { return m_pImageView; }

private:
    void OnActiveTabChanged(int index);

    CImageView* m_pImageView = nullptr;
    int m_nLastTab = 0;
};
