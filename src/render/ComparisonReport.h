#pragma once
// The comparison of two DICOM files as one HTML page: a heading with both paths and a table with
// one row per top-level tag, in the order and pairing of the comparison list, coloured like it.
#include <QString>

class CDicomHeader;

// Writes the page (lines ending in CR LF) to the target through a temporary file renamed over
// it. False when either data set is missing, or the page cannot be created or written; the
// target is then as it was.
bool ExportComparisonHtml(const QString& target, const QString& leftPath, CDicomHeader* left,
                          const QString& rightPath, CDicomHeader* right);
