// dicom-probe offsets FILE [written]: the element tree of the hexadecimal viewers, one line per
// element node in tree order (the root node, which names the file, is left out):
//   T D E (GGGG,EEEE) TEXT
// T, D and E are the tag offset, data offset and last byte in decimal (E is -1 where the
// element ends before it starts); TEXT is the node's text as UTF-8. Without "written" the
// offsets are those of the file on disk, as the file viewer shows it (frame previews only
// where they are made); with "written" those of the file written in memory, as the open-file
// viewer shows it (one preview place per frame).
#include "ProbeCommand.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "pixel/HexTagTree.h"
#include "pixel/MCImage.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

size_t CountThumbnails(CDicomFile& file, bool keepPlaces)
{
    file.ReleaseFrameImages();
    size_t count = 0;
    for (uint32_t frame = 0; frame < file.m_nFrames; ++frame) {
        const std::unique_ptr<MCImage> thumbnail(file.GetFrameThumbnail(frame));
        if (thumbnail || keepPlaces)
            ++count;
    }
    return count;
}

int PrintOffsets(const std::vector<std::string>& args)
{
    const bool written = args.size() == 2 && args[1] == "written";
    if (args.empty() || args.size() > 2 || (args.size() == 2 && !written))
        return probe::Fail("offsets takes a file and optionally \"written\"");
    CDicomFile loaded;
    if (!loaded.Load(QString::fromStdString(args[0]), false))
        return probe::Fail("cannot load " + args[0]);
    CDicomFile copy;
    CDicomFile* shown = &loaded;
    if (written) {
        uint8_t* bytes = nullptr;
        uint32_t size = 0;
        if (!WriteAndReadBack(loaded, copy, bytes, size))
            return probe::Fail("cannot write " + args[0] + " in memory");
        std::free(bytes);
        shown = &copy;
    }
    const size_t thumbnails = CountThumbnails(*shown, written);
    CHexTagTree::AddFrameEntries(*shown);
    CHexTagTree tree;
    tree.Build(*shown, thumbnails);
    std::string out;
    for (const HexTagNode& node : tree.Nodes()) {
        const HexExtent& extent = node.extent;
        const long long last = extent.lastByte < extent.tagOffset ? -1 : (long long)extent.lastByte;
        char head[96];
        std::snprintf(head, sizeof head, "%u %u %lld (%04X,%04X) ", extent.tagOffset,
                      extent.dataOffset, last, node.element->m_nGroup, node.element->m_nElement);
        out += head;
        out += node.text.toStdString();
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : probe::Fail("writing to standard output failed");
}

const probe::RegisterCommand kOffsets("offsets", "FILE [written]", PrintOffsets);

} // namespace
