// The element tree of the hexadecimal viewers over damaged files: whatever loads gets its frame
// entries and tree, and byte lookups over it, without a fault (run under the sanitizers too).
#include "HexFixtures.h"

#include "pixel/DicomFile.h"
#include "pixel/HexTagTree.h"

#include <gtest/gtest.h>
#include <cstdio>

namespace {

TEST(HexTreeHostileInput, DamagedLengthsBuildTreesWithoutFault)
{
    int loaded = 0;
    for (const char* name : {"undefined.dcm", "big.dcm", "frames3.dcm", "rle2.dcm"}) {
        HEX_FIXTURE(path, name);
        const QByteArray original = hexfixtures::FileBytes(path);
        for (int at = 132; at + 4 <= original.size(); at += 2) {
            for (const uint32_t value : {0xFFFFFFFFu, 0x7FFFFFF0u, 0x00000003u}) {
                QByteArray bytes = original;
                for (int i = 0; i < 4; ++i)
                    bytes[at + i] = char((value >> (8 * i)) & 0xFF);
                std::FILE* stream = fmemopen(bytes.data(), size_t(bytes.size()), "rb");
                ASSERT_NE(stream, nullptr);
                CDicomFile file;
                const bool read = file.ReadFile(stream, true);
                std::fclose(stream);
                if (!read)
                    continue;
                ++loaded;
                CHexTagTree::AddFrameEntries(file);
                CHexTagTree tree;
                tree.Build(file, file.m_nFrames);
                for (uint32_t byte = 0; byte < uint32_t(bytes.size()); byte += 97)
                    tree.FindOutermost(byte);
            }
        }
    }
    EXPECT_GT(loaded, 100);
}

} // namespace
