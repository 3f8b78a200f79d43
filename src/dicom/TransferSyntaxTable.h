#pragma once
// Every transfer syntax the program knows, in one table: its UID, its name, how the data set
// after the meta group is encoded, and the compression name of the pixel module (the one switch
// by which frames are decoded and encoded). Detection, the syntax predicates, the frame
// decoders (through the compression name) and the writer all ask this table.
#include <cstdint>
#include <string_view>

// The pixel data's compression as the pixel module names it.
enum class SyntaxCompression : uint8_t {
    None,
    Jpeg,
    JpegLossless,
    JpegLsLossless,
    JpegLsLossy,
    Jpeg2000Lossless,
    Jpeg2000Lossy,
    Rle,
};

struct TransferSyntax {
    const char* uid;
    const char* name;
    bool explicitVR;      // elements after the meta group in explicit VR
    bool littleEndian;
    bool deflated;        // the data set after the meta group through raw deflate
    SyntaxCompression compression;
};

namespace transfersyntax {

inline constexpr const char* kImplicitLittleEndian = "1.2.840.10008.1.2";
inline constexpr const char* kExplicitLittleEndian = "1.2.840.10008.1.2.1";
inline constexpr const char* kDeflatedExplicitLittleEndian = "1.2.840.10008.1.2.1.99";
inline constexpr const char* kExplicitBigEndian = "1.2.840.10008.1.2.2";
inline constexpr const char* kJpegLosslessFirstOrder = "1.2.840.10008.1.2.4.70";
inline constexpr const char* kRleLossless = "1.2.840.10008.1.2.5";

// Every row, in table order (for a compression: the UIDs that carry it).
const TransferSyntax* begin();
const TransferSyntax* end();
// The row of the UID, compared ignoring case; null for a UID the table does not hold.
const TransferSyntax* Find(std::string_view uid);
// The pixel module's name of a compression: "NONE", "JPEG", "JPEG Lossless",
// "JPEG-LS Lossless", "JPEG-LS Lossy", "JPEG2000 Lossless", "JPEG2000 Lossy" or "RLE".
const char* CompressionName(SyntaxCompression compression);

} // namespace transfersyntax
