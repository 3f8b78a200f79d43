#pragma once
// Conversion between the Windows code pages that DICOM character sets map to and Unicode.
// Code page 0 (and 1252) is Windows-1252 with all 256 bytes mapped, as Windows maps them; the
// others run through the C library's iconv. Conversions never stop at a bad unit: bytes that a
// code page cannot decode become U+FFFD and characters it cannot hold become '?', the way the
// Windows conversions behave. Converters are cached per thread, so calls may run on any thread.
#include "platform/Iso2022Jp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

inline constexpr int kAnsiCodePage = 0;

// The code pages known here: 0 and 1252 (Windows-1252), 28591-28599 (ISO 8859-1 to -9), 874,
// 932, 949, 51949, 54936 (GB18030), 65001 (UTF-8) and 50222 (ISO-2022-JP).
bool IsSupportedCodePage(int codePage);

// Decodes bytes; an unsupported code page gives the empty text.
QString CodePageToUnicode(int codePage, QByteArrayView bytes);

// Encodes text; an unsupported code page gives no bytes. Code page 50222 may use every set it
// knows.
QByteArray UnicodeToCodePage(int codePage, QStringView text);

// Encodes text as ISO-2022-JP (code page 50222) in the given sets only; characters of other
// sets become '?'.
QByteArray UnicodeToIso2022Jp(QStringView text, Iso2022JpSets sets);

} // namespace platform
