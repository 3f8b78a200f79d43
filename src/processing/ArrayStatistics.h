#pragma once
// The statistics that combine kernel responses (count >= 1; the input is never changed).
double ArrayMean(const int* values, int count);
// The product multiplied in double precision from 1.0 in array order, raised to 1 / count.
double ArrayGeometricMean(const int* values, int count);
// count / (sum of 1 / value); a 0 among the values gives 0.
double ArrayHarmonicMean(const int* values, int count);
double ArrayMin(const int* values, int count);
// The element at index count / 2 of an ascending sorted copy; 0 when the copy cannot be had.
double ArrayMedian(const int* values, int count);
double ArrayMax(const int* values, int count);
