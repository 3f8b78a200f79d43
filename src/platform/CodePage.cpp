#include "platform/CodePage.h"

#include "platform/Iso2022Jp.h"

#include <QList>

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr char32_t kReplacementCharacter = U'\uFFFD';
constexpr char kDefaultCharacter = '?';
constexpr int kIso2022JpCodePage = 50222;

// Windows-1252 bytes 0x80-0x9F. The five bytes the standard leaves undefined (81, 8D, 8F, 90,
// 9D) map to the C1 controls of the same value, as Windows maps them; the C library rejects
// them, which would make such values unreadable.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsWindows1252(int codePage)
{
    return codePage == kAnsiCodePage || codePage == 1252;
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte <= 0x9F) ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

char EncodeWindows1252Char(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    const auto* found = std::find(std::begin(kWindows1252High), std::end(kWindows1252High), c);
    if (found == std::end(kWindows1252High))
        return kDefaultCharacter;
    return static_cast<char>(0x80 + (found - std::begin(kWindows1252High)));
}

QByteArray EncodeWindows1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (char32_t c : text.toUcs4())
        bytes += EncodeWindows1252Char(c);
    return bytes;
}

// The iconv name of each code page the C library converts.
const char* IconvName(int codePage)
{
    switch (codePage) {
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28593: return "ISO-8859-3";
    case 28594: return "ISO-8859-4";
    case 28595: return "ISO-8859-5";
    case 28596: return "ISO-8859-6";
    case 28597: return "ISO-8859-7";
    case 28598: return "ISO-8859-8";
    case 28599: return "ISO-8859-9";
    case 874: return "CP874";
    case 932: return "CP932";  // not SHIFT_JIS, which reads 0x5C as a yen sign
    case 949: return "CP949";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 65001: return "UTF-8";
    case kIso2022JpCodePage: return "EUC-JP";  // through the ISO-2022-JP transcoder
    default: return nullptr;
    }
}

const char* NativeUtf32()
{
    return std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
}

// iconv handles keep conversion state, so each thread keeps its own, opened on first use.
class IconvHandles {
public:
    IconvHandles() = default;
    IconvHandles(const IconvHandles&) = delete;
    IconvHandles& operator=(const IconvHandles&) = delete;
    ~IconvHandles()
    {
        for (const Entry& entry : m_entries)
            if (entry.handle != InvalidHandle())
                iconv_close(entry.handle);
    }

    // A handle in its initial state, or InvalidHandle() when the C library lacks the pair.
    iconv_t Get(const char* to, const char* from)
    {
        for (const Entry& entry : m_entries) {
            if (std::strcmp(entry.to, to) == 0 && std::strcmp(entry.from, from) == 0) {
                if (entry.handle != InvalidHandle())
                    iconv(entry.handle, nullptr, nullptr, nullptr, nullptr);
                return entry.handle;
            }
        }
        m_entries.push_back(Entry{to, from, iconv_open(to, from)});
        return m_entries.back().handle;
    }

    static iconv_t InvalidHandle() { return reinterpret_cast<iconv_t>(-1); }

private:
    struct Entry {
        const char* to;
        const char* from;
        iconv_t handle;
    };
    std::vector<Entry> m_entries;
};

IconvHandles& ThreadHandles()
{
    thread_local IconvHandles handles;
    return handles;
}

using UnitLength = qsizetype (*)(QByteArrayView rest);

qsizetype SingleByte(QByteArrayView)
{
    return 1;
}

// Runs one conversion to its end, the shift back to the initial state included. Each unit that
// iconv refuses calls onBadUnit and is skipped (badUnitLength bytes of what remains); a unit cut
// off by the end of the input calls it once more and ends the input. Every output chunk goes to
// onOutput.
template <typename OnOutput, typename OnBadUnit>
bool RunIconv(iconv_t handle, QByteArrayView input, UnitLength badUnitLength,
              OnOutput onOutput, OnBadUnit onBadUnit)
{
    char* in = const_cast<char*>(input.data());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        onOutput(buffer, static_cast<size_t>(out - buffer));
        if (result != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        if (error == EILSEQ) {
            onBadUnit();
            const auto rest = static_cast<qsizetype>(inLeft);
            const auto skip = static_cast<size_t>(
                std::clamp<qsizetype>(badUnitLength(QByteArrayView(in, rest)), 1, rest));
            in += skip;
            inLeft -= skip;
        } else if (error == EINVAL) {
            onBadUnit();
            inLeft = 0;
        } else {
            return false;
        }
    }
    for (;;) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(handle, nullptr, nullptr, &out, &outLeft);
        const int error = errno;
        onOutput(buffer, static_cast<size_t>(out - buffer));
        if (result != static_cast<size_t>(-1))
            return true;
        if (error != E2BIG)
            return false;
    }
}

