#pragma once
// What the whole-series operation tests share: series loaded from fixture slices, the hooks set
// for one test and put back after it, and pixel read-outs.
#include "SeriesFixtures.h"

#include "pixel/MCImage.h"
#include "series/DicomSeries.h"
#include "series/SeriesHooks.h"

#include <memory>
#include <vector>

namespace seriesops {

// The hooks as a test leaves them: whatever it changed is put back.
struct ScopedHooks {
    SeriesHooks saved = GetSeriesHooks();
    ScopedHooks() = default;
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;
    ~ScopedHooks() { GetSeriesHooks() = saved; }
};

inline std::unique_ptr<CDicomSeries> LoadSeries(const QTemporaryDir& folder, const std::vector<seriesfixtures::Slice>& slices,
                                                bool onDemand = false)
{
    auto series = std::make_unique<CDicomSeries>();
    series->m_bOnDemand = onDemand;
    if (!series->LoadFiles(seriesfixtures::WriteSeries(folder, slices)))
        return nullptr;
    return series;
}

// n slices of columns x rows whose values vary from pixel to pixel (so that every filter and
// turn changes them) and from slice to slice.
inline std::vector<seriesfixtures::Slice> Textured(int n, int columns, int rows)
{
    std::vector<seriesfixtures::Slice> slices;
    for (int z = 0; z < n; ++z) {
        seriesfixtures::Slice s;
        s.columns = columns;
        s.rows = rows;
        s.instance = z + 1;
        s.z = z;
        s.value = [z](int x, int y, int) { return ((x * 7 + y * 13 + z * 3) % 17) * 50 + z; };
        slices.push_back(s);
    }
    return slices;
}

inline int Value(const MCImage* image, int x, int y)
{
    int value = 0;
    uint8_t red = 0, green = 0, blue = 0;
    image->GetPixelValue(image->m_pBuffer, x, y, &value, &red, &green, &blue);
    return value;
}

// Every pixel value, row after row, with the size in front.
inline std::vector<int> Pixels(const MCImage* image)
{
    std::vector<int> values;
    if (!image || !image->m_pBuffer)
        return values;
    values.push_back(image->GetWidth());
    values.push_back(image->GetHeight());
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            values.push_back(Value(image, x, y));
    return values;
}

inline std::vector<int> FramePixels(CDicomSeries& series, int index)
{
    return Pixels(series.GetFrameImage(index));
}

} // namespace seriesops
