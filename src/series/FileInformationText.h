#pragma once
// The text of View > File Information: for every frame of a series, in display order, a block
// naming the frame's source file, and the file's size, times and permissions when the file
// system can tell them.
#include <QString>

class CDicomSeries;

// One frame's block; path is the full path of its source file (empty: a frame without file,
// shown with empty name and folder lines).
QString FileInformationBlock(int frame, const QString& path);
// The blocks of every frame of the series (empty for a series of no frames).
QString FileInformationText(const CDicomSeries& series);
