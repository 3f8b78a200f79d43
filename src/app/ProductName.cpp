/*
 * Defines the product name as one constant, shared through its header.
 */
#include "app/ProductName.h"

const QString g_strProductName = QStringLiteral("Orvek DICOM Viewer Vyn");
