/*
 * Routes report texts through one replaceable global function pointer, tested on each call.
 */
#include "series/ReportText.h"

SetReportTextFunction g_pfnSetReportText = nullptr;

void SetReportText(const QString& caption, const QString& text)
{
    if (g_pfnSetReportText)
        g_pfnSetReportText(caption, text);
}
