#include "dicom/UidGenerator.h"

#include "dicom/CharacterSet.h"
#include "platform/HostIdentity.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

QString g_InstanceUidRoot = QStringLiteral("1.3.6.1.4.1.99999.1");
QString g_SeriesUidRoot = QStringLiteral("1.3.6.1.4.1.99999.2");
QString g_StudyUidRoot = QStringLiteral("1.3.6.1.4.1.99999.3");

std::atomic<uint32_t> g_UidCounter{1};

namespace {

// CRC-32 of IEEE 802.3 in its reflected form, started at 0 and not inverted at the end.
const std::array<uint32_t, 256>& CrcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void PutLittleEndian(uint8_t* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// |value| of a signed 32-bit number as unsigned; INT32_MIN gives 2^31 instead of overflowing.
uint32_t Magnitude(int32_t value)
{
    return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// Appends ".<value>" to text.
void AppendNumber(std::string& text, uint32_t value)
{
    char digits[16];
    digits[0] = '.';
    auto end = std::to_chars(digits + 1, digits + sizeof(digits), value).ptr;
    text.append(digits, end);
}

// The root is read once, into a copy: callers pass the configured roots themselves, which the
// options may replace while a UID is being made, and one UID must come from one root.
std::string RootText(const QString& root)
{
    QString chosen = root;
    if (chosen.isEmpty())
        chosen = g_InstanceUidRoot;
    std::string text;
    if (char* bytes = EncodeSingleGroupText(chosen, QString())) {
        text = bytes;
        std::free(bytes);
    }
    return text;
}

} // namespace

uint32_t ComputeHostId(const HostFacts& facts)
{
    uint8_t bytes[16];
    std::memcpy(bytes, facts.address, 4);
    PutLittleEndian(bytes + 4, facts.volumeSerial, 4);
    PutLittleEndian(bytes + 8, facts.processorLevel, 2);
    PutLittleEndian(bytes + 10, facts.processorRevision, 2);
    PutLittleEndian(bytes + 12, facts.processorType, 4);
    const auto& table = CrcTable();
    uint32_t crc = 0;
    for (uint8_t b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t ComputeHostId()
{
    // Reading the facts asks the system for its addresses: once per process, the first caller
    // computing it while any others wait.
    static const uint32_t hostId = ComputeHostId(ReadHostFacts());
    return hostId;
}

void AppendUidComponent(char* buffer, const char* text)
{
    size_t length = std::strlen(buffer);
    if (length < static_cast<size_t>(kMaxUidLength) && text) {
        size_t room = kMaxUidLength - length;
        size_t count = std::min(room, std::strlen(text));
        std::memcpy(buffer + length, text, count);
        length += count;
        buffer[length] = '\0';
    }
    while (length > 0 && buffer[length - 1] == '.')
        buffer[--length] = '\0';
}

QByteArray GenerateRandomUuidUid()
{
    thread_local std::random_device device;
    unsigned __int128 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 32) | static_cast<uint32_t>(device());
    // Version 4 (random) in bits 76-79, variant 10 in bits 62-63, as a UUID of that kind has.
    const unsigned __int128 one = 1;
    value &= ~(static_cast<unsigned __int128>(0xF) << 76);
    value |= static_cast<unsigned __int128>(0x4) << 76;
    value &= ~(static_cast<unsigned __int128>(0x3) << 62);
    value |= one << 63;
    char digits[40];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    QByteArray uid("2.25.");
    for (int i = count - 1; i >= 0; --i)
        uid.append(digits[i]);
    return uid;
}

void GenerateUid(char* buffer, const QString& root)
{
    buffer[0] = '\0';
    const uint32_t counter = g_UidCounter.fetch_add(1);
    AppendUidComponent(buffer, RootText(root).c_str());

    // The tail after the host id; the host id (at least one digit) is asked for only for a root
    // that may still fit, since its first reading asks the system for its addresses.
    std::string rest;
    AppendNumber(rest, Magnitude(CurrentProcessId()));
    AppendNumber(rest, Magnitude(static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)))));
    AppendNumber(rest, counter);
    const size_t shortestHostId = 2; // ".0"
    std::string tail;
    if (std::strlen(buffer) + shortestHostId + rest.size() <= static_cast<size_t>(kMaxUidLength)) {
        AppendNumber(tail, ComputeHostId());
        tail += rest;
    }
    // A root that leaves no room for this whole tail would cut the counter off and make every
    // UID of the run the same; such a root (and an empty one) gets the random form instead.
    if (buffer[0] == '\0' || tail.empty() || std::strlen(buffer) + tail.size() > static_cast<size_t>(kMaxUidLength)) {
        const QByteArray uid = GenerateRandomUuidUid();
        std::memcpy(buffer, uid.constData(), uid.size() + 1);
        return;
    }
    AppendUidComponent(buffer, tail.c_str());
}

QByteArray GenerateUid(const QString& root)
{
    char buffer[kMaxUidLength + 1];
    GenerateUid(buffer, root);
    return QByteArray(buffer);
}
