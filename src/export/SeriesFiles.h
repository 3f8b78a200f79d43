#pragma once
// The distinct files of a series gathered in one pass, in the order of their first frame (the
// order of CDicomSeries::GetDistinctFile), for exports that visit every file.
#include <vector>

class CDicomFile;
class CDicomSeries;

std::vector<CDicomFile*> DistinctFiles(const CDicomSeries& series);
