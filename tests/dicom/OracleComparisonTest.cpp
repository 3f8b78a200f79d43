// Reads real files made by Debian's DICOM toolkits (tests/data/make_fixtures.sh) through
// dicom-probe and compares the element tree, depth first, with what the toolkits' own dump
// programs show for the same file: tags, VRs, lengths and text values through `dicom-probe
// elements`, tags, VRs, lengths and numeric values through the header text export
// (`dicom-probe header-text`). The differences the reader makes on
// purpose are allowed and nothing else: odd lengths padded, DA values forced to 8 or 10
// bytes, UID characters sanitised, and VRs guessed where an implicit-VR stream has none.
#include "FixtureFiles.h"
#include "TestSupport.h"
#include "dicom/DicomDictionary.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 kUndefined = -1;
constexpr qint64 kUnknown = -2;

struct Entry {
    int depth = 0;
    uint16_t group = 0;
    uint16_t element = 0;
    QString vr;
    qint64 length = kUnknown;
    bool hasValue = false;
    QString value; // text value, or the oracle's value field as printed
    QString line;  // the line it came from
};

uint16_t Hex16(const QString& text)
{
    return static_cast<uint16_t>(text.toUInt(nullptr, 16));
}

bool IsDelimiter(const Entry& e)
{
    return e.group == 0xFFFE && (e.element == 0xE00D || e.element == 0xE0DD);
}

// The oracle's value field: "[text]" for texts, "(...)" for no value or structure, numbers
// and hexadecimal bytes otherwise.
void SetOracleValue(Entry& e, const QString& field)
{
    const QString v = field.trimmed();
    if (v.startsWith(QLatin1Char('[')) && v.endsWith(QLatin1Char(']'))) {
        e.hasValue = true;
        e.value = v.mid(1, v.size() - 2);
    } else if (!v.startsWith(QLatin1Char('(')) || e.vr == QLatin1String("AT")) {
        e.hasValue = !v.isEmpty();
        e.value = v;
    }
}

// Keeps the element unless it is a delimiter (the reader keeps no delimiters).
void AddOracleEntry(QList<Entry>& entries, Entry e, const QString& valueField)
{
    if (IsDelimiter(e))
        return;
    SetOracleValue(e, valueField);
    entries.append(e);
}

qint64 OracleLength(const QString& text)
{
    return text == QLatin1String("u/l") ? kUndefined : text.toLongLong();
}

// dcmdump: "  (gggg,eeee) VR value   # length, vm Name"; items "na", fragments "pi"; comment
// lines start with '#'.
QList<Entry> ParseDcmdump(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^( *)\\(([0-9a-fA-F]{4}),([0-9a-fA-F]{4})\\) (\\S\\S) (.*)\\s#\\s*(u/l|\\d+), \\d+ [^#]*$"));
    QList<Entry> entries;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = form.match(line);
        if (!m.hasMatch())
            continue;
        Entry e;
        e.depth = static_cast<int>(m.capturedLength(1) / 2);
        e.group = Hex16(m.captured(2));
        e.element = Hex16(m.captured(3));
        e.vr = m.captured(4);
        if (e.vr == QLatin1String("up"))
            e.vr = QStringLiteral("UL");
        e.length = OracleLength(m.captured(6));
        e.line = line;
        AddOracleEntry(entries, e, m.captured(5));
    }
    return entries;
}

// gdcmdump: "  (gggg,eeee) VR [value]   # length,vm Name", "?? (VR)" where the stream gives no
// VR; items and delimiters as bare tags.
QList<Entry> ParseGdcmdump(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        "^( *)\\(([0-9a-f]{4}),([0-9a-f]{4})\\)(?: (\\S\\S))?(?: \\((\\S\\S)\\))?(.*?)(?:\\s+# (u/l|\\d+),.*)?$"));
    QList<Entry> entries;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = form.match(line);
        if (!m.hasMatch())
            continue;
        Entry e;
        e.depth = static_cast<int>(m.capturedLength(1) / 2);
        e.group = Hex16(m.captured(2));
        e.element = Hex16(m.captured(3));
        e.vr = m.captured(4) == QLatin1String("??") ? m.captured(5) : m.captured(4);
        e.length = m.captured(7).isEmpty() ? kUnknown : OracleLength(m.captured(7));
        e.line = line;
        AddOracleEntry(entries, e, m.captured(6));
    }
    return entries;
}

