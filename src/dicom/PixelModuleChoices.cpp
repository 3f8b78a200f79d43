/*
 * Turns a data set's pixel description into drop-down choices and writes the chosen values back.
 * PixelModuleValuesOf takes the opening values, which then steer the list builders: the chosen
 * depth goes to ListsForBitsAllocated, the chosen sample count to ListsForSamples, and a changed
 * stored bit count to HighBitForStored. The builders keep no state and hand back fresh lists, so a
 * caller has to ask again whenever a choice they depend on changes. WritePixelModule stores the
 * result, and HoldsPixelModule compares it with a fresh reading of the data set.
 */
#include "dicom/PixelModuleChoices.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "platform/ByteOrder.h"

namespace {

// A list of the given entries with one of them selected (-1: none).
PixelModuleList ListOf(QStringList entries, int selected, bool enabled)
{
    PixelModuleList list;
    list.entries = std::move(entries);
    // An index outside the entries becomes -1, so callers can pass the -1 of a failed indexOf
    // straight in. The size is taken from list.entries because entries has been moved from.
    list.selected = selected >= 0 && selected < list.entries.size() ? selected : -1;
    list.enabled = enabled;
    return list;
}

// The single fixed entry of a list the user may not change.
PixelModuleList FixedList(const QString& entry)
{
    return ListOf({entry}, 0, false);
}

// The photometric entry a steering text selects among entries; fallback when none matches.
int EntryMatching(const QStringList& entries, const QString& text, int fallback)
{
    // The match is exact, trailing space included. A trimmed "RGB" does not find "RGB ", and it is
    // the fallback of 0 that selects that entry, so "RGB " has to stay first in its list.
    const qsizetype found = entries.indexOf(text);
    return found >= 0 ? int(found) : fallback;
}

PixelModuleList MonochromePhotometric(const PixelModuleValues& steer)
{
    const QStringList entries = {QStringLiteral("MONOCHROME1 "), QStringLiteral("MONOCHROME2 "),
                                 QStringLiteral("PALETTE COLOR ")};
    // MONOCHROME2 stays selected when the steering count is not 1 or its text matches no entry.
    int selected = 1;
    if (steer.samplesPerPixel == 1) {
        // The steering text counts with or without its trailing space.
        for (int i = 0; i < entries.size(); ++i)
            if (steer.photometric == entries[i] || steer.photometric == entries[i].trimmed())
                selected = i;
    }
    return ListOf(entries, selected, true);
}

PixelModuleList ColourPlanar(const PixelModuleValues& steer)
{
    // Only the value 1 on a steering count above 1 selects by plane; any other combination gives
    // by pixel.
    const int planar = steer.samplesPerPixel > 1 && steer.planarConfiguration == 1 ? 1 : 0;
    return ListOf({QStringLiteral("Color by pixel"), QStringLiteral("Color by plane")}, planar, true);
}

void InsertShort(CDicomHeader& dataSet, uint16_t element, int value)
{
    uint8_t bytes[2];
    // Only the low 16 bits are kept: 12 is stored as the bytes 0C 00, while 65536 would be stored
    // as 0.
    byteorder::StoreLE16(bytes, uint16_t(value & 0xFFFF));
    CDicomTag tag(0x0028, element, 2, bytes);
    tag.NormalizeTagValue();
    dataSet.InsertTag(&tag);
}

} // namespace

PixelModuleValues PixelModuleValuesOf(const CDicomHeader& dataSet)
{
    PixelModuleValues values;
    values.bitsAllocated = dataSet.m_nBitsAllocated;
    values.bitsStored = dataSet.m_nBitsStored;
    values.highBit = dataSet.m_nHighBit;
    values.samplesPerPixel = dataSet.GetSamplesPerPixel();
    values.planarConfiguration = dataSet.m_nPlanarConfiguration;
    values.pixelRepresentation = dataSet.m_nPixelRepresentation;
    values.photometric = dataSet.GetPhotometricInterpretation().trimmed();
    return values;
}

QString PixelModuleList::SelectedText() const
{
    return selected >= 0 && selected < entries.size() ? entries[selected] : QString();
}

int PixelModuleList::SelectedNumber() const
{
    // An entry that is not a number, such as "RGB ", also gives 0.
    return SelectedText().trimmed().toInt();
}

PixelModuleList BitsAllocatedList(int bitsAllocated)
{
    const QStringList entries = {QStringLiteral("16"), QStringLiteral("12"), QStringLiteral("8")};
    return ListOf(entries, int(entries.indexOf(QString::number(bitsAllocated))), true);
}

