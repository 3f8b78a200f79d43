#pragma once
// The one road from a tree's base folder and a relative image path to a loaded header: the path
// goes through the file-ID resolver (so a hostile path opens nothing outside the base folder)
// and only a regular file is opened (a FIFO put in its place would block the open).
#include <QString>

class CDicomHeader;

// The file-system path of the relative path under the base folder when it names a regular
// file; empty otherwise.
QString ResolveImageFile(const QString& baseFolder, const QString& relativePath);

// The header-only load (up to the pixel data) of that file into the data set; false, with the
// data set reset, when the path is refused, the file is missing or does not load.
bool LoadImageHeader(CDicomHeader& dataSet, const QString& baseFolder, const QString& relativePath);
