// dicom-probe charset: the Specific Character Set conversion of a value, for scripts and tests.
#include "ProbeCommand.h"

#include "dicom/CharacterSet.h"

#include <QByteArray>
#include <QString>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Hex digits in pairs; white space between the pairs is allowed.
std::optional<QByteArray> ParseHexBytes(const std::string& text)
{
    QByteArray digits;
    for (char c : text) {
        // White space is dropped wherever it stands, so "4 1" also reads as the byte 41.
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        // QByteArray::fromHex skips characters that are not hex digits, so they have to be refused
        // here. The cast keeps bytes above 0x7F from reaching the function as negative values.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        digits += c;
    }
    // An odd count means that a byte has lost a digit.
    if (digits.size() % 2 != 0)
        return std::nullopt;
    return QByteArray::fromHex(digits);
}

// The mode is matched without regard to case. DECODE prints UTF-8 text and ENCODE prints
// lower-case hex digits, a form that DECODE accepts as its value.
int RunCharset(const std::vector<std::string>& args)
{
    if (args.size() != 3)
        return probe::Fail("charset takes DECODE|ENCODE, a character set and a value");
    const QString mode = QString::fromStdString(args[0]).toUpper();
    const QString characterSet = QString::fromUtf8(args[1].data(), qsizetype(args[1].size()));
    if (mode == QLatin1String("DECODE")) {
        const std::optional<QByteArray> bytes = ParseHexBytes(args[2]);
        if (!bytes)
            return probe::Fail("not hex bytes: " + args[2]);
        const QByteArray text = DecodeCharacterSetText(bytes->constData(), characterSet).toUtf8();
        std::printf("%s\n", text.constData());
        return 0;
    }
    if (mode == QLatin1String("ENCODE")) {
        char* encoded = EncodeCharacterSetText(QString::fromUtf8(args[2].data(), qsizetype(args[2].size())),
                                               characterSet);
        if (encoded == nullptr)
            return probe::Fail("out of memory");
        const QByteArray hex = QByteArray(encoded).toHex();
        // The encoded text belongs to the caller and is released with free, after the hex copy has
        // been made.
        std::free(encoded);
        std::printf("%s\n", hex.constData());
        return 0;
    }
    return probe::Fail("unknown charset mode: " + args[0]);
}

// The constructor adds the handler to probe::Commands() during static initialisation.
const probe::RegisterCommand kCharsetCommand(
    "charset", "DECODE|ENCODE CHARSET HEXBYTES|TEXT", RunCharset);

} // namespace
