#pragma once
// The product's name and version, as the build defines them.
#include <QString>

namespace platform {

QString ProductName();     // "Orvek DICOM Viewer"
QString ProductVersion();  // the project version, "major.minor.patch"

} // namespace platform
