// The shortcuts of the reading path against what they stand in for: VR comparisons without
// upper-cased copies, element blocks kept per thread, dictionary texts shared by every copy.
#include "dicom/CharacterSet.h"
#include "dicom/DicomDictionary.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomVR.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cstdlib>
#include <memory>
#include <string>
#include <new>
#include <thread>
#include <vector>

namespace {

bool UpperIsOneOf(const QString& vr, const QStringList& codes)
{
    return codes.contains(vr.toUpper());
}

} // namespace

// Every predicate answers as the upper-cased text would, also where Unicode upper-casing turns
// other letters into ASCII ones ("\u00DF" into "SS", dotless i and long s into I and S).
TEST(HotPath, VRPredicatesAnswerAsTheUpperCasedText)
{
    const QStringList texts = {
        QString(), QStringLiteral("US"), QStringLiteral("us"), QStringLiteral("uS"),
        QStringLiteral("ds"), QStringLiteral("DS "), QStringLiteral("D"), QStringLiteral("UL"),
        QStringLiteral("sl"), QStringLiteral("FL"), QStringLiteral("fd"), QStringLiteral("PN"),
        QStringLiteral("tm"), QStringLiteral("AT"), QStringLiteral("da"), QStringLiteral("is"),
        QString::fromUtf16(u"\u00DF"), QString::fromUtf16(u"\u017Fs"),
        QString::fromUtf16(u"\u0131s"), QString::fromUtf16(u"f\u0131"),
        QString::fromUtf16(u"U\u00DF"), QString::fromLatin1("\xB5S"), QStringLiteral("OB"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(IsVRDS(text), UpperIsOneOf(text, {"DS"}));
        EXPECT_EQ(IsVRFL(text), UpperIsOneOf(text, {"FL"}));
        EXPECT_EQ(IsVRFD(text), UpperIsOneOf(text, {"FD"}));
        EXPECT_EQ(IsVRIS(text), UpperIsOneOf(text, {"IS"}));
        EXPECT_EQ(IsVRAT(text), UpperIsOneOf(text, {"AT"}));
        EXPECT_EQ(IsVRDA(text), UpperIsOneOf(text, {"DA"}));
        EXPECT_EQ(IsVRTM(text), UpperIsOneOf(text, {"TM"}));
        EXPECT_EQ(IsVRPN(text), UpperIsOneOf(text, {"PN"}));
        EXPECT_EQ(IsVRFloat(text), UpperIsOneOf(text, {"FL", "FD"}));
        EXPECT_EQ(IsVR16BitInteger(text), UpperIsOneOf(text, {"SS", "US"}));
        EXPECT_EQ(IsVR32BitInteger(text), UpperIsOneOf(text, {"SL", "UL"}));
        EXPECT_EQ(IsVRBinaryInteger(text), UpperIsOneOf(text, {"SS", "US", "SL", "UL"}));
        EXPECT_EQ(IsTextVR(text),
                  !QStringList({"AT", "FL", "FD", "SL", "SS", "UL", "US", "OB", "OW", "SQ"})
                       .contains(text));

        CDicomVR vr;
        vr.SetVR(text);
        EXPECT_EQ(vr.m_strVR, text.toUpper());
        for (const QString& other : texts)
            EXPECT_EQ(vr.IsVR(other), vr.m_strVR == other.toUpper()) << other.toStdString();
    }
}

// Texts shown as the decoder shows them, whether or not they take the way around it for
// printable ASCII under the common character sets.
TEST(HotPath, TextValuesShowAsTheDecoderDecodesThem)
{
    const std::string values[] = {
        "MONOCHROME2 ", "Phantom^Sphere", "A=B", "Yamada^Tarou=Ya=Ma", " ", "~}|{", "A\\B",
        std::string("AB\0CD", 5), "Tab\there", "caf\xE9", "\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B",
        "\xE5\xB1\xB1\xE7\x94\xB0", std::string("\0AB", 3),
    };
    const QString characterSets[] = {
        QString(), QStringLiteral("ISO_IR 100"), QStringLiteral("ISO_IR 192"),
        QStringLiteral("ISO_IR 100 "), QStringLiteral("ISO_IR 13"),
        QStringLiteral("\\ISO 2022 IR 87"), QStringLiteral("ISO 2022 IR 6\\ISO 2022 IR 149"),
    };
    for (const std::string& value : values) {
        CDicomTag element(0x0008, 0x1030);
        ASSERT_TRUE(element.SetValueBytes(reinterpret_cast<const uint8_t*>(value.data()),
                                          uint32_t(value.size())));
        char* stored = element.GetValueCopy();
        ASSERT_NE(stored, nullptr);
        for (const QString& characterSet : characterSets) {
            SCOPED_TRACE(value + " / " + characterSet.toStdString());
            const QString expected = DecodeCharacterSetText(stored, characterSet);
            const QString shown = element.FormatTagValue(characterSet);
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(shown.isNull(), expected.isNull());
        }
        std::free(stored);
    }
}

// Blocks freed on one thread serve elements made on another, past the number a thread keeps,
// and every element starts empty whatever its block held before.
TEST(HotPath, ElementBlocksMoveBetweenThreads)
{
    constexpr int kElements = 1000;
    std::vector<CDicomTag*> made;
    std::thread maker([&made] {
        for (int i = 0; i < kElements; ++i) {
            auto* element = new CDicomTag(0x0010, 0x0010);
            element->m_strAuxText = QStringLiteral("aux");
            element->m_nValueOffset = 77;
            const uint8_t value[] = {'A', 'B'};
            element->SetValueBytes(value, 2);
            made.push_back(element);
        }
    });
    maker.join();
    std::thread dropper([&made] {
        for (CDicomTag* element : made)
            delete element;
        for (int i = 0; i < kElements; ++i) {
            std::unique_ptr<CDicomTag> fresh(new (std::nothrow) CDicomTag);
            ASSERT_NE(fresh, nullptr);
            EXPECT_EQ(fresh->m_nGroup, 0);
            EXPECT_TRUE(fresh->m_strName.isEmpty());
            EXPECT_TRUE(fresh->m_strAuxText.isEmpty());
            EXPECT_EQ(fresh->m_Data.m_pValue, nullptr);
            EXPECT_EQ(fresh->GetLength(), 0u);
            EXPECT_EQ(fresh->m_nValueOffset, 0u);
        }
    });
    dropper.join();
}

// Names and VRs handed out stay valid and equal after the dictionary is rebuilt and after a
// second instance comes and goes (AddressSanitizer would see a text read after its storage).
TEST(HotPath, DictionaryTextsOutliveReloads)
{
    const QString name = LookupTagName(0x0010, 0x2203);
    const QString vr = LookupTagVR(0x0010, 0x2203);
    CDicomTag element(0x0008, 0x0060);
    {
        const CDicomDictionary other;
        ASSERT_NE(other.FindTexts(0x0008, 0x0060), nullptr);
    }
    ASSERT_TRUE(LoadDictionary());
    EXPECT_EQ(name, QString::fromUtf16(u"Patient\u2019s Sex Neutered"));
    EXPECT_EQ(vr, QStringLiteral("CS"));
    EXPECT_EQ(element.m_strName, QStringLiteral("Modality"));
    EXPECT_EQ(element.m_VR.m_strVR, QStringLiteral("CS"));
    EXPECT_EQ(LookupTagName(0x0010, 0x2203), name);
    // A changed copy is a copy of its own; the dictionary's text stays as it was.
    QString changed = name;
    changed[0] = QLatin1Char('X');
    EXPECT_EQ(LookupTagName(0x0010, 0x2203), name);
    EXPECT_NE(changed, name);
}

// Texts compared in place answer as the trimmed display text compares, whatever the VR (binary
// values and short control-byte values show as numbers), the length and the character set.
TEST(HotPath, TextComparisonsAnswerAsTheDisplayText)
{
    struct Value {
        const char* vr;  // empty: no VR known
        std::string bytes;
    };
    const Value values[] = {
        {"CS", "US"}, {"CS", " us "}, {"CS", "MONOCHROME2 "}, {"UI", std::string("1.2.840.10008.1.2\0", 18)},
        {"", "US"}, {"", std::string("A\0", 2)}, {"", "ABCDE "}, {"US", "US"}, {"OB", "US"},
        {"LO", std::string(130, 'A')}, {"PN", "caf\xE9"}, {"SH", "A\tB"}, {"CS", ""},
        {"LO", "\x1B$B;3ED\x1B(B"},
    };
    const QString characterSets[] = {QString(), QStringLiteral("ISO_IR 100"), QStringLiteral("ISO_IR 13"),
                                     QStringLiteral("\\ISO 2022 IR 87")};
    for (const Value& value : values) {
        CDicomTag element(0x0009, 0x0010);
        if (!value.bytes.empty()) {
            ASSERT_TRUE(element.SetValueBytes(reinterpret_cast<const uint8_t*>(value.bytes.data()),
                                              uint32_t(value.bytes.size())));
        }
        element.SetVR(QString::fromLatin1(value.vr));
        for (const QString& characterSet : characterSets) {
            const QString shown = element.FormatTagValue(characterSet).trimmed();
            const QString candidates[] = {shown, shown.toLower(), QStringLiteral("US"), QString(),
                                          shown + QLatin1Char('X')};
            for (const QString& candidate : candidates) {
                const QByteArray latin1 = candidate.toLatin1();
                for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                    SCOPED_TRACE(std::string(value.vr) + " " + value.bytes + " / " + characterSet.toStdString()
                                 + " / " + latin1.toStdString());
                    EXPECT_EQ(element.TrimmedTextIs(std::string_view(latin1.constData(), size_t(latin1.size())),
                                                    sensitivity, characterSet),
                              shown.compare(QLatin1String(latin1), sensitivity) == 0);
                }
            }
        }
    }
}
