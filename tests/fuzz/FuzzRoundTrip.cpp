// The writer's fuzz target: whatever the reader takes in is written out again, as a data set
// and as a file whose frames were decoded, and what was written is read again. (A hostile
// input need not read back: the reader's rules refuse some of what it held, a data set of a
// group length and trailing bytes, say.) Built with libFuzzer under clang for runs by hand.
#include "FuzzInputFile.h"

#include "pixel/DicomFile.h"

#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void ReadBack(uint8_t* bytes, uint64_t size)
{
    std::FILE* file = fmemopen(bytes, size, "rb");
    if (!file)
        return;
    CDicomHeader again;
    again.ReadFile(file, true);
    std::fclose(file);
}

// A data set, or a file whose own SaveToMemory encodes its frames first.
template <typename Saved>
void SaveAndReadBack(Saved& saved)
{
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    if (!saved.SaveToMemory(bytes, size))
        return;
    ReadBack(bytes, size);
    std::free(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    {
        std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (!file)
            return 0;
        CDicomHeader header;
        const bool loaded = header.ReadFile(file, true);
        std::fclose(file);
        if (loaded)
            SaveAndReadBack(header);
    }
    // A file whose frames were decoded on load writes them again from their images.
    const FuzzInputFile input(data, size);
    CDicomFile file;
    if (input.IsReady() && file.Load(input.Path(), true))
        SaveAndReadBack(file);
    return 0;
}
