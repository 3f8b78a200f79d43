#pragma once
// ISO-2022-JP as Japanese DICOM text uses it, rewritten to and from EUC-JP. EUC-JP carries the
// same sets (JIS X 0201 katakana, JIS X 0208 and JIS X 0212, which ISO 2022 IR 13, 87 and 159
// designate) without designations, so one stateless converter maps them to Unicode and back.
#include <QByteArray>
#include <QByteArrayView>

namespace platform {

// A byte that no EUC-JP decoder accepts: stands for an ISO-2022-JP unit that fits no set.
inline constexpr char kEucJpInvalidByte = '\xFF';

// Follows the designations ESC ( B, ESC ( J (both read as ASCII, so that 0x5C stays the DICOM
// value delimiter), ESC ( I, ESC $ @, ESC $ B, ESC $ ( B and ESC $ ( D; 8-bit bytes A1-DF are
// half-width katakana whatever is designated (ISO 2022 IR 13 invokes them into GR). Unknown
// escapes are kept as text.
QByteArray Iso2022JpToEucJp(QByteArrayView bytes);

// The sets beyond ASCII that an ISO-2022-JP text may designate: a DICOM value may use only
// those its Specific Character Set declares.
struct Iso2022JpSets {
    bool katakana = true;  // JIS X 0201 katakana (ISO 2022 IR 13)
    bool jis0208 = true;   // JIS X 0208 (ISO 2022 IR 87)
    bool jis0212 = true;   // JIS X 0212 (ISO 2022 IR 159)
};

// Writes each EUC-JP unit with the designation of its set and returns to ASCII at the end, as
// DICOM requires of every value and component group. Units with no 7-bit form, and units of a
// set that sets leaves out, become '?'.
QByteArray EucJpToIso2022Jp(QByteArrayView euc, Iso2022JpSets sets = {});

// Length of the EUC-JP unit that starts the bytes (1 to 3, never beyond their end).
qsizetype EucJpUnitLength(QByteArrayView bytes);

} // namespace platform
