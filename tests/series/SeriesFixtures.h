#pragma once
// Small image series for the series tests, written as Part 10 files into a temporary folder:
// slices whose pixel values are a function of the slice and the pixel, so that a test can say
// from the value where each pixel came from.
#include "../pixel/FrameFileBuilder.h"
#include "SeriesTestData.h"

#include "pixel/DicomFile.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

namespace seriesfixtures {

struct Slice {
    int columns = 8;
    int rows = 8;
    int bits = 16;          // 8, 16 (unsigned) or 32 (four 8-bit samples, RGBA)
    int frames = 1;
    int instance = 0;       // -1: no Instance Number
    double z = 0;           // Image Position (Patient) 0\0\z (per frame: z + frame)
    const char* modality = "CT";
    const char* rescale = nullptr;  // "slope\\intercept" or none
    const char* frameOfReference = "1.2.3.4.5";
    const char* description = nullptr;
    const char* imageType = nullptr;
    const char* seriesUid = "1.2.3.4.6";
    int seriesNumber = 1;
    // Stored value of pixel (x, y) of frame f of this slice.
    std::function<int(int x, int y, int f)> value = [](int, int, int) { return 0; };
};

inline QByteArray FrameBytes(const Slice& s, int frame)
{
    QByteArray bytes;
    for (int y = 0; y < s.rows; ++y) {
        for (int x = 0; x < s.columns; ++x) {
            const int v = s.value(x, y, frame);
            if (s.bits == 8) {
                bytes.append(char(uint8_t(v)));
            } else if (s.bits == 16) {
                bytes.append(char(v & 0xFF));
                bytes.append(char((v >> 8) & 0xFF));
            } else {
                for (int k = 0; k < 4; ++k)
                    bytes.append(char((uint32_t(v) >> (8 * k)) & 0xFF));
            }
        }
    }
    return bytes;
}

// Per-frame Functional Groups Sequence (5200,9230) of the items (ownership passes).
inline CDicomTag* PerFrameSequence(const std::vector<CDicomTag*>& items)
{
    auto* perFrame = new CDicomTag(0x5200, 0x9230);
    perFrame->SetVR(QStringLiteral("SQ"));
    perFrame->m_Data.m_nLongLength = 0xFFFFFFFF;
    for (CDicomTag* item : items)
        perFrame->AppendChild(item);
    return perFrame;
}

inline std::unique_ptr<CDicomFile> MakeSlice(const Slice& s)
{
    framefiles::ImageLayout layout;
    layout.columns = uint16_t(s.columns);
    layout.rows = uint16_t(s.rows);
    layout.bitsAllocated = uint16_t(s.bits == 32 ? 8 : s.bits);
    layout.samples = uint16_t(s.bits == 32 ? 4 : 1);
    layout.photometric = s.bits == 32 ? "RGBA" : "MONOCHROME2";
    layout.frames = uint32_t(s.frames);
    auto file = framefiles::MakeFile(layout);
    seriestest::SetText(*file, 0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.2");
    seriestest::SetText(*file, 0x0008, 0x0060, s.modality);
    seriestest::SetText(*file, 0x0008, 0x0018, QString::asprintf("1.2.3.4.7.%d.%d", s.seriesNumber, s.instance + 1000).toLatin1().constData());
    seriestest::SetText(*file, 0x0010, 0x0010, "FIXTURE^SERIES");
    seriestest::SetText(*file, 0x0010, 0x0020, "FX1");
    seriestest::SetText(*file, 0x0020, 0x000D, "1.2.3.4.5.1");
    seriestest::SetText(*file, 0x0020, 0x000E, s.seriesUid);
    seriestest::SetText(*file, 0x0020, 0x0011, QByteArray::number(s.seriesNumber).constData());
    seriestest::SetText(*file, 0x0020, 0x0052, s.frameOfReference);
    seriestest::SetText(*file, 0x0020, 0x0037, "1\\0\\0\\0\\1\\0");
    seriestest::SetText(*file, 0x0028, 0x0030, "1\\1");
    if (s.description)
        seriestest::SetText(*file, 0x0008, 0x103E, s.description);
    if (s.imageType)
        seriestest::SetText(*file, 0x0008, 0x0008, s.imageType);
    if (s.instance >= 0)
        seriestest::SetText(*file, 0x0020, 0x0013, QByteArray::number(s.instance).constData());
    seriestest::SetText(*file, 0x0020, 0x0032, QString::asprintf("0\\0\\%g", s.z).toLatin1().constData());
    if (s.rescale) {
        const QStringList parts = QString::fromLatin1(s.rescale).split(QLatin1Char('\\'));
        seriestest::SetText(*file, 0x0028, 0x1053, parts[0].toLatin1().constData());
        seriestest::SetText(*file, 0x0028, 0x1052, parts[1].toLatin1().constData());
    }
    if (s.frames > 1) {
        std::vector<CDicomTag*> items;
        for (int f = 0; f < s.frames; ++f) {
            const QByteArray position = QString::asprintf("0\\0\\%g", s.z + f).toLatin1();
            items.push_back(testdata::Item({testdata::Sequence(
                0x0020, 0x9113, {testdata::Item({testdata::Text(0x0020, 0x0032, "DS", position.constData())})})}));
        }
        seriestest::Put(*file, PerFrameSequence(items));
    }
    std::vector<QByteArray> frames;
    for (int f = 0; f < s.frames; ++f)
        frames.push_back(FrameBytes(s, f));
    framefiles::AddNativeFrames(*file, frames);
    return file;
}

// Writes the slices as IM001.dcm, IM002.dcm ... (or IM001, IM002 ... without extension) into
// the folder; the paths in that order.
inline QStringList WriteSeries(const QTemporaryDir& folder, const std::vector<Slice>& slices, bool extension = true)
{
    QStringList paths;
    for (size_t i = 0; i < slices.size(); ++i) {
        const QString path = QDir(folder.path()).filePath(QString::asprintf(extension ? "IM%03d.dcm" : "IM%03d", int(i + 1)));
        auto file = MakeSlice(slices[i]);
        if (!seriestest::SaveAsPart10(*file, path))
            return {};
        paths.append(path);
    }
    return paths;
}

// One slice per Instance Number (in that order, z ascending), pixel (x, y) holding
// 100 number + 8 y + x.
inline std::vector<Slice> Numbered(std::initializer_list<int> numbers)
{
    std::vector<Slice> slices;
    int z = 0;
    for (int number : numbers) {
        Slice s;
        s.instance = number;
        s.z = z++;
        s.value = [number](int x, int y, int) { return number * 100 + y * 8 + x; };
        slices.push_back(s);
    }
    return slices;
}

// n slices of a value-coded volume: pixel (x, y) of slice z holds 1000 z + 10 y + x; slice
// spacing 1 (equal to the pixel spacing), z ascending or descending with the slice number.
inline std::vector<Slice> ValueCodedVolume(int n, int columns, int rows, bool ascending, int bits = 16)
{
    std::vector<Slice> slices;
    for (int z = 0; z < n; ++z) {
        Slice s;
        s.columns = columns;
        s.rows = rows;
        s.bits = bits;
        s.instance = z + 1;
        s.z = ascending ? z : -z;
        s.value = [z](int x, int y, int) { return 1000 * z + 10 * y + x; };
        slices.push_back(s);
    }
    return slices;
}

} // namespace seriesfixtures
