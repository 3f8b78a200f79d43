// dicom-probe render FILE OUT.png FRAME [ITEM...]: the annotated rendering of a frame with every
// layer, written as PNG, with the annotations given as items in image coordinates:
//   arrow X0 Y0 X1 Y1 | distance X0 Y0 X1 Y1 | angle X0 Y0 X1 Y1 X2 Y2 | text X Y STRING |
//   roi X0 Y0 X1 Y1
// Prints one line per item: its kind, a tab and its label as the viewer shows it (ROIs: their
// three texts separated by tabs; arrows: the three head corners).
#include "ProbeCommand.h"

#include "platform/CLocaleNumbers.h"
#include "render/AnnotatedFrame.h"
#include "render/AnnotationLayers.h"
#include "series/DicomFrame.h"
#include "series/DicomSeries.h"

#include <QFile>
#include <QImage>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ItemSyntax {
    const char* kind;
    size_t numbers;
    bool text;
};

constexpr ItemSyntax kItems[] = {{"arrow", 4, false}, {"distance", 4, false}, {"angle", 6, false},
                                 {"text", 2, true},   {"roi", 4, false}};

void PrintLine(const QString& kind, const QString& label)
{
    std::printf("%s\t%s\n", qUtf8Printable(kind), qUtf8Printable(label));
}

// Adds one item to the frame and returns the line to print after rendering, or an error.
bool AddItem(CDicomFrame& frame, const std::string& kind, const std::vector<int>& n, const std::string& text,
             std::vector<std::pair<std::string, CAnnotationItem*>>& added)
{
    CAnnotationList& list = frame.m_Annotations;
    if (kind == "arrow") {
        added.emplace_back(kind, list.CreateArrowAnnotation(n[0], n[1], n[2], n[3]));
    } else if (kind == "distance") {
        added.emplace_back(kind, list.CreateDistanceAnnotation(n[0], n[1], n[2], n[3]));
    } else if (kind == "angle") {
        CAnnotationItem* item = list.CreateAngleAnnotation(n[0], n[1], n[2], n[3], n[4], n[5]);
        item->m_Offset = {n[0] + 3, n[1] + 3};
        added.emplace_back(kind, item);
    } else if (kind == "text") {
        CAnnotationItem* item = list.CreateTextAnnotation(QString::fromUtf8(text.c_str()));
        item->m_Offset = {n[0], n[1]};
        added.emplace_back(kind, item);
    } else {
        const size_t before = frame.m_Statistics.size();
        frame.AddRoiStatistics(n[0], n[1], n[2] - n[0], n[3] - n[1], true);
        if (frame.m_Statistics.size() == before)
            return false;
        added.emplace_back(kind, nullptr);
    }
    return true;
}

int RunRender(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return probe::Fail("render takes a file, an output PNG, a frame and items");
    CDicomSeries series;
    if (!series.LoadFile(QFile::decodeName(args[0].c_str())))
        return probe::Fail("not a DICOM image: " + args[0]);
    const int index = platform::ParseLeadingInt(args[2]);
    CDicomFrame* frame = series.GetFrame(index);
    if (!frame || !frame->GetImage())
        return probe::Fail("no such frame: " + args[2]);
    std::vector<std::pair<std::string, CAnnotationItem*>> added;
    for (size_t i = 3; i < args.size();) {
        const ItemSyntax* syntax = nullptr;
        for (const ItemSyntax& candidate : kItems)
            if (args[i] == candidate.kind)
                syntax = &candidate;
        if (!syntax)
            return probe::Fail("unknown item: " + args[i]);
        const size_t needed = syntax->numbers + (syntax->text ? 1 : 0);
        if (args.size() - i - 1 < needed)
            return probe::Fail("too few values for " + args[i]);
        std::vector<int> numbers;
        for (size_t k = 0; k < syntax->numbers; ++k)
            numbers.push_back(platform::ParseLeadingInt(args[i + 1 + k]));
        const std::string text = syntax->text ? args[i + 1 + syntax->numbers] : std::string();
        if (!AddItem(*frame, args[i], numbers, text, added))
            return probe::Fail("the ROI could not be measured: " + args[i]);
        i += 1 + needed;
    }
    const std::unique_ptr<QImage> rendered = RenderAnnotatedFrame(&series, index, AnnotationLayerChoice{});
    if (!rendered)
        return probe::Fail("the frame could not be rendered");
    if (!rendered->save(QFile::decodeName(args[1].c_str()), "PNG"))
        return probe::Fail("cannot write " + args[1]);
    size_t roi = 0;
    const int columns = frame->m_nWidth;
    for (const auto& [kind, item] : added) {
        const QString name = QString::fromStdString(kind);
        if (kind == "distance") {
            const DistanceLabel label = FormatDistanceLabel(series, index, *item);
            PrintLine(name, label.second.isEmpty() ? label.first : label.first + QLatin1Char('\t') + label.second);
        } else if (kind == "arrow") {
            const QPoint p0(item->m_Points[0].x, item->m_Points[0].y), p1(item->m_Points[1].x, item->m_Points[1].y);
            const auto head = ComputeArrowHeadCorners(p0, p1, ComputeArrowHeadSize(columns));
            PrintLine(name, QString::asprintf("%d,%d %d,%d %d,%d", head[0].x(), head[0].y(), head[1].x(), head[1].y(),
                                              head[2].x(), head[2].y()));
        } else if (kind == "roi") {
            const auto texts = FormatRoiTexts(frame->m_Statistics[roi], int(roi) + 1);
            ++roi;
            PrintLine(name, texts[0] + QLatin1Char('\t') + texts[1] + QLatin1Char('\t') + texts[2]);
        } else {
            PrintLine(name, item->m_strLabel);
        }
    }
    return 0;
}

const probe::RegisterCommand kRender("render", "FILE OUT.png FRAME [ITEM...]", RunRender);

} // namespace
