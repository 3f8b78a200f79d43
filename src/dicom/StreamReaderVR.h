#pragma once
// What the stream reader needs to know of VRs beyond the element's own rules: the unit in
// which big-endian values are swapped, and a cheap way to give an element the VR read from the
// stream.
#include <QString>
#include <cstdint>

class CDicomVR;

namespace streamvr {

// The unit in which a value of the VR is byte-swapped in big endian: 2 for OW, SS, US, AT; 4 for
// SL, UL, FL, OF, OL; 8 for FD, OD, SV, UV, OV; 0 for values taken as stored.
unsigned SwapUnitSize(const QString& vr);
// Reverses the bytes of every whole unit of the block.
void SwapUnits(uint8_t* bytes, uint64_t length, unsigned unit);

// Sets the own VR from two stream characters, upper-cased (shared texts for letter pairs).
void AssignVR(CDicomVR& vr, char first, char second);

} // namespace streamvr
