#pragma once
// The product name: the main window's caption, the settings' application name and the
// folder of the presets file in the user's data folder.
#include <QString>

extern const QString g_strProductName;  // "Orvek DICOM Viewer Vyn"

// The maker's support address and web site: the about box shows them, the Help menu opens them.
extern const QString g_strMakerSupportAddress;
extern const QString g_strMakerWebSite;
