/*
 * Lists ultrasound regions and shows the format, units and deltas of the chosen one, with code
 * tables turning numbers into names. DoModal fills the list and shows the header's current region.
 * Later choices go through OnSelChangeRegion, which writes the new index to the header and
 * repaints the view. ShowRegion serves both paths.
 */
#include "dialogs/MCDlgUSRegionDetails.h"

#include "dicom/DicomHeader.h"
#include "dicom/UltrasoundRegion.h"
#include "ui/DialogTemplate.h"
#include "ui/MCPrompter.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <iterator>

namespace {

template <size_t N>
QString NameOf(const char* const (&names)[N], int code)
{
    // The size comes from the table itself, so a longer table needs no change here. kUnits has 13
    // entries: code 12 gives the degree sign, while 13 and -1 appear as "13" and "-1".
    if (code >= 0 && size_t(code) < N)
        return QString::fromUtf8(names[code]);
    return QString::asprintf("%d", code);
}

// The position in each table is the code, so an entry inserted or moved would rename the codes
// after it.
const char* const kDataTypes[] = {
    "None", "Tissue", "Color Flow", "PW Spectral Doppler", "CW Spectral Doppler", "Doppler Mean Trace",
    "Doppler Mode Trace", "Doppler Max Trace", "Volume Trace", "d(volume)/dt Trace", "ECG Trace", "Pulse Trace",
    "Phonocardiogram", "Gray bar", "Color bar", "Integrated Backscatter", "Area Trace", "d(area)/dt",
    "Other Physiological (Amplitude vs. Time) input"};
const char* const kSpatialFormats[] = {"None", "2D (tissue or flow)", "M-Mode (tissue or flow)",
                                       "Spectral (CW or PW Doppler)", "Wave form", "Graphics"};
const char* const kUnits[] = {"None", "%", "dB", "cm", "sec", "Hz", "dB/sec", "cm/sec",
                              "cm\u00B2", "cm\u00B2/sec", "cm\u00B3", "cm\u00B3/sec", "\u00B0"};

}  // namespace

QString RegionDataTypeName(int code)
{
    return NameOf(kDataTypes, code);
}

QString RegionSpatialFormatName(int code)
{
    return NameOf(kSpatialFormats, code);
}

QString PhysicalUnitsName(int code)
{
    return NameOf(kUnits, code);
}

MCDlgUSRegionDetails::MCDlgUSRegionDetails(CDicomHeader* header, QWidget* view, QWidget* parent)
    : QDialog(parent), m_pHeader(header), m_pView(view)
{
    MCDialogTemplate layout(*this, 34437, QStringLiteral("US Region Details"), 230, 130);
    layout.Add<QLabel>(0, 7, 9, 50, 8, QStringLiteral("Region:"));
    m_pRegions = layout.Add<QComboBox>(33064, 70, 7, 153, 13);
    const char* const labels[] = {"Spatial format:", "Physical units X:", "Physical units Y:", "Physical delta X:",
                                  "Physical delta Y:"};
    for (size_t i = 0; i < m_pDetails.size(); ++i) {
        layout.Add<QLabel>(0, 7, 28 + 14 * int(i), 60, 8, QString::fromLatin1(labels[i]));
        m_pDetails[i] = layout.Add<QLabel>(33105 + int(i), 70, 28 + 14 * int(i), 153, 8);
    }
    auto* close = layout.Add<QPushButton>(2, 90, 108, 50, 14, QStringLiteral("Close"));
    close->setDefault(true);
    m_pClose = close;
    // Closing by reject loses nothing, because a choice has already reached the header when it was
    // made.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes from the user's choices, not from setCurrentIndex, so filling the
    // list in DoModal does not write to the header.
    connect(m_pRegions, &QComboBox::activated, this, &MCDlgUSRegionDetails::OnSelChangeRegion);
}

int MCDlgUSRegionDetails::DoModal()
{
    if (!m_pHeader)
        return -1;
    const UltrasoundRegionList& regions = m_pHeader->m_UltrasoundRegions;
    for (uint32_t i = 0; i < regions.GetCount(); ++i)
        if (const UltrasoundRegion* region = regions.GetAt(i))
            m_pRegions->addItem(QString::asprintf("%d: ", int(i) + 1) + RegionDataTypeName(region->m_nRegionDataType));
    m_nRegion = int(m_pHeader->m_nCurrentUltrasoundRegion);
    // A stored index past the end selects no entry: with 2 entries, a stored 2 gives -1.
    m_pRegions->setCurrentIndex(m_nRegion < m_pRegions->count() ? m_nRegion : -1);
    ShowRegion(m_nRegion >= 0 ? regions.GetAt(uint32_t(m_nRegion)) : nullptr);
    m_pClose->setFocus(Qt::OtherFocusReason);
    return RunModalDialog(*this);
}

void MCDlgUSRegionDetails::ShowRegion(const UltrasoundRegion* region)
{
    if (region) {
        // The order must follow the labels array in the constructor, since both are matched by
        // index. "%f" keeps six decimals, so a delta of 0.0123456 shows as 0.012346.
        m_strDetails = {RegionSpatialFormatName(region->m_nRegionSpatialFormat),
                        PhysicalUnitsName(region->m_nPhysicalUnitsXDirection),
                        PhysicalUnitsName(region->m_nPhysicalUnitsYDirection),
                        QString::asprintf("%f", region->m_dPhysicalDeltaX), QString::asprintf("%f", region->m_dPhysicalDeltaY)};
    } else {
        m_strDetails = {};
    }
    for (size_t i = 0; i < m_pDetails.size(); ++i)
        m_pDetails[i]->setText(m_strDetails[i]);
}

// Needs a header: DoModal returns before filling the list when there is none. An index outside the
// regions blanks the details and leaves the header's current region alone.
void MCDlgUSRegionDetails::OnSelChangeRegion()
{
    m_nRegion = m_pRegions->currentIndex();
    const UltrasoundRegionList& regions = m_pHeader->m_UltrasoundRegions;
    const bool inside = m_nRegion >= 0 && uint32_t(m_nRegion) < regions.GetCount();
    ShowRegion(inside ? regions.GetAt(uint32_t(m_nRegion)) : nullptr);
    if (inside) {
        m_pHeader->m_nCurrentUltrasoundRegion = uint32_t(m_nRegion);
        if (m_pView)
            m_pView->update();
    }
    m_pClose->setFocus(Qt::OtherFocusReason);
}
