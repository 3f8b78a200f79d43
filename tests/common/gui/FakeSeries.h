/*
 * Computes its frames from a formula instead of reading files, and keeps a window centre and width
 * for each frame. GetDisplayBitmap builds a frame's picture on first request from Value and Level
 * and caches it. Changing a window drops the pictures it affects, so the next request shows the
 * new window. The two public counters let a test see how often pictures were built and
 * SetWindowLevel was called.
 */
#pragma once
// A series for the application and view tests: frames of a known 16-bit ramp shown through a
// linear window, so a test can compute every displayed pixel itself.
#include "views/ViewSeries.h"

#include <QImage>
#include <algorithm>
#include <map>
#include <vector>

class FakeSeries : public CViewSeries {
public:
    FakeSeries(int frames, int width, int height) : m_nFrames(frames), m_Size(width, height)
    {
        static int nextId = 1000;
        // The counter is shared by all instances, so ids differ within the process; the first is
        // 1001.
        m_nId = ++nextId;
        // The same 40/400 that the default window getters report.
        m_Centre.assign(static_cast<size_t>(frames), 40);
        m_Width.assign(static_cast<size_t>(frames), 400);
    }

    // The stored value of a pixel: a ramp that differs per frame.
    int Value(int frame, int x, int y) const { return (x * 7 + y * 3 + frame * 50) % 1024 - 200; }
    // The display level of a value through a window (linear, clamped).
    static int Level(int value, int centre, int width)
    {
        // With centre 40 and width 400, low is -160: value 40 gives 200 * 255 / 400 = 127.5, cut
        // to 127, and values from 240 up give 255. A width of 0 divides by 1 instead.
        const double low = centre - width / 2.0;
        return std::clamp(static_cast<int>((value - low) * 255.0 / std::max(1, width)), 0, 255);
    }

    int GetId() const override { return m_nId; }
    int GetFrameCount() const override { return m_nFrames; }
    int GetCurrentIndex() const override { return m_nCurrent; }
    void GoFirst() override { m_nCurrent = 0; }
    void GoPrevious() override { m_nCurrent = std::max(0, m_nCurrent - 1); }
    void GoNext() override { m_nCurrent = std::min(m_nFrames - 1, m_nCurrent + 1); }
    void GoLast() override { m_nCurrent = m_nFrames - 1; }
    void SetCurrentIndex(int index) override
    {
        // An index out of range is ignored and the current frame stays.
        if (index >= 0 && index < m_nFrames)
            m_nCurrent = index;
    }
    bool HasSameOrientation(const CViewSeries&) const override { return true; }
    bool FrameHasImage(int frame) override { return frame >= 0 && frame < m_nFrames; }
    QSize GetFrameImageSize(int frame) override { return FrameHasImage(frame) ? m_Size : QSize(); }
    const CDicomHeader* GetFrameHeader(int) const override { return header; }
    const QImage* GetDisplayBitmap(int frame, bool, uint32_t) override
    {
        if (!FrameHasImage(frame))
            return nullptr;
        auto found = m_Bitmaps.find(frame);
        if (found != m_Bitmaps.end())
            return &found->second;
        QImage image(m_Size, QImage::Format_RGB32);
        for (int y = 0; y < m_Size.height(); ++y)
            for (int x = 0; x < m_Size.width(); ++x) {
                const int level = Level(Value(frame, x, y), m_Centre[size_t(frame)], m_Width[size_t(frame)]);
                image.setPixel(x, y, qRgb(level, level, level));
            }
        ++bitmapsBuilt;
        // The pointer goes into the map, whose entries do not move when others are added. It dies
        // when this frame's window changes or the bitmaps are dropped.
        return &m_Bitmaps.emplace(frame, image).first->second;
    }
    void DropDisplayBitmaps() override { m_Bitmaps.clear(); }
    int GetWindowCenter(int frame) const override { return m_Centre[size_t(frame)]; }
    int GetWindowWidth(int frame) const override { return m_Width[size_t(frame)]; }
    int GetDefaultWindowCenter() const override { return 40; }
    int GetDefaultWindowWidth() const override { return 400; }
    int GetWindowCenterMin() const override { return -1024; }
    int GetWindowCenterMax() const override { return 3071; }
    int GetWindowWidthMax() const override { return 4096; }
    void SetCurrentWindowLevel(int centre, int width) override
    {
        m_Centre[size_t(m_nCurrent)] = centre;
        m_Width[size_t(m_nCurrent)] = width;
        // Only this frame's picture is out of date; the others keep their windows.
        m_Bitmaps.erase(m_nCurrent);
    }
    void SetWindowLevel(int centre, int width, bool toRange) override
    {
        // Counts calls made here, with or without toRange, but not direct calls of
        // SetCurrentWindowLevel.
        ++windowApplications;
        if (!toRange || m_nFrames < 2) {
            SetCurrentWindowLevel(centre, width);
            return;
        }
        std::fill(m_Centre.begin(), m_Centre.end(), centre);
        std::fill(m_Width.begin(), m_Width.end(), width);
        m_Bitmaps.clear();
    }

    // Not owned: the test must keep it alive while the series is in use.
    const CDicomHeader* header = nullptr;  // the data set of every frame, when a test gives one
    int bitmapsBuilt = 0;
    int windowApplications = 0;

private:
    int m_nId = 0;
    int m_nFrames = 0;
    int m_nCurrent = 0;
    QSize m_Size;
    std::vector<int> m_Centre, m_Width;
    std::map<int, QImage> m_Bitmaps;
};
