#pragma once
// The headers of a series' files as text files (the header dialog's text layout).
#include <QString>
#include <functional>

class CDicomSeries;

// Writes folder (ending in '/') + base name + ".txt" for every distinct file of the series,
// each through a temporary file renamed over the target. When one cannot be written,
// failed (path) says whether to go on with the next file. The number of files written.
int ExportHeadersToText(const CDicomSeries& series, const QString& folder,
                        const std::function<bool(const QString& path)>& failed);
