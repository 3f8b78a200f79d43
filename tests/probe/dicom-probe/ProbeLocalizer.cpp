// dicom-probe localizer SCOUT IMAGE: where the plane of IMAGE cuts SCOUT, as the views draw
// localizer lines: IMAGE's corners ("corners", top-left, top-right, bottom-left, bottom-right)
// and the ends of its two centre lines ("centre", top, bottom, left, right) in SCOUT's pixels,
// or "none" when the geometry of either file cannot be used.
#include "ProbeCommand.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "series/ScoutCalc.h"

#include <cstdio>

namespace {

struct PlaneTexts {
    QString position, orientation, spacing;
    uint32_t columns = 0, rows = 0;
};

// The texts as the views hand them over: display texts of the top-level attributes, trimmed.
QString TrimmedText(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    const CDicomTag* tag = header.FindTag(group, element);
    return tag ? tag->FormatTagValue(header.GetSpecificCharacterSet()).trimmed() : QString();
}

PlaneTexts ReadPlane(const CDicomHeader& header)
{
    return {TrimmedText(header, 0x0020, 0x0032), TrimmedText(header, 0x0020, 0x0037),
            TrimmedText(header, 0x0028, 0x0030), header.m_nColumns, header.m_nRows};
}

void PrintPoints(const char* name, std::initializer_list<ScoutPoint> points)
{
    std::printf("%s", name);
    for (const ScoutPoint& point : points)
        std::printf(" %d %d", point.x, point.y);
    std::printf("\n");
}

int RunLocalizer(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return probe::Fail("localizer takes SCOUT and IMAGE");
    CDicomHeader scout, image;
    if (!scout.LoadHeader(QString::fromStdString(args[0]), true))
        return probe::Fail("cannot load " + args[0]);
    if (!image.LoadHeader(QString::fromStdString(args[1]), true))
        return probe::Fail("cannot load " + args[1]);
    const PlaneTexts a = ReadPlane(scout), b = ReadPlane(image);
    CScoutCalc calc;
    if (!calc.Compute(a.position, a.orientation, a.spacing, a.columns, a.rows, b.position, b.orientation, b.spacing,
                      b.columns, b.rows)) {
        std::printf("none\n");
        return 0;
    }
    PrintPoints("corners", {calc.m_TopLeft, calc.m_TopRight, calc.m_BottomLeft, calc.m_BottomRight});
    PrintPoints("centre", {calc.m_Top, calc.m_Bottom, calc.m_Left, calc.m_Right});
    return 0;
}

const probe::RegisterCommand kLocalizerCommand("localizer", "SCOUT IMAGE", RunLocalizer);

} // namespace
