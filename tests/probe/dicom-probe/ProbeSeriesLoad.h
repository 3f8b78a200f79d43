#pragma once
// Series as the viewer opens them, for the series, mpr and bitmap commands: one file, every
// file of a folder grouped by series, or a DICOMDIR's series.
#include <QString>
#include <memory>
#include <vector>

class CDicomSeries;
class MCImage;

namespace probe {

// The series at path in the order they are opened; empty, with the reason in error, when
// none loads.
std::vector<std::unique_ptr<CDicomSeries>> LoadSeriesAt(const QString& path, bool onDemand, std::string* error);

// The 16 lower-case hex digits of the image digest's hash, "none" without image.
std::string ImageHash(const MCImage* image);

} // namespace probe