QString IconvDecode(const char* name, QByteArrayView bytes, UnitLength badUnitLength)
{
    iconv_t handle = ThreadHandles().Get(NativeUtf32(), name);
    if (handle == IconvHandles::InvalidHandle())
        return {};
    std::u32string decoded;
    decoded.reserve(static_cast<size_t>(bytes.size()));
    RunIconv(
        handle, bytes, badUnitLength,
        [&](const char* chunk, size_t size) {
            const size_t count = size / sizeof(char32_t);
            const size_t start = decoded.size();
            decoded.resize(start + count);
            std::memcpy(decoded.data() + start, chunk, count * sizeof(char32_t));
        },
        [&] { decoded += kReplacementCharacter; });
    return QString::fromUcs4(decoded.data(), static_cast<qsizetype>(decoded.size()));
}

QByteArray IconvEncode(const char* name, QStringView text)
{
    iconv_t handle = ThreadHandles().Get(name, NativeUtf32());
    if (handle == IconvHandles::InvalidHandle())
        return {};
    // Lone surrogates become U+FFFD here, which every code page without it turns into '?'.
    const QList<uint> codePoints = text.toUcs4();
    const QByteArrayView input(reinterpret_cast<const char*>(codePoints.constData()),
                               codePoints.size() * qsizetype(sizeof(uint)));
    QByteArray encoded;
    encoded.reserve(text.size() * 2);
    RunIconv(
        handle, input, [](QByteArrayView) -> qsizetype { return sizeof(char32_t); },
        [&](const char* chunk, size_t size) { encoded.append(chunk, static_cast<qsizetype>(size)); },
        [&] { encoded += kDefaultCharacter; });
    return encoded;
}

// The maximal ill-formed subpart at the start of bad UTF-8: a lead byte and the continuation
// bytes that still fit it. Each such subpart becomes one U+FFFD, as Windows decodes.
qsizetype Utf8BadUnitLength(QByteArrayView bytes)
{
    const auto lead = static_cast<unsigned char>(bytes[0]);
    int continuations = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    qsizetype length = 1;
    for (int i = 0; i < continuations && length < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[length]);
        if (byte < low || byte > high)
            break;
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QString DecodeIso2022Jp(QByteArrayView bytes)
{
    return IconvDecode(IconvName(kIso2022JpCodePage), Iso2022JpToEucJp(bytes), EucJpUnitLength);
}

QByteArray EncodeIso2022Jp(QStringView text, Iso2022JpSets sets)
{
    // EUC-JP takes the yen sign and the overline for 0x5C and 0x7E; in a DICOM value the first
    // would become a value delimiter, so both count as characters it cannot hold.
    QString safe = text.toString();
    safe.replace(QChar(0x00A5), QLatin1Char(kDefaultCharacter));
    safe.replace(QChar(0x203E), QLatin1Char(kDefaultCharacter));
    return EucJpToIso2022Jp(IconvEncode(IconvName(kIso2022JpCodePage), safe), sets);
}

} // namespace

bool IsSupportedCodePage(int codePage)
{
    return IsWindows1252(codePage) || IconvName(codePage) != nullptr;
}

QString CodePageToUnicode(int codePage, QByteArrayView bytes)
{
    if (IsWindows1252(codePage))
        return DecodeWindows1252(bytes);
    const char* name = IconvName(codePage);
    if (name == nullptr)
        return {};
    // Every supported code page reads 7-bit bytes as ASCII, but for the escapes of ISO-2022-JP.
    const bool plainAscii = IsAscii(bytes) && (codePage != kIso2022JpCodePage || !bytes.contains('\x1B'));
    if (plainAscii || codePage == 28591)
        return QString::fromLatin1(bytes);
    if (codePage == kIso2022JpCodePage)
        return DecodeIso2022Jp(bytes);
    return IconvDecode(name, bytes, codePage == 65001 ? Utf8BadUnitLength : SingleByte);
}

QByteArray UnicodeToCodePage(int codePage, QStringView text)
{
    if (IsWindows1252(codePage))
        return EncodeWindows1252(text);
    const char* name = IconvName(codePage);
    if (name == nullptr)
        return {};
    if (IsAscii(text))
        return text.toLatin1();
    if (codePage == kIso2022JpCodePage)
        return EncodeIso2022Jp(text, Iso2022JpSets{});
    return IconvEncode(name, text);
}

QByteArray UnicodeToIso2022Jp(QStringView text, Iso2022JpSets sets)
{
    return EncodeIso2022Jp(text, sets);
}

} // namespace platform
