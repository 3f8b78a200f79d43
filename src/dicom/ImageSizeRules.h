#pragma once
// The numbers of the image size editor: a new width and height in pixels or in percent of the
// size at opening, the other side following the proportions when they are kept, and the size
// estimate in kilobytes.
#include <QString>

class CImageSizeRules {
public:
    CImageSizeRules(unsigned width, unsigned height, bool constrain);

    void SetHeight(unsigned height);
    void SetWidth(unsigned width);
    void SetHeightPercent(unsigned percent);
    void SetWidthPercent(unsigned percent);
    bool Changed() const { return m_nWidth != m_nOrigWidth || m_nHeight != m_nOrigHeight; }

    unsigned m_nWidth, m_nHeight;
    unsigned m_nWidthPercent = 100, m_nHeightPercent = 100;
    unsigned m_nOrigWidth, m_nOrigHeight;
    float m_fAspect;
    bool m_bConstrain;
};

// "<label> %.3f KB" of width x height x bytes per pixel / 1000.
QString ImageSizeFigure(const QString& label, unsigned width, unsigned height, double bytesPerPixel);
