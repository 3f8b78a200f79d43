// dicom-probe bitmap FILE [FRAME]: the display bitmap of a frame (0 when not given) as the
// frame keeps it, written to standard output as a binary PPM (P6, red, green, blue).
#include "ProbeCommand.h"

#include "series/DicomSeries.h"

#include <QFile>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int RunBitmap(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2)
        return probe::Fail("bitmap takes a file and optionally a frame");
    const int index = args.size() == 2 ? std::atoi(args[1].c_str()) : 0;
    CDicomSeries series;
    if (!series.LoadFile(QFile::decodeName(args[0].c_str())))
        return probe::Fail("not a DICOM image: " + args[0]);
    if (index < 0 || index >= series.GetFrameCount())
        return probe::Fail("no such frame: " + std::to_string(index));
    const QImage* bitmap = series.GetFrameBitmap(index, false);
    if (!bitmap)
        return probe::Fail("no display bitmap for frame " + std::to_string(index));
    std::printf("P6\n%d %d\n255\n", bitmap->width(), bitmap->height());
    std::vector<char> row(size_t(bitmap->width()) * 3);
    for (int y = 0; y < bitmap->height(); ++y) {
        const uchar* line = bitmap->constScanLine(y);
        for (int x = 0; x < bitmap->width(); ++x) {
            row[size_t(x) * 3] = char(line[x * 3 + 2]);
            row[size_t(x) * 3 + 1] = char(line[x * 3 + 1]);
            row[size_t(x) * 3 + 2] = char(line[x * 3]);
        }
        std::fwrite(row.data(), 1, row.size(), stdout);
    }
    return 0;
}

const probe::RegisterCommand kBitmap("bitmap", "FILE [FRAME]", RunBitmap);

} // namespace