DepthLists ListsForBitsAllocated(int bitsAllocated, const PixelModuleValues& steer, int samplesFallback)
{
    DepthLists lists;
    const int stored = steer.bitsStored;
    if (bitsAllocated == 16 || bitsAllocated == 12) {
        const QStringList entries = bitsAllocated == 16
            ? QStringList{QStringLiteral("16"), QStringLiteral("12"), QStringLiteral("10")}
            : QStringList{QStringLiteral("12"), QStringLiteral("10")};
        // 8 and 16 stored bits take the deepest entry offered.
        const int chosen = stored == 8 || stored == 16 ? bitsAllocated : stored;
        lists.bitsStored = ListOf(entries, int(entries.indexOf(QString::number(chosen))), true);
        if (lists.bitsStored.selected >= 0)
            lists.highBit = chosen - 1;
        // Any nonzero representation shows as 1. The list is fixed, so the opening signedness
        // carries over at these depths, whereas 8 bits forces 0.
        lists.pixelRepresentation = FixedList(steer.pixelRepresentation != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        lists.samples = FixedList(QStringLiteral("1"));
    } else if (bitsAllocated == 8) {
        lists.bitsStored = FixedList(QStringLiteral("8"));
        lists.highBit = 7;
        const QStringList entries = {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")};
        const qsizetype steered = entries.indexOf(QString::number(steer.samplesPerPixel));
        // A fallback outside the three entries leaves nothing selected, through the range check in
        // ListOf.
        lists.samples = ListOf(entries, steered >= 0 ? int(steered) : samplesFallback, true);
        lists.pixelRepresentation = FixedList(QStringLiteral("0"));
    }
    // Any other depth, such as 32, reaches here with the lists empty and no high bit.
    return lists;
}

std::optional<SampleLists> ListsForSamples(int samples, const PixelModuleValues& steer)
{
    SampleLists lists;
    switch (samples) {
    case 1:
        lists.planar = FixedList(QStringLiteral("Not applicable"));
        lists.photometric = MonochromePhotometric(steer);
        return lists;
    case 3: {
        lists.planar = ColourPlanar(steer);
        const QStringList entries = {QStringLiteral("RGB "), QStringLiteral("YBR_FULL"), QStringLiteral("YBR_FULL_422"),
                                     QStringLiteral("YBR_PARTIAL_422")};
        // The steering text counts only if it came with three samples; otherwise the first entry
        // is selected.
        lists.photometric = ListOf(entries, steer.samplesPerPixel == 3 ? EntryMatching(entries, steer.photometric, 0) : 0, true);
        return lists;
    }
    case 4: {
        lists.planar = ColourPlanar(steer);
        const QStringList entries = {QStringLiteral("ARGB"), QStringLiteral("CMYK")};
        lists.photometric = ListOf(entries, steer.samplesPerPixel == 4 ? EntryMatching(entries, steer.photometric, 0) : 0, true);
        return lists;
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> HighBitForStored(int bitsAllocated, int bitsStored)
{
    if (bitsAllocated == 16 && (bitsStored == 16 || bitsStored == 12 || bitsStored == 10))
        return bitsStored - 1;
    if (bitsAllocated == 12 && (bitsStored == 12 || bitsStored == 10))
        return bitsStored - 1;
    // The stored count is not looked at here, so 8 bits allocated gives 7 whatever was passed.
    if (bitsAllocated != 16 && bitsAllocated != 12)
        return 7;
    // Reached only at 16 or 12 bits allocated with a count not offered there, such as 16 stored in
    // 12.
    return std::nullopt;
}

void WritePixelModule(CDicomHeader& dataSet, const PixelModuleValues& values)
{
    InsertShort(dataSet, 0x0002, values.samplesPerPixel);
    // Removing the element keeps a planar configuration from an earlier colour description from
    // staying behind.
    if (values.samplesPerPixel < 2)
        dataSet.RemoveTag(0x0028, 0x0006);
    else
        dataSet.SetPlanarConfiguration(values.planarConfiguration);
    CDicomTag photometric(0x0028, 0x0004, values.photometric, QString());
    photometric.NormalizeTagValue();
    dataSet.InsertTag(&photometric);
    InsertShort(dataSet, 0x0100, values.bitsAllocated);
    InsertShort(dataSet, 0x0101, values.bitsStored);
    InsertShort(dataSet, 0x0102, values.highBit);
    InsertShort(dataSet, 0x0103, values.pixelRepresentation);
}

bool HoldsPixelModule(const CDicomHeader& dataSet, const PixelModuleValues& values)
{
    const PixelModuleValues held = PixelModuleValuesOf(dataSet);
    // Below two samples WritePixelModule stores no planar configuration, so a difference there
    // does not count.
    const bool samePlanar = values.samplesPerPixel < 2 || values.planarConfiguration == held.planarConfiguration;
    // The held photometric text is already trimmed, so the given one is trimmed too; otherwise the
    // list entry "RGB " would never equal a held "RGB".
    return held.bitsAllocated == values.bitsAllocated && held.bitsStored == values.bitsStored
           && held.highBit == values.highBit && held.samplesPerPixel == values.samplesPerPixel
           && held.pixelRepresentation == values.pixelRepresentation && samePlanar
           && held.photometric == values.photometric.trimmed();
}
