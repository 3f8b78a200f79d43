#include "dialogs/FilterPreview.h"

#include "pixel/MCImage.h"
#include "processing/ImageFilter.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"
#include "ui/MCDocument.h"
#include "ui/WaitCursor.h"

MCFilterPreview::MCFilterPreview(CDicomSeries* series, MCDocument* document)
    : m_pSeries(series), m_pDocument(document)
{
    m_pFrame = series ? series->GetCurrentFrame() : nullptr;
    m_pSource = m_pFrame ? m_pFrame->GetImage() : nullptr;
}

MCFilterPreview::~MCFilterPreview()
{
    Restore();
}

void MCFilterPreview::Show(const Filter& filter)
{
    if (!m_pFrame || !m_pSource)
        return;
    {
        CWaitCursor wait;
        const ImageFilter context = ImageFilter::ImageFilterMasked(m_pSource, &m_pFrame->m_Region);
        Restore();
        m_pPreview = filter(context);
        if (m_pPreview)
            Lend(m_pPreview.get());
    }
    if (m_pDocument)
        m_pDocument->RedrawAllViews();
}

void MCFilterPreview::Restore()
{
    // Only the preview's own picture is taken back: once the dialog has closed, the frame may
    // show an image the series operation gave it.
    if (m_pPreview && m_pFrame->m_pImage == m_pPreview.get())
        Lend(m_pSource);
    m_pPreview.reset();
}

// Installing through SetImage would hand the frame the ownership of what it replaces (an image
// that no history entry names is deleted there): the preview only swaps what the frame shows,
// with the palette and window of the frame's own image, and drops the display bitmap so that
// the next paint rebuilds it. The filters keep the size, so nothing sized by the image changes.
void MCFilterPreview::Lend(MCImage* image)
{
    if (image != m_pSource) {
        image->m_nPalette = m_pSource->m_nPalette;
        const ImageBuffer* own = m_pSource->m_pBuffer;
        ImageBuffer* shown = image->m_pBuffer;
        if (own && shown && own->bits == shown->bits) {
            shown->windowCentre = own->windowCentre;
            shown->windowWidth = own->windowWidth;
        }
    }
    m_pFrame->m_pImage = image;
    m_pFrame->DropDisplayBitmap();
}
