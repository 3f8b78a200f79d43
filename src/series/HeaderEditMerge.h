#pragma once
// Carrying the edits of a header working copy into the data set they were made for: every
// top-level element that differs from the target's (or is new) replaces or joins it, every
// element of the target that the copy no longer holds is removed. The working copy holds no
// pixel data, so group 7FE0 is never removed. With a series, each change also reaches every
// file of the series (the series itself skips the per-file numbers). The resampling method the
// copy's frames are to be saved with goes along.
class CDicomHeader;
class CDicomSeries;

void MergeHeaderEdits(const CDicomHeader& work, CDicomHeader& target, CDicomSeries* everyFileOf);