// dicom-probe elements: `DEPTH (GGGG,EEEE) VR LENGTH` and, for text VRs, ` "VALUE"`.
QList<Entry> ParseProbeElements(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d+) \\(([0-9A-Fa-f]{4}),([0-9A-Fa-f]{4})\\) ?(\\S\\S)? (\\d+|undefined)(?: \"(.*)\")?$"));
    QList<Entry> entries;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = form.match(line);
        if (!m.hasMatch())
            continue;
        Entry e;
        e.depth = m.captured(1).toInt();
        e.group = Hex16(m.captured(2));
        e.element = Hex16(m.captured(3));
        e.vr = m.captured(4);
        e.length = m.captured(5) == QLatin1String("undefined") ? kUndefined : m.captured(5).toLongLong();
        e.hasValue = m.capturedStart(6) >= 0;
        e.value = m.captured(6);
        e.line = line;
        entries.append(e);
    }
    return entries;
}

// dicom-probe dump (UTF-16LE): tabs by depth, "(GGGG,EEEE)", name, "VR: ..", "Length: ..", and
// "Value: ..." when the element has one.
QList<Entry> ParseProbeDump(const QByteArray& bytes)
{
    QList<Entry> entries;
    if (!bytes.startsWith("\xFF\xFE"))
        return entries;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        Entry e;
        while (e.depth < line.size() && line[e.depth] == QLatin1Char('\t'))
            ++e.depth;
        const QStringList fields = line.mid(e.depth).split(QLatin1Char('\t'));
        e.group = Hex16(fields.value(0).mid(1, 4));
        e.element = Hex16(fields.value(0).mid(6, 4));
        e.vr = fields.value(2).mid(4);
        const QString length = fields.value(3).mid(8);
        e.length = length == QLatin1String("FFFFFFFF") ? kUndefined : length.toLongLong();
        const QString last = line.mid(e.depth).section(QLatin1Char('\t'), 4); // a text may hold tabs
        e.hasValue = last.startsWith(QLatin1String(" Value: "));
        e.value = last.mid(8);
        e.line = line;
        entries.append(e);
    }
    return entries;
}

QString DumpText(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromLatin1(process.readAllStandardOutput()); // the fixtures' texts are ISO 8859-1
}

QString RightTrimmed(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char(' ') || text.back() == QChar(0)))
        text.chop(1);
    return text;
}

