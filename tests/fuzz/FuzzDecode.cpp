// The frame decoders' fuzz target: the input loaded as a file the program opens (a full load
// and one that decodes every frame), then the first frames decoded, shown and made into
// thumbnails. Built with libFuzzer under clang (scripts/test.sh) and, in the program's own
// build, as a replay driver over files.
#include "FuzzInputFile.h"

#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

void ExerciseFrames(CDicomFile& file)
{
    volatile uint64_t sink = 0;
    const uint32_t frames = std::min<uint32_t>(file.m_nFrames, 3);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        if (const MCImage* image = file.GetFrameImage(frame))
            sink = sink + uint64_t(image->GetWidth()) * uint64_t(image->GetHeight());
        // Display images and thumbnails are the caller's.
        if (const std::unique_ptr<MCImage> shown{file.GetFrameDisplayImage(frame)})
            sink = sink + uint64_t(shown->GetWidth());
    }
    if (const std::unique_ptr<MCImage> thumbnail{file.GetFrameThumbnail(0)})
        sink = sink + uint64_t(thumbnail->GetHeight());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const FuzzInputFile input(data, size);
    if (!input.IsReady())
        return 0;
    for (const bool decodeAll : {false, true}) {
        CDicomFile file;
        if (file.Load(input.Path(), decodeAll))
            ExerciseFrames(file);
    }
    return 0;
}
