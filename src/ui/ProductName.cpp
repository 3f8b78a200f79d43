/*
 * Defines three shared strings; the header's extern declarations give these constants external
 * linkage.
 */
#include "ui/ProductName.h"

const QString g_strProductName = QStringLiteral("Orvek DICOM Viewer Vyn");
const QString g_strMakerSupportAddress = QStringLiteral("support@kandrelix.example");
const QString g_strMakerWebSite = QStringLiteral("https://www.kandrelix.example/orvek/");
