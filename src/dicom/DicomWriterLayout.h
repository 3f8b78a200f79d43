#pragma once
// The encoding choices that the writer and the encoded-size computations must share, so that a
// size computed for an element is the number of bytes the writer produces for it.
#include "dicom/DicomConstants.h"

#include <QString>
#include <cstddef>
#include <cstdint>

class CDicomHeader;
class CDicomTag;

namespace dicomlayout {

// The shared numbers under the names the writer's files have used.
using ::kLargestDefinedLength;
using ::kUndefinedLength;

// Whether the element's VR is only a guess from its value (no stream or dictionary gave one):
// private elements of implicit-VR data and elements built without a VR.
bool HasGuessedVR(const CDicomTag& element);
// The VR written for the element (never empty): its own VR; for a guessed VR, SQ when the
// element holds items and UN otherwise, since a guess may not fit the value (a private text
// guessed CS that holds lower-case letters) and UN is what the reader takes as stored.
QString WrittenVR(const CDicomTag& element);

// How many elements at the head of the top-level list are written before the meta group: those
// up to the first element of a group above 0001. Elements of groups 0000-0001 further down the
// list are written where they stand, among the data set's elements.
size_t HeadElementCount(const CDicomHeader& header);
// Whether a top-level element outside group 0002 is written: a group length only when the data
// set's group-length flag is set.
bool IsWrittenAtTopLevel(const CDicomHeader& header, const CDicomTag& element);

// A data set with meta information whose syntax is deflated explicit VR little endian: what
// follows the meta group is written through raw deflate.
bool IsDeflatedStream(const CDicomHeader& header);

// Item (FFFE,E000).
bool IsItem(const CDicomTag& element);
// (7FE0,0010) held as fragment items (or of undefined length without any).
bool IsEncapsulatedPixelData(const CDicomTag& element);
// Written as a sequence: VR SQ; or undefined length and VR UN, or no VR, or any VR in an
// implicit-VR data set. (The normaliser gives an element without VR its VR before a write.)
bool IsWrittenAsSequence(const CDicomTag& element, bool explicitVR);
// A sequence child written with an item header and its children below it.
bool IsWrittenAsItem(const CDicomTag& child);
// The top-level pixel data held frame by frame (a pixel-data element without frames but with
// value bytes of its own is written as a plain element); written from its frames when the
// syntax is uncompressed.
bool IsFramePixelData(const CDicomTag& element);
// IsUncompressedSyntax of the data set, asked once (it reads (0002,0010) each time) for a
// data set that does not change while the answer is used.
class CSyntaxQuestion {
public:
    explicit CSyntaxQuestion(const CDicomHeader& header) : m_Header(header) {}
    bool IsUncompressed() const;

private:
    const CDicomHeader& m_Header;
    mutable int m_nUncompressed = -1;
};
// Sum of the frame sizes (frames joined at bit offsets: the bytes that hold all their bits),
// plus the pad byte when that is odd.
uint64_t NativePixelDataLength(const CDicomHeader& header, const CDicomTag& pixelData);

// Whether explicit VR writes the VR with two reserved bytes and a 32-bit length: the same
// list of VRs that the reader reads in that form.
bool HasLongLengthForm(const QString& vr);
// Bytes after the tag: explicit VR: 2 VR bytes and 2 length bytes, plus the 32-bit length for
// the long-length VRs; implicit VR: the 32-bit length.
uint32_t HeaderSize(const QString& vr, bool explicitVR);

} // namespace dicomlayout
