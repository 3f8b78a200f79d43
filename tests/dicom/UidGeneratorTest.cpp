#include "dicom/UidGenerator.h"
#include "platform/HostIdentity.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <ctime>
#include <string>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// Components of digits without leading zeros, separated by single dots, at most 64 characters.
bool IsValidUid(const QByteArray& uid)
{
    static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]*)(\\.(0|[1-9][0-9]*))*$"));
    return uid.size() <= kMaxUidLength && form.match(QString::fromLatin1(uid)).hasMatch();
}

// A valid root of exactly the given length: "1.2.3.4..." ending in a digit.
QString RootOfLength(int length)
{
    QString root = QStringLiteral("1");
    while (root.size() < length)
        root += (root.size() + 2 <= length) ? QStringLiteral(".7") : QStringLiteral("7");
    return root;
}

class ScopedInstanceRoot {
public:
    explicit ScopedInstanceRoot(const QString& root) : m_saved(g_InstanceUidRoot) { g_InstanceUidRoot = root; }
    ~ScopedInstanceRoot() { g_InstanceUidRoot = m_saved; }

private:
    QString m_saved;
};

// A bit-by-bit form of the reflected CRC-32 (start 0, no final inversion), to check the table.
uint32_t ReferenceCrc(const uint8_t* bytes, int count)
{
    uint32_t crc = 0;
    for (int i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return crc;
}

// The standard output of a command, trimmed; empty when it cannot run or fails.
QString CommandOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The facts of this computer as the system's own tools report them, read apart from the code
// under test: the first IPv4 address of an interface that is up and no loopback (ip), else the
// first non-loopback address the host name resolves to (getent), else 01 00 00 00; the file
// system id of /usr (stat prints the two 32-bit halves high first, so the id the system call
// gives is the first half); family, model and stepping of the processor (lscpu).
struct ToolFacts {
    uint8_t bytes[16] = {};
    QString missing; // the tool that gave no answer
};

ToolFacts ReadFactsWithTools()
{
    ToolFacts facts;
    uint8_t* out = facts.bytes;
    out[0] = 1;
    const QRegularExpression ipv4(QStringLiteral("\\b(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)\\b"));
    auto takeAddress = [&](const QString& line) {
        const QRegularExpressionMatch m = ipv4.match(line);
        if (!m.hasMatch() || m.captured(1) == QLatin1String("127") || m.captured(0) == QLatin1String("0.0.0.0"))
            return false;
        for (int i = 0; i < 4; ++i)
            out[i] = uint8_t(m.captured(i + 1).toUInt());
        return true;
    };
    bool found = false;
    const QString addresses = CommandOutput(QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("up")});
    if (addresses.isEmpty())
        facts.missing = QStringLiteral("ip");
    for (const QString& line : addresses.split(QLatin1Char('\n'))) {
        const int inet = line.indexOf(QLatin1String(" inet "));
        if (!found && inet >= 0)
            found = takeAddress(line.mid(inet + 6).section(QLatin1Char('/'), 0, 0));
    }
    if (!found) {
        const QString host = CommandOutput(QStringLiteral("hostname"), {});
        const QString resolved = CommandOutput(QStringLiteral("getent"), {QStringLiteral("ahostsv4"), host});
        for (const QString& line : resolved.split(QLatin1Char('\n'))) {
            if (!found)
                found = takeAddress(line.section(QLatin1Char(' '), 0, 0));
        }
    }

    const QString fsid = CommandOutput(QStringLiteral("stat"), {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%i"), QStringLiteral("/usr")});
    if (fsid.isEmpty())
        facts.missing = QStringLiteral("stat");
    const uint32_t serial = fsid.rightJustified(16, QLatin1Char('0')).left(8).toUInt(nullptr, 16);

    const QString cpu = CommandOutput(QStringLiteral("lscpu"), {});
    if (cpu.isEmpty())
        facts.missing = QStringLiteral("lscpu");
    auto cpuField = [&](const char* key) {
        const QRegularExpression field(QStringLiteral("^%1:\\s*(\\d+)").arg(QLatin1String(key)), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = field.match(cpu);
        return m.hasMatch() ? m.captured(1).toUInt() : 0u;
    };
    const uint32_t family = cpuField("CPU family");
    const uint32_t revision = (cpuField("Model") & 0xFF) << 8 | (cpuField("Stepping") & 0xFF);
    const QString machine = CommandOutput(QStringLiteral("uname"), {QStringLiteral("-m")});
    const uint32_t type = machine == QLatin1String("x86_64") ? 8664 : machine.contains(QRegularExpression(QStringLiteral("^i[3-6]86$"))) ? 586 : 0;

    const uint32_t words[3] = {serial, family | revision << 16, type};
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 4; ++i)
            out[4 + 4 * w + i] = uint8_t(words[w] >> (8 * i));
    return facts;
}

} // namespace

TEST(UidGenerator, TailHoldsHostProcessTimeAndCounter)
{
    const time_t before = std::time(nullptr);
    const QByteArray first = GenerateUid(QStringLiteral("1.2.3"));
    const QByteArray second = GenerateUid(QStringLiteral("1.2.3"));
    const time_t after = std::time(nullptr);

    for (const QByteArray& uid : {first, second}) {
        ASSERT_TRUE(IsValidUid(uid)) << uid.constData();
        const QList<QByteArray> parts = uid.split('.');
        ASSERT_EQ(parts.size(), 7) << uid.constData();
        EXPECT_EQ(parts.mid(0, 3).join('.'), "1.2.3");
        EXPECT_EQ(parts[4].toLong(), static_cast<long>(getpid()));
        EXPECT_GE(parts[5].toLongLong(), static_cast<long long>(before));
        EXPECT_LE(parts[5].toLongLong(), static_cast<long long>(after));
    }
    // Made in the same second or not, two UIDs differ in the counter, which grows by one.
    EXPECT_EQ(second.split('.').last().toULong(), first.split('.').last().toULong() + 1);
    EXPECT_EQ(g_UidCounter.load(), second.split('.').last().toULong() + 1);
}

TEST(UidGenerator, RootEndingInADotGivesNoDoubleDot)
{
    const QByteArray uid = GenerateUid(QStringLiteral("1.2.3."));
    EXPECT_TRUE(uid.startsWith("1.2.3.")) << uid.constData();
    EXPECT_FALSE(uid.contains("..")) << uid.constData();
    EXPECT_EQ(uid.split('.').size(), 7);
}

TEST(UidGenerator, EmptyRootUsesTheInstanceRoot)
{
    ScopedInstanceRoot root(QStringLiteral("1.2.840.99"));
    EXPECT_TRUE(GenerateUid(QString()).startsWith("1.2.840.99."));
    EXPECT_FALSE(GenerateUid(g_StudyUidRoot).startsWith("1.2.840.99."));
}

TEST(UidGenerator, BufferFormWritesTheTerminatedText)
{
    char buffer[kMaxUidLength + 1];
    std::memset(buffer, 'x', sizeof(buffer));
    GenerateUid(buffer, QStringLiteral("1.2.3"));
    EXPECT_TRUE(IsValidUid(QByteArray(buffer))) << buffer;
    EXPECT_TRUE(QByteArray(buffer).startsWith("1.2.3."));
}

// A root that leaves no room for the tail would give the same UID on every call (the counter cut
// off); such roots, and an empty one, get the "2.25." form of a random UUID instead.
TEST(UidGenerator, ValidAndUniqueOverManyCallsWhateverTheRoot)
{
    struct Case {
        const char* label;
        QString root;
        bool keepsRoot;
        int calls;
    };
    const QList<Case> cases = {
        {"default instance root", QString(), true, 100000},
        {"short root", QStringLiteral("1.2.3"), true, 2000},
        {"root of 22 characters", RootOfLength(22), true, 2000},
        {"root of 62 characters", RootOfLength(62), false, 100000},
        {"root of 64 characters", RootOfLength(64), false, 100000},
        {"root of 80 characters", RootOfLength(80), false, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unordered_set<std::string> seen;
        const QByteArray prefix = (c.keepsRoot ? (c.root.isEmpty() ? g_InstanceUidRoot : c.root).toLatin1() : QByteArray("2.25")) + '.';
        for (int i = 0; i < c.calls; ++i) {
            const QByteArray uid = GenerateUid(c.root);
            ASSERT_TRUE(IsValidUid(uid)) << uid.constData();
            ASSERT_TRUE(seen.insert(uid.toStdString()).second) << "repeated " << uid.constData();
            ASSERT_TRUE(uid.startsWith(prefix)) << uid.constData();
        }
    }
}

TEST(UidGenerator, EmptyConfiguredRootFallsBackToTheRandomForm)
{
    ScopedInstanceRoot root{QString()};
    const QByteArray uid = GenerateUid(QString());
    EXPECT_TRUE(uid.startsWith("2.25.")) << uid.constData();
    EXPECT_TRUE(IsValidUid(uid));
}

TEST(UidGenerator, RandomUuidFormIsAVersionFourUuid)
{
    for (int i = 0; i < 200; ++i) {
        const QByteArray uid = GenerateRandomUuidUid();
        ASSERT_TRUE(IsValidUid(uid)) << uid.constData();
        ASSERT_TRUE(uid.startsWith("2.25."));
        unsigned __int128 value = 0;
        for (char c : uid.mid(5))
            value = value * 10 + static_cast<unsigned>(c - '0');
        EXPECT_EQ(static_cast<unsigned>(value >> 76) & 0xF, 4u);
        EXPECT_EQ(static_cast<unsigned>(value >> 62) & 0x3, 2u);
    }
}

TEST(UidGenerator, AppendUidComponentStaysWithin64AndDropsTrailingDots)
{
    struct Case {
        std::string before;
        const char* text;
        std::string after;
    };
    const std::string sixty(60, '1');
    const QList<Case> cases = {
        {"", "1.2.3", "1.2.3"},
        {"1.2", ".345", "1.2.345"},
        {"1.2", ".", "1.2"},
        {"1.2.", "", "1.2"},
        {"", "...", ""},
        {sixty, ".2345678", sixty + ".234"},
        {sixty + "12", ".345", sixty + "12.3"},
        {sixty + "123", ".45", sixty + "123"}, // the cut leaves a dot, which goes
        {std::string(64, '9'), ".1", std::string(64, '9')},
    };
    for (const Case& c : cases) {
        char buffer[kMaxUidLength + 1] = {};
        std::memcpy(buffer, c.before.data(), c.before.size());
        AppendUidComponent(buffer, c.text);
        EXPECT_EQ(std::string(buffer), c.after) << c.before << " + " << c.text;
    }
}

TEST(UidGenerator, HostIdIsTheCrcOfAddressVolumeAndProcessorBytes)
{
    HostFacts offline; // no network address: 01 00 00 00
    offline.volumeSerial = 0x12345678;
    offline.processorLevel = 6;
    offline.processorRevision = 0x9E0A;
    offline.processorType = 8664;
    const uint8_t bytes[16] = {0x01, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12,
                               0x06, 0x00, 0x0A, 0x9E, 0xD8, 0x21, 0x00, 0x00};
    EXPECT_EQ(ComputeHostId(offline), ReferenceCrc(bytes, 16));

    HostFacts zero;
    std::memset(zero.address, 0, 4);
    EXPECT_EQ(ComputeHostId(zero), 0u); // a CRC started at 0 over zero bytes stays 0
}

TEST(UidGenerator, HostIdOfTheProcessIsThatOfTheFactsReadNow)
{
    const uint32_t expected = ComputeHostId(ReadHostFacts());
    std::vector<uint32_t> seen(8, 0);
    std::vector<std::thread> threads;
    for (uint32_t& id : seen)
        threads.emplace_back([&id] { id = ComputeHostId(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(seen, std::vector<uint32_t>(8, expected));
}

// The host id in every UID is the CRC of this computer's facts as the system's tools report them.
TEST(UidGenerator, HostIdMatchesTheFactsTheSystemToolsReport)
{
    const ToolFacts facts = ReadFactsWithTools();
    if (!facts.missing.isEmpty())
        SKIP_OR_FAIL_WITHOUT_TOOL(facts.missing.toStdString() + " gave no answer");
    const uint32_t expected = ReferenceCrc(facts.bytes, 16);
    EXPECT_EQ(ComputeHostId(), expected);
    const QList<QByteArray> parts = GenerateUid(QStringLiteral("1.2.3")).split('.');
    ASSERT_EQ(parts.size(), 7);
    EXPECT_EQ(parts[3].toULong(), expected);
}

// The random form is only for roots that leave no room for this UID's own tail: a root that
// fits with it is kept, up to a UID of exactly 64 characters.
TEST(UidGenerator, RootIsKeptWhenTheWholeUidFits)
{
    // A counter of one digit, as early in a run: the longest tail is then 32 characters (host
    // id and time of 10 digits, a process id of 7), which leaves room for a root of 31.
    const uint32_t savedCounter = g_UidCounter.exchange(1);
    // Tails of the next calls have the length of this one's (the counter may gain a digit).
    const qsizetype tail = GenerateUid(QStringLiteral("1.2.3")).size() - 5;
    const int longestKept = int(kMaxUidLength - tail - 1);
    ASSERT_GE(longestKept, 30);
    for (int length : {30, longestKept}) {
        const QString root = RootOfLength(length);
        const QByteArray uid = GenerateUid(root);
        EXPECT_TRUE(uid.startsWith(root.toLatin1() + '.')) << length << ": " << uid.constData();
        EXPECT_EQ(uid.split('.').size(), root.count(QLatin1Char('.')) + 5) << uid.constData();
        EXPECT_TRUE(IsValidUid(uid));
    }
    const QByteArray tooLong = GenerateUid(RootOfLength(int(kMaxUidLength - tail + 2)));
    EXPECT_TRUE(tooLong.startsWith("2.25.")) << tooLong.constData();
    g_UidCounter = savedCounter;
}
