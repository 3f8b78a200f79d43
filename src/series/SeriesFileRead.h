#pragma once
// How a whole-series load reads each of its files (frames decoded, a header copy made), shared
// by the load and by the prefetch that reads a coming load's files ahead of it.
#include "dicom/DicomHeader.h"
#include "pixel/DicomFile.h"

#include <QString>

#include <memory>

struct SeriesFileRead {
    std::unique_ptr<CDicomFile> file;          // null when the path names no regular file or it did not load
    std::unique_ptr<CDicomHeader> headerCopy;  // the file's data set without its pixel data
};

// Whether a load reads the path: a regular file (a missing file, a folder or a device is skipped).
bool IsSeriesFile(const QString& path);
// The regular file at the path, loaded with every frame decoded, and its header copy.
SeriesFileRead ReadSeriesFile(const QString& path);
// A copy of the file's data set without its pixel data.
std::unique_ptr<CDicomHeader> HeaderCopyOf(const CDicomFile& file);
// Threads that read and decode native files: such a load is bound by memory bandwidth (each
// file is read into its image and scanned once), which a few cores fill; more only queue for
// the memory and the process's memory map. Compressed files use every core.
int NativeLoadThreads();
