/*
 * Supplies the application's display name and its version, which is fixed at compile time.
 */
#include "platform/ProductVersion.h"

#ifndef ORVEK_VERSION
#define ORVEK_VERSION "0.0.0"
#endif

namespace platform {

QString ProductName()
{
    return QStringLiteral("Orvek DICOM Viewer");
}

QString ProductVersion()
{
    return QStringLiteral(ORVEK_VERSION);
}

} // namespace platform
