#pragma once
// The figure of available memory that the open dialogs show and the document's loading uses.
#include <string_view>

// Available physical memory in MiB divided by 1.25 (a safety margin); 0 when unknown.
double GetAvailableMemoryMB();

// The same figure from the text of /proc/meminfo (its MemAvailable line); 0 when the text
// has no readable MemAvailable line.
double AvailableMemoryMBFromMeminfo(std::string_view meminfo);
