// The reader's fuzz target: every load mode over the input, then every reader of attributes,
// geometry, regions and the text dump over what loaded. Built with libFuzzer under clang
// (scripts/test.sh) and, in the program's own build, as a replay driver over files.
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <QString>
#include <QTextStream>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The results are summed just to make the calls run and touch the header's data. No value is
// checked, since a fuzz input may give any.
void ExerciseAttributes(CDicomHeader& header)
{
    // Each write to a volatile must be carried out, so the optimiser cannot drop the sums that
    // feed it.
    volatile size_t sink = 0;
    // One loop can serve these getters because they share a signature: const, no arguments,
    // returning QString. A getter of another form has to be called on its own.
    for (QString (CDicomHeader::*getter)() const :
         {&CDicomHeader::GetPatientName, &CDicomHeader::GetPatientSex, &CDicomHeader::GetModality,
          &CDicomHeader::GetAcquisitionDate, &CDicomHeader::GetAcquisitionTime, &CDicomHeader::GetPhotometricInterpretation,
          &CDicomHeader::GetSeriesNumber, &CDicomHeader::GetImageType})
        sink = sink + (header.*getter)().size();
    sink = sink + header.IsUncompressedSyntax() + header.IsMonochrome() + header.IsPaletteColor() +
           header.IsRgb() + header.IsUltrasoundVolume() + header.HasVoiLut();

    // The vector and the first value are reused, so a later item starts with what the earlier one
    // left in them.
    std::vector<int32_t> lut;
    int32_t first = 0;
    for (uint32_t item = 0; item < 3; ++item)
        sink = sink + header.GetVoiLut(item, lut, first) + lut.size();
    header.DetectFileKind();
    header.EstimateMemorySize();

    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    // The last index is the largest 32-bit value: adding 1 to it wraps to 0, which a careless
    // range check would let through.
    for (uint32_t frame : {0u, 1u, 0xFFFFFFFFu}) {
        sink = sink + header.GetPixelSpacing(frame, a, b);
        header.GetImagePosition(frame, a, b, c);
    }
    sink = sink + header.GetSliceThickness(a) + header.GetImageOrientation(a, b, c, d, e, f);
    QString left, right, top, bottom;
    sink = sink + header.GetOrientationLabels(left, right, top, bottom);

    QString text;
    QTextStream stream(&text);
    for (const CDicomTag* element : header.m_Tags)
        header.WriteTagText(stream, element, -1, header.GetSpecificCharacterSet());
    stream.flush();
    sink = sink + text.size();
}

void ExerciseRegions(CDicomHeader& header)
{
    UltrasoundRegionList& regions = header.m_UltrasoundRegions;
    // A zero, negative or NaN aspect fails the comparison and is replaced by 2, so Fill gets a
    // ratio above zero.
    regions.Fill(header.FindTag(0x0018, 0x6011), header.m_dPixelAspect > 0 ? header.m_dPixelAspect : 2);
    RegionRect rect;
    // The steps change the region in place, so Crop works on a region already turned left and then
    // right.
    for (auto& region : regions.m_Regions) {
        region->GetRect(rect);
        region->RotateLeft(header.m_nColumns);
        region->RotateRight(header.m_nRows);
        region->Crop({3, 5, 100, 80});
    }
    regions.Rotate180(header.m_nColumns, header.m_nRows);
    regions.FlipHorizontal(7);
    regions.FlipVertical(0xFFFFFFFFu);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // C libraries differ on fmemopen with a size of zero, so an empty input stops here.
    if (size == 0)
        return 0;
    // fmemopen takes a non-const buffer; the "rb" mode keeps the stream from writing to the input,
    // which libFuzzer forbids.
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    for (int mode = 0; mode < 5; ++mode) {
        // Rewinding also clears the end-of-file and error flags that the previous mode may have
        // left. The header is new for each mode too, so no mode sees another's elements.
        std::rewind(file);
        CDicomHeader header;
        bool loaded = false;
        switch (mode) {
        case 0: loaded = header.ReadFile(file, true); break;
        case 1: loaded = header.ReadFile(file, false); break;
        case 2: loaded = header.ReadHeader(file, true); break;
        case 3: loaded = header.ReadFirstFrame(file, false); break;
        case 4: loaded = header.ReadRawDataSet(file); break;
        }
        if (loaded && (mode == 0 || mode == 4)) {
            // The attributes are read before the regions are refilled and moved, so they are read
            // from the header as loaded.
            ExerciseAttributes(header);
            ExerciseRegions(header);
        }
    }
    std::fclose(file);
    return 0;
}
