// orvek-load FILE...: loads each file as the viewer opens one, whole, with every frame decoded
// (the frames of a file in parallel), and says how many frames each gave. For timing whole
// processes beside the toolkits' command-line decoders (compare_toolkits.sh):
//     hyperfine 'orvek-load multi.dcm' 'dcmdjpeg multi.dcm out.dcm'
// Exit status 0 when every file loaded with an image for each of its frames, 1 otherwise.
#include "pixel/DicomFile.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvek-load FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        CDicomFile file;
        // In decode-on-load mode the pixel data is dropped only when every frame has an image.
        const bool loaded = file.Load(QString::fromLocal8Bit(argv[i]), true)
                            && file.GetFrameTableSize() > 0 && !file.FindTag(0x7FE0, 0x0010);
        if (!loaded) {
            std::fprintf(stderr, "%s: not loaded with every frame decoded\n", argv[i]);
            status = 1;
            continue;
        }
        std::printf("%s: %u frames\n", argv[i], file.GetFrameTableSize());
    }
    return status;
}
