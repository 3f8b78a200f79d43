/*
 * Converts between ISO-2022-JP, where escape sequences switch the meaning of 7-bit bytes, and
 * EUC-JP, where each unit shows its set by its lead byte. Decoding walks the bytes with the
 * current set as its only state and raises the high bit of double-byte and katakana codes.
 * Encoding splits the text with EucJpUnitLength, clears those bits and writes an escape whenever
 * the set changes. Neither direction fails: what does not fit becomes an invalid byte when
 * decoding and '?' when encoding.
 */
#include "platform/Iso2022Jp.h"

namespace platform {
namespace {

constexpr char kEscape = '\x1B';
constexpr unsigned char kEucSingleShift2 = 0x8E;  // JIS X 0201 katakana follows
constexpr unsigned char kEucSingleShift3 = 0x8F;  // JIS X 0212 follows

enum class CharSet { Ascii, Katakana, Jis0208, Jis0212 };

struct Designation {
    QByteArrayView escape;
    CharSet set;
    bool changesSet;  // false for announcers and G1 designations, which leave G0 as it is
};

// Longest sequences first, so that ESC $ ( D is never taken for a shorter one.
const Designation kDesignations[] = {
    {"\x1B$(D", CharSet::Jis0212, true},
    {"\x1B$(B", CharSet::Jis0208, true},
    {"\x1B$@", CharSet::Jis0208, true},
    {"\x1B$B", CharSet::Jis0208, true},
    {"\x1B(B", CharSet::Ascii, true},
    {"\x1B(J", CharSet::Ascii, true},
    {"\x1B(I", CharSet::Katakana, true},
    {"\x1B&@", CharSet::Ascii, false},  // JIS X 0208-1990 announcer, followed by ESC $ B
    {"\x1B)I", CharSet::Ascii, false},  // katakana into G1: the GR bytes below need no state
};

const Designation* MatchDesignation(QByteArrayView rest)
{
    // The first match wins, so table order matters. A sequence cut short by the end of the text
    // matches nothing, and its ESC is then kept as a plain byte.
    for (const Designation& designation : kDesignations)
        if (rest.startsWith(designation.escape))
            return &designation;
    return nullptr;
}

bool IsGraphic94(unsigned char byte)
{
    return byte >= 0x21 && byte <= 0x7E;
}

QByteArrayView EscapeFor(CharSet set)
{
    switch (set) {
    case CharSet::Katakana: return "\x1B(I";
    case CharSet::Jis0208: return "\x1B$B";
    case CharSet::Jis0212: return "\x1B$(D";
    case CharSet::Ascii: break;
    }
    return "\x1B(B";
}

} // namespace

QByteArray Iso2022JpToEucJp(QByteArrayView bytes)
{
    QByteArray euc;
    euc.reserve(bytes.size() + bytes.size() / 2);
    CharSet set = CharSet::Ascii;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == kEscape) {
            if (const Designation* designation = MatchDesignation(bytes.sliced(i))) {
                // An announcer or G1 designation is skipped without touching the current set.
                if (designation->changesSet)
                    set = designation->set;
                i += designation->escape.size();
            } else {
                euc += kEscape;
                ++i;
            }
            continue;
        }
        // Tested before the current set is looked at, so 0xB1 becomes 8E B1 even while a
        // double-byte set is designated.
        if (byte >= 0xA1 && byte <= 0xDF) {
            euc += static_cast<char>(kEucSingleShift2);
            euc += static_cast<char>(byte);
            ++i;
            continue;
        }
        if (byte >= 0x80) {
            euc += kEucJpInvalidByte;
            ++i;
            continue;
        }
        // Controls and space stand for themselves in every set. They do not reset it, so a line
        // break leaves the designation in force.
        if (!IsGraphic94(byte) || set == CharSet::Ascii) {
            euc += static_cast<char>(byte);
            ++i;
            continue;
        }
        if (set == CharSet::Katakana) {
            // The katakana set ends at 0x5F. Here 0x31 becomes 8E B1, the same unit its 8-bit form
            // 0xB1 gives.
            if (byte <= 0x5F) {
                euc += static_cast<char>(kEucSingleShift2);
                euc += static_cast<char>(byte | 0x80);
            } else {
                euc += kEucJpInvalidByte;
            }
            ++i;
            continue;
        }
        // A double-byte set: both bytes must be graphic, else the lone byte is bad.
        if (i + 1 >= bytes.size() || !IsGraphic94(static_cast<unsigned char>(bytes[i + 1]))) {
            // Only the first byte is consumed. The next one is read afresh, so an ESC there still
            // switches the set.
            euc += kEucJpInvalidByte;
            ++i;
            continue;
        }
        // The pair 30 21 becomes B0 A1 in JIS X 0208 and 8F B0 A1 in JIS X 0212; the prefix is all
        // that tells them apart.
        if (set == CharSet::Jis0212)
            euc += static_cast<char>(kEucSingleShift3);
        euc += static_cast<char>(byte | 0x80);
        euc += static_cast<char>(bytes[i + 1] | 0x80);
        i += 2;
    }
    return euc;
}

QByteArray EucJpToIso2022Jp(QByteArrayView euc, Iso2022JpSets sets)
{
    QByteArray out;
    out.reserve(euc.size() + 8);
    CharSet current = CharSet::Ascii;
    // Writes an escape only on a change, so a run of characters from one set shares a single
    // designation.
    auto designate = [&](CharSet set) {
        if (current != set) {
            out += EscapeFor(set);
            current = set;
        }
    };
    qsizetype i = 0;
    while (i < euc.size()) {
        // At least 1 here, since bytes remain, so the loop advances. A unit cut off by the end
        // comes out shorter than its lead calls for, fails the length tests below and becomes '?'.
        const qsizetype length = EucJpUnitLength(euc.sliced(i));
        const auto lead = static_cast<unsigned char>(euc[i]);
        if (lead < 0x80) {
            designate(CharSet::Ascii);
            out += static_cast<char>(lead);
        } else if (lead == kEucSingleShift2 && length == 2 && sets.katakana) {
            designate(CharSet::Katakana);
            out += static_cast<char>(euc[i + 1] & 0x7F);
        } else if (lead == kEucSingleShift3 && length == 3 && sets.jis0212) {
            designate(CharSet::Jis0212);
            out += static_cast<char>(euc[i + 1] & 0x7F);
            out += static_cast<char>(euc[i + 2] & 0x7F);
        } else if (lead >= 0xA1 && lead <= 0xFE && length == 2 && sets.jis0208) {
            designate(CharSet::Jis0208);
            out += static_cast<char>(lead & 0x7F);
            out += static_cast<char>(euc[i + 1] & 0x7F);
        } else {
            // Without the return to ASCII, a '?' after kanji would be read as half of a
            // double-byte character.
            designate(CharSet::Ascii);
            out += '?';
        }
        // Skips the whole unit, so an unsupported character gives one '?' and not one for each
        // byte.
        i += length;
    }
    designate(CharSet::Ascii);
    return out;
}

qsizetype EucJpUnitLength(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    // ASCII and bytes that lead no longer unit, such as 0xFF, count as units of one byte.
    qsizetype length = 1;
    if (lead == kEucSingleShift3)
        length = 3;
    else if (lead == kEucSingleShift2 || (lead >= 0xA1 && lead <= 0xFE))
        length = 2;
    return length < bytes.size() ? length : bytes.size();
}

} // namespace platform
