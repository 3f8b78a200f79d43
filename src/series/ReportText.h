#pragma once
// The report window's set-caption-and-text function, which the long scans of the core call
// once per file. The core has no window: the application sets the pointer at start-up to a
// function that shows the texts in its report window and pumps pending messages, so the user
// interface stays alive during the scan. Null until then, and then nothing is shown.
#include <QString>

using SetReportTextFunction = void (*)(QString caption, QString text);

extern SetReportTextFunction g_pfnSetReportText;

// Calls g_pfnSetReportText when it is set.
void SetReportText(const QString& caption, const QString& text);
