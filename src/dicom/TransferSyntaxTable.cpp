/*
 * Answers questions about DICOM transfer syntaxes from one constant array fixed at compile time. A
 * caller finds a row by its UID, reads the encoding flags from it and turns the row's compression
 * into the text the pixel module works with. The same array can also be walked from start to end,
 * to go the other way from a compression to its UIDs. No state is changed here, so calls need no
 * order and no lock, and the returned pointers stay valid for the whole run and must not be freed.
 */
#include "dicom/TransferSyntaxTable.h"

#include <iterator>
#include <strings.h>

namespace {

using C = SyntaxCompression;

// In row order: the first matching row answers. The compressions are those the pixel module has
// always given (1.2.840.10008.1.2.4.59 goes to the lossless JPEG decoder, whose library build
// reads it).
constexpr TransferSyntax kSyntaxes[] = {
    {"1.2.840.10008.1.2", "Implicit VR Little Endian", false, true, false, C::None},
    {"1.2.840.10008.1.2.1", "Explicit VR Little Endian", true, true, false, C::None},
    {"1.2.840.10008.1.2.1.99", "Deflated Explicit VR Little Endian", true, true, true, C::None},
    {"1.2.840.10008.1.2.2", "Explicit VR Big Endian", true, false, false, C::None},
    {"1.2.840.10008.1.20", "Papyrus 3 Implicit VR Little Endian", false, true, false, C::None},
    {"1.2.840.10008.1.2.4.50", "JPEG Baseline (Process 1)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.51", "JPEG Extended (Process 2 & 4)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.52", "JPEG Extended (Process 3 & 5)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.53", "JPEG Spectral Selection, Non-Hierarchical (Process 6 & 8)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.54", "JPEG Spectral Selection, Non-Hierarchical (Process 7 & 9)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.55", "JPEG Full Progression, Non-Hierarchical (Process 10 & 12)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.56", "JPEG Full Progression, Non-Hierarchical (Process 11 & 13)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.60", "JPEG Extended, Hierarchical (Process 17 & 19)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.61", "JPEG Spectral Selection, Hierarchical (Process 20 & 22)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.62", "JPEG Spectral Selection, Hierarchical (Process 21 & 23)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.63", "JPEG Full Progression, Hierarchical (Process 24 & 26)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.64", "JPEG Full Progression, Hierarchical (Process 25 & 27)", true, true, false, C::Jpeg},
    {"1.2.840.10008.1.2.4.57", "JPEG Lossless, Non-Hierarchical (Process 14)", true, true, false, C::JpegLossless},
    {"1.2.840.10008.1.2.4.58", "JPEG Lossless, Non-Hierarchical (Process 15)", true, true, false, C::JpegLossless},
    {"1.2.840.10008.1.2.4.59", "JPEG Extended, Hierarchical (Process 16 & 18)", true, true, false, C::JpegLossless},
    {"1.2.840.10008.1.2.4.65", "JPEG Lossless, Hierarchical (Process 28)", true, true, false, C::JpegLossless},
    {"1.2.840.10008.1.2.4.66", "JPEG Lossless, Hierarchical (Process 29)", true, true, false, C::JpegLossless},
    {"1.2.840.10008.1.2.4.70", "JPEG Lossless, First-Order Prediction (Process 14, Selection Value 1)", true, true, false, C::JpegLossless},
    {"1.2.840.10008.1.2.4.80", "JPEG-LS Lossless", true, true, false, C::JpegLsLossless},
    {"1.2.840.10008.1.2.4.81", "JPEG-LS Lossy (Near-Lossless)", true, true, false, C::JpegLsLossy},
    {"1.2.840.10008.1.2.4.90", "JPEG 2000 (Lossless Only)", true, true, false, C::Jpeg2000Lossless},
    {"1.2.840.10008.1.2.4.91", "JPEG 2000", true, true, false, C::Jpeg2000Lossy},
    {"1.2.840.10008.1.2.5", "RLE Lossless", true, true, false, C::Rle},
};

} // namespace

namespace transfersyntax {

// With end() this forms a half-open range over the static array: end() points one past the last
// row and must not be dereferenced.
const TransferSyntax* begin() { return std::begin(kSyntaxes); }
const TransferSyntax* end() { return std::end(kSyntaxes); }

const TransferSyntax* Find(std::string_view uid)
{
    // A linear scan is enough for a table this short, and it keeps the rule that the first
    // matching row answers.
    for (const TransferSyntax& row : kSyntaxes) {
        const std::string_view rowUid(row.uid);
        // The lengths must agree first, since strncasecmp looks at no more than uid.size()
        // characters: without that test "1.2.840.10008.1" would match the first row as a prefix,
        // and an empty uid would match anything. The bound also means uid needs no terminating
        // NUL. Padding left on a UID counts as characters and makes the search fail.
        if (rowUid.size() == uid.size() && strncasecmp(rowUid.data(), uid.data(), uid.size()) == 0)
            return &row;
    }
    return nullptr;
}

// These texts are not the row names: the row says "JPEG 2000", the compression "JPEG2000 Lossy".
// The two cannot stand in for each other.
const char* CompressionName(SyntaxCompression compression)
{
    // Without a default label the compiler can warn when a new enumerator has no case here.
    switch (compression) {
    case C::None: return "NONE";
    case C::Jpeg: return "JPEG";
    case C::JpegLossless: return "JPEG Lossless";
    case C::JpegLsLossless: return "JPEG-LS Lossless";
    case C::JpegLsLossy: return "JPEG-LS Lossy";
    case C::Jpeg2000Lossless: return "JPEG2000 Lossless";
    case C::Jpeg2000Lossy: return "JPEG2000 Lossy";
    case C::Rle: return "RLE";
    }
    // Reached only by a value outside the enumerators, such as 8 cast to SyntaxCompression, which
    // its uint8_t can hold.
    return "UNKNOWN";
}

} // namespace transfersyntax
