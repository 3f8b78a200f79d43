#pragma once
// The record offsets of a DICOMDIR data set: (0004,1200) and (0004,1202) at top level and each
// record's (0004,1400) and (0004,1420), filled from the encoded sizes of the elements, so that
// every offset is the byte position (from the start of the file) of the item tag of a record.
// The records must lie flat and depth first (PATIENT, its STUDY records, each followed by its
// SERIES records, each followed by its IMAGE records), as the DICOMDIR writer lays them out.
class CDicomHeader;

// Changes nothing without a top-level (0004,1220); each offset element must be present with
// 4 bytes of value.
void ComputeDicomDirOffsets(CDicomHeader& dataSet);
