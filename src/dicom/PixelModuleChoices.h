#pragma once
// The pixel module editor's rules, without widgets: the seven values it opens with and writes
// back, the entries each of its lists offers given the choices in the others, the preselections
// the opening values steer, and the high bit that follows the stored bits. The bit depth decides
// which sample counts and stored bit counts are offered; the sample count decides the
// photometric interpretations and whether a planar configuration applies.
#include <QString>
#include <QStringList>
#include <optional>

class CDicomHeader;

// Samples per Pixel, Photometric Interpretation, Planar Configuration, Bits Allocated, Bits
// Stored, High Bit and Pixel Representation as the editor holds them.
struct PixelModuleValues {
    int bitsAllocated = 0;
    int bitsStored = 0;
    int highBit = 0;
    int samplesPerPixel = 0;
    int pixelRepresentation = 0;
    int planarConfiguration = 0;
    QString photometric;
};

// A data set's pixel module as the editor opens with it: samples 0 (absent) taken as 1, the
// photometric interpretation trimmed.
PixelModuleValues PixelModuleValuesOf(const CDicomHeader& dataSet);

// One drop-down list: its entries, the selected entry (-1: none) and whether the user may
// change it.
struct PixelModuleList {
    QStringList entries;
    int selected = -1;
    bool enabled = true;

    // The selected entry's text, empty when none is selected.
    QString SelectedText() const;
    // The selected entry read as a decimal integer; 0 when none is selected.
    int SelectedNumber() const;
};

// Bits Allocated: "16", "12", "8", with the entry of the given depth selected (none for any
// other depth).
PixelModuleList BitsAllocatedList(int bitsAllocated);

// What choosing a Bits Allocated entry sets: the Bits Stored, Pixel Representation and Samples
// per Pixel lists, and the high bit where the choice decides it.
struct DepthLists {
    PixelModuleList bitsStored;
    PixelModuleList pixelRepresentation;
    PixelModuleList samples;
    std::optional<int> highBit;
};
// bitsAllocated is the chosen number (0: none chosen, every list empty); `steer` holds the
// values that steer the preselections; samplesFallback is the Samples per Pixel entry kept
// selected at 8 bits when the steering sample count is none of 1, 3 and 4 (-1: none).
DepthLists ListsForBitsAllocated(int bitsAllocated, const PixelModuleValues& steer, int samplesFallback);

// What choosing a Samples per Pixel entry sets: the Planar Configuration and Photometric
// Interpretation lists. None for a count the editor does not offer (the lists stay as they are).
struct SampleLists {
    PixelModuleList planar;
    PixelModuleList photometric;
};
std::optional<SampleLists> ListsForSamples(int samples, const PixelModuleValues& steer);

// The high bit that follows a Bits Stored choice: stored - 1 for the counts offered at 16 and
// 12 bits, 7 at any other depth; none for a combination the lists do not offer.
std::optional<int> HighBitForStored(int bitsAllocated, int bitsStored);

// The seven elements written into the data set, each brought to its stored form and inserted
// with the data set's upkeep, in this order: (0028,0002); (0028,0006) removed for fewer than two
// samples, else set to 0 or 1 (another value leaves it as it is); (0028,0004) trimmed and padded
// to even length; (0028,0100), (0028,0101), (0028,0102), (0028,0103).
void WritePixelModule(CDicomHeader& dataSet, const PixelModuleValues& values);

// Whether the data set's pixel module already holds the values (written again, they would
// change nothing).
bool HoldsPixelModule(const CDicomHeader& dataSet, const PixelModuleValues& values);
