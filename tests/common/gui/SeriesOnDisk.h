#pragma once
// Real series for the application and view tests: CT slices written as Part 10 files into a
// folder (16-bit stored values of a known ramp, rescale intercept -1024, window 40/400), and a
// DICOMDIR for the folder written by the program's own writer.
#include "../../series/SeriesFixtures.h"

#include "series/DicomDir.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace seriesondisk {

// The value in Hounsfield units of pixel (x, y) of frame f: a ramp that wraps, with the two
// first pixels at -1024 and 3071 so the window limits span the whole CT range.
inline int Hounsfield(int x, int y, int f)
{
    if (y == 0 && x < 2)
        return x == 0 ? -1024 : 3071;
    return (x * 7 + y * 3 + f * 50) % 1024 - 200;
}

struct CtSeries {
    int frames = 3;
    int columns = 64;
    int rows = 48;
    int seriesNumber = 1;
    const char* seriesUid = "1.2.3.4.6";
    const char* description = "FIXTURE CT";
    const char* orientation = "1\\0\\0\\0\\1\\0";  // Image Orientation (Patient): axial
    const char* imageType = nullptr;                // Image Type, none when null
};

// Writes the slices as folder/<sub>/IM001 ... (no extension, as file IDs need); the paths.
inline QStringList WriteCtSeries(const QString& folder, const CtSeries& ct, const QString& sub = QStringLiteral("CT"))
{
    QDir().mkpath(QDir(folder).filePath(sub));
    QStringList paths;
    for (int i = 0; i < ct.frames; ++i) {
        seriesfixtures::Slice slice;
        slice.columns = ct.columns;
        slice.rows = ct.rows;
        slice.instance = i + 1;
        slice.z = i;
        slice.rescale = "1\\-1024";
        slice.seriesUid = ct.seriesUid;
        slice.seriesNumber = ct.seriesNumber;
        slice.description = ct.description;
        slice.imageType = ct.imageType;
        slice.value = [i](int x, int y, int) { return Hounsfield(x, y, i) + 1024; };
        auto file = seriesfixtures::MakeSlice(slice);
        seriestest::SetText(*file, 0x0028, 0x1050, "40");
        seriestest::SetText(*file, 0x0028, 0x1051, "400");
        seriestest::SetText(*file, 0x0020, 0x0037, ct.orientation);
        const QString path = QDir(folder).filePath(sub + QString::asprintf("/IM%03d", i + 1));
        if (!seriestest::SaveAsPart10(*file, path))
            return {};
        paths << path;
    }
    return paths;
}

// Two CT series of one study under folder: CT1 (3 frames, series 1) and CT2 (4 frames, series 2,
// "SECOND"); false when a file could not be written.
inline bool WriteTwoSeriesStudy(const QString& folder)
{
    CtSeries first;
    first.frames = 3;
    CtSeries second;
    second.frames = 4;
    second.seriesNumber = 2;
    second.seriesUid = "1.2.3.4.6.2";
    second.description = "SECOND";
    return WriteCtSeries(folder, first, QStringLiteral("CT1")).size() == 3
           && WriteCtSeries(folder, second, QStringLiteral("CT2")).size() == 4;
}

// folder/DICOMDIR for every DICOM file under the folder; false when it could not be written.
inline bool WriteDicomDir(const QString& folder)
{
    CDicomDir dicomDir;
    dicomDir.CreateFromFolder(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), true, QString(), false);
    return dicomDir.WriteDicomDir();
}

} // namespace seriesondisk
