/*
 * Keeps a width, a height and their percentages in step while one of them is edited. Each setter
 * stores the edited figure, derives its counterpart on the same side and, with proportions kept,
 * the figures of the other side. Percentages and m_fAspect refer to the size given to the
 * constructor, so repeated edits do not shift the proportions.
 */
#include "dicom/ImageSizeRules.h"

#include <cmath>

namespace {

unsigned Rounded(double value)
{
    // Halves round up (2.5 gives 3); infinite and NaN values must not reach the cast, whose result
    // would be undefined.
    return value <= 0 || !std::isfinite(value) ? 0u : unsigned(value + 0.5);
}

unsigned PercentOf(unsigned value, unsigned original)
{
    return original == 0 ? 0u : Rounded(float(value) / float(original) * 100.0f);
}

} // namespace

CImageSizeRules::CImageSizeRules(unsigned width, unsigned height, bool constrain)
    : m_nWidth(width), m_nHeight(height), m_nOrigWidth(width), m_nOrigHeight(height),
      m_fAspect(height == 0 ? 0.0f : float(width) / float(height)), m_bConstrain(constrain)
{
}

void CImageSizeRules::SetHeight(unsigned height)
{
    m_nHeight = height;
    m_nHeightPercent = PercentOf(m_nHeight, m_nOrigHeight);
    if (m_bConstrain) {
        // Opened at 512 x 256 the aspect is 2, so height 100 gives width 200 and 39 percent on
        // both sides.
        m_nWidth = Rounded(m_fAspect * float(m_nHeight));
        m_nWidthPercent = PercentOf(m_nWidth, m_nOrigWidth);
    }
}

void CImageSizeRules::SetWidth(unsigned width)
{
    m_nWidth = width;
    m_nWidthPercent = PercentOf(m_nWidth, m_nOrigWidth);
    // An aspect of 0 (either side 0 at opening) cannot divide; the height then stays.
    if (m_bConstrain && m_fAspect != 0.0f) {
        m_nHeight = Rounded(float(m_nWidth) / m_fAspect);
        m_nHeightPercent = PercentOf(m_nHeight, m_nOrigHeight);
    }
}

void CImageSizeRules::SetHeightPercent(unsigned percent)
{
    m_nHeightPercent = percent;
    m_nHeight = Rounded(double(m_nHeightPercent * m_nOrigHeight) / 100.0);
    if (m_bConstrain) {
        m_nWidthPercent = m_nHeightPercent;
        m_nWidth = Rounded(float(m_nHeight) * m_fAspect);
    }
}

void CImageSizeRules::SetWidthPercent(unsigned percent)
{
    m_nWidthPercent = percent;
    m_nWidth = Rounded(double(m_nWidthPercent * m_nOrigWidth) / 100.0);
    if (m_bConstrain && m_fAspect != 0.0f) {
        m_nHeightPercent = m_nWidthPercent;
        m_nHeight = Rounded(float(m_nWidth) / m_fAspect);
    }
}

QString ImageSizeFigure(const QString& label, unsigned width, unsigned height, double bytesPerPixel)
{
    return QString::asprintf("%s %.3f KB", label.toUtf8().constData(), double(width) * double(height) * bytesPerPixel / 1000.0);
}
