#pragma once
// Conversion of DICOM text values between the bytes of a Specific Character Set (0008,0005)
// and Unicode text. Byte strings returned by the encoders are malloc'd and NUL-terminated; the
// caller frees them with free(). No state is kept: safe on any thread.
#include <QString>

// The code page number for a Specific Character Set value (0: the ANSI code page, Windows-1252).
int CodePageFromCharacterSet(const QString& characterSet);

// Decodes a NUL-terminated byte string (null gives the empty text), person-name groups each
// with their own character set.
QString DecodeCharacterSetText(const char* bytes, const QString& characterSet);
// Encodes text; null only when an allocation fails.
char* EncodeCharacterSetText(const QString& text, const QString& characterSet);

// The same with a single code page for the whole text (no component groups).
QString DecodeSingleGroupText(const char* bytes, const QString& characterSet);
char* EncodeSingleGroupText(const QString& text, const QString& characterSet);
