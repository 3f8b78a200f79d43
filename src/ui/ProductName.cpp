#include "ui/ProductName.h"

const QString g_strProductName = QStringLiteral("Orvek DICOM Viewer Vyn");