// The value stored for a UI text: every character that cannot stand in a UID becomes '0'.
QString SanitisedUid(QString text)
{
    for (QChar& c : text)
        if (!(c.isDigit() || c == QLatin1Char(' ') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            c = QLatin1Char('0');
    return text;
}

// Hexadecimal bytes "41\42\43" as the characters they encode.
QString BytesAsText(const QString& hex)
{
    QByteArray bytes;
    for (const QString& b : hex.split(QLatin1Char('\\')))
        bytes.append(static_cast<char>(b.toUInt(nullptr, 16)));
    return QString::fromLatin1(bytes);
}

// Control characters as dicom-probe elements writes them (\xHH), so every value is one line.
QString EscapedControls(const QString& text)
{
    QString escaped;
    for (QChar c : text)
        escaped += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QString::asprintf("\\x%02X", c.unicode()) : QString(c);
    return escaped;
}

// Whether the oracle shows the value as hexadecimal bytes: an element whose VR it does not know
// ("??" in an implicit-VR stream) or a binary one.
bool ShowsRawBytes(const Entry& oracle)
{
    return oracle.vr == QLatin1String("??") || oracle.vr == QLatin1String("UN") || oracle.vr == QLatin1String("OB");
}

// Hexadecimal little-endian bytes read as the values of a numeric VR.
QStringList NumbersFromBytes(const QString& hex, const QString& vr)
{
    QByteArray bytes;
    for (const QString& b : hex.split(QLatin1Char('\\')))
        bytes.append(static_cast<char>(b.toUInt(nullptr, 16)));
    QStringList numbers;
    auto each = [&](auto type) {
        using T = decltype(type);
        for (qsizetype at = 0; at + qsizetype(sizeof(T)) <= bytes.size(); at += sizeof(T)) {
            T value;
            std::memcpy(&value, bytes.constData() + at, sizeof(T));
            numbers << QString::number(static_cast<double>(value), 'g', 17);
        }
    };
    if (vr == QLatin1String("US")) each(uint16_t());
    else if (vr == QLatin1String("SS")) each(int16_t());
    else if (vr == QLatin1String("UL")) each(uint32_t());
    else if (vr == QLatin1String("SL")) each(int32_t());
    else if (vr == QLatin1String("FL")) each(float());
    else if (vr == QLatin1String("FD")) each(double());
    return numbers;
}

qint64 StoredDateLength(qint64 length)
{
    if (length == 0 || length == 8 || length == 10)
        return length;
    return length < 8 ? 8 : 10;
}

struct OracleFixture {
    const char* file;
    bool gdcmOracle; // compare with gdcmdump (dcmdump shows UN sequences as SQ)
    bool implicitVR; // VRs of tags the dictionary does not know are guessed
};

class Comparison {
public:
    Comparison(const OracleFixture& fixture) : m_Fixture(fixture) {}

    void Report(int index, const Entry& oracle, const Entry& probe, const QString& what)
    {
        if (++m_nFailures > 20)
            return;
        ADD_FAILURE() << m_Fixture.file << " element " << index << ": " << what.toStdString() << "\n  oracle: "
                      << oracle.line.toStdString() << "\n  probe:  " << probe.line.toStdString();
    }

    bool VrMayDiffer(const Entry& oracle) const
    {
        if (oracle.group == 0xFFFE)
            return true; // items: "na" and "pi" against whatever the reader gives them
        if (oracle.vr == QLatin1String("ox") || oracle.vr == QLatin1String("xs") || oracle.vr == QLatin1String("lt"))
            return true; // the oracle has not settled the VR either
        return m_Fixture.implicitVR && ((oracle.group & 1) || LookupTagVR(oracle.group, oracle.element).isEmpty());
    }

    void CompareStructure(int i, const Entry& oracle, const Entry& probe)
    {
        if (oracle.group != probe.group || oracle.element != probe.element || oracle.depth != probe.depth) {
            Report(i, oracle, probe, QStringLiteral("tag or depth"));
            return;
        }
        if (!VrMayDiffer(oracle) && oracle.vr != probe.vr)
            Report(i, oracle, probe, QStringLiteral("VR"));
        if (oracle.length != kUnknown) {
            qint64 expected = oracle.length;
            if (probe.vr == QLatin1String("DA"))
                expected = StoredDateLength(expected);
            const bool padded = expected >= 0 && (expected & 1) && probe.length == expected + 1;
            if (probe.length != expected && !padded)
                Report(i, oracle, probe, QStringLiteral("length"));
        }
    }

    void CompareText(int i, const Entry& oracle, const Entry& probe)
    {
        if (!probe.hasValue || probe.value == QLatin1String("(Long Size Data)"))
            return;
        QString expected = oracle.hasValue ? oracle.value : QString();
        if (ShowsRawBytes(oracle))
            expected = BytesAsText(expected);
        expected = EscapedControls(RightTrimmed(expected));
        const QString actual = RightTrimmed(probe.value);
        if (probe.vr == QLatin1String("UI"))
            expected = SanitisedUid(expected);
        // A DA value is stored cut or extended to 8 or 10 bytes.
        const bool dateResized = probe.vr == QLatin1String("DA") && (actual.startsWith(expected) || expected.startsWith(actual));
        ++m_nTextsCompared;
        if (actual != expected && !dateResized)
            Report(i, oracle, probe, QStringLiteral("value \"%1\" where the oracle has \"%2\"").arg(actual, expected));
    }

    void CompareNumbers(int i, const Entry& oracle, const Entry& dumped)
    {
        static const QStringList numeric = {"US", "SS", "UL", "SL", "FL", "FD"};
        if (!dumped.hasValue || !oracle.hasValue)
            return;
        if (numeric.contains(dumped.vr)) {
            const QStringList actual = dumped.value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList expected =
                ShowsRawBytes(oracle) ? NumbersFromBytes(oracle.value, dumped.vr) : oracle.value.split(QLatin1Char('\\'));
            bool same = actual.size() == expected.size();
            for (int k = 0; same && k < actual.size(); ++k) {
                const double a = actual[k].toDouble(), b = expected[k].toDouble();
                same = std::fabs(a - b) <= 5e-7 + 1e-6 * std::fabs(b);
            }
            ++m_nNumbersCompared;
            if (!same)
                Report(i, oracle, dumped, QStringLiteral("numbers"));
        } else if (dumped.vr == QLatin1String("AT")) {
            QString first = oracle.value.section(QLatin1Char('\\'), 0, 0);
            first.remove(QLatin1Char('(')).remove(QLatin1Char(')')).replace(QLatin1Char(','), QLatin1String(", "));
            if (dumped.value.compare(first, Qt::CaseInsensitive) != 0)
                Report(i, oracle, dumped, QStringLiteral("attribute tag"));
        } else if (dumped.vr == QLatin1String("OW")) {
            QStringList bytes;
            for (const QString& word : oracle.value.split(QLatin1Char('\\'))) {
                const uint value = word.toUInt(nullptr, 16);
                bytes << QString::number(value & 0xFF, 16) << QString::number(value >> 8, 16);
            }
            if (dumped.value != bytes.mid(0, 4).join(QLatin1Char(',')))
                Report(i, oracle, dumped, QStringLiteral("first bytes"));
        }
    }

    void Run()
    {
        const QString path = fixtures::Path(QString::fromLatin1(m_Fixture.file));
        const QString oracleText =
            m_Fixture.gdcmOracle ? DumpText(QStringLiteral("gdcmdump"), {path})
                                 : DumpText(QStringLiteral("dcmdump"), {QStringLiteral("-q"), QStringLiteral("-Un"), QStringLiteral("+L"), path});
        const QList<Entry> oracle = m_Fixture.gdcmOracle ? ParseGdcmdump(oracleText) : ParseDcmdump(oracleText);
        ASSERT_GT(oracle.size(), 5) << m_Fixture.file << ": the oracle printed\n" << oracleText.toStdString();

        QByteArray out, err;
        ASSERT_EQ(testsupport::RunProbe({QStringLiteral("elements"), path}, &out, &err), 0) << err.constData();
        const QList<Entry> probe = ParseProbeElements(QString::fromUtf8(out));
        QTemporaryDir exportFolder;
        ASSERT_TRUE(exportFolder.isValid());
        const QString exported = exportFolder.filePath(QStringLiteral("header.txt"));
        ASSERT_EQ(testsupport::RunProbe({QStringLiteral("header-text"), path, exported}, &out, &err), 0) << err.constData();
        QFile exportFile(exported);
        ASSERT_TRUE(exportFile.open(QIODevice::ReadOnly));
        const QList<Entry> dumped = ParseProbeDump(exportFile.readAll());

        const int count = static_cast<int>(std::min({oracle.size(), probe.size(), dumped.size()}));
        for (int i = 0; i < count; ++i) {
            CompareStructure(i, oracle[i], probe[i]);
            CompareText(i, oracle[i], probe[i]);
            if (dumped[i].group == oracle[i].group && dumped[i].element == oracle[i].element) {
                if (dumped[i].group != 0xFFFE)
                    CompareStructure(i, oracle[i], dumped[i]);
                CompareNumbers(i, oracle[i], dumped[i]);
            }
            else
                Report(i, oracle[i], dumped[i], QStringLiteral("the dump's element"));
        }
        // Every file has texts and numbers to compare; none may pass by comparing nothing.
        EXPECT_GT(m_nTextsCompared, 3) << m_Fixture.file;
        EXPECT_GT(m_nNumbersCompared, 0) << m_Fixture.file;
        if (oracle.size() != probe.size() || probe.size() != dumped.size()) {
            const int at = count;
            ADD_FAILURE() << m_Fixture.file << ": the oracle shows " << oracle.size() << " elements, elements "
                          << probe.size() << ", dump " << dumped.size() << "; first unmatched: "
                          << (at < oracle.size() ? oracle[at].line.toStdString() : std::string("-")) << " / "
                          << (at < probe.size() ? probe[at].line.toStdString() : std::string("-"));
        }
    }

private:
    OracleFixture m_Fixture;
    int m_nFailures = 0;
    int m_nTextsCompared = 0;
    int m_nNumbersCompared = 0;
};

} // namespace

TEST(OracleComparison, ReaderAgreesWithTheToolkitsOnRealFiles)
{
    REQUIRE_FIXTURES();
    const QList<OracleFixture> files = {
        {"ct_explicit.dcm", false, false},
        {"ct_explicit_undefined.dcm", false, false},
        {"ct_implicit.dcm", false, true},
        {"ct_big.dcm", false, false},
        {"ct_group_lengths.dcm", false, false},
        {"ct_deflate.dcm", false, false},
        {"ct_no_preamble.dcm", false, false},
        {"ct_bare_implicit.dcm", false, true},
        {"ct_bare_explicit.dcm", false, false},
        {"ct_bare_big.dcm", false, false},
        {"ct_rle.dcm", false, false},
        {"ct_rle_fragments.dcm", false, false},
        {"ct_jpeg_lossless.dcm", false, false},
        {"ct_gdcm_j2k.dcm", false, false},
        {"ct_gdcm_implicit.dcm", false, true},
        {"sc_jpeg_baseline.dcm", false, false},
        {"gdcm_raw.dcm", false, false},
        {"dicomdir/DICOMDIR", false, false},
        {"un_undefined.dcm", true, false},
        {"odd_lengths.dcm", false, false},
        {"dump_vr.dcm", false, false},
        {"dump_vr_implicit.dcm", false, true},
        {"dump_vr_big.dcm", false, false},
    };
    for (const OracleFixture& fixture : files) {
        SCOPED_TRACE(fixture.file);
        Comparison(fixture).Run();
    }
}
