/*
 * Filters and matches list choices against the values elements hold. g_TransferSyntaxTable feeds
 * OfferedTransferSyntaxes, and PreselectedSyntax then finds the element's value in the filtered
 * list. RefusedPixelEdit applies the same SavableTransferSyntax test to an edited value, so a list
 * limited to savable syntaxes and the check agree. The sex functions share one index from 0 to 3,
 * and the modality functions turn a code into a row id or a SOP class.
 */
#include "dicom/PickedValueRules.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomModality.h"
#include "dicom/DicomTag.h"

#include <cstring>

// The descriptions are more than display text: OfferedTransferSyntaxes searches them for "RLE" and
// "JPEG Lossless", so rewording a row can change what is offered. Row order is the order of the
// offered list. The 25 must match the rows, since missing ones would leave null pointers for
// strstr and strcmp.
const std::array<TransferSyntaxEntry, 25> g_TransferSyntaxTable = {{
    {"1.2.840.10008.1.2", "Implicit VR Little Endian"},
    {"1.2.840.10008.1.2.1", "Explicit VR Little Endian"},
    {"1.2.840.10008.1.2.1.99", "Deflated Explicit VR Little Endian Transfer Syntax"},
    {"1.2.840.10008.1.2.2", "Explicit VR Big Endian"},
    {"1.2.840.10008.1.2.4.50", "JPEG Baseline (Process 1)"},
    {"1.2.840.10008.1.2.4.51", "JPEG Extended (Process 2 & 4)"},
    {"1.2.840.10008.1.2.4.52", "JPEG Extended (Process 3 & 5)"},
    {"1.2.840.10008.1.2.4.53", "JPEG Spectral Selection, Non-Hierarchical (Process 6 & 8)"},
    {"1.2.840.10008.1.2.4.54", "JPEG Spectral Selection, Non-Hierarchical (Process 7 & 9)"},
    {"1.2.840.10008.1.2.4.55", "JPEG Full Progression, Non-Hierarchical (Process 10 & 12)"},
    {"1.2.840.10008.1.2.4.56", "JPEG Full Progression, Non-Hierarchical (Process 11 & 13)"},
    {"1.2.840.10008.1.2.4.57", "JPEG Lossless, Non-Hierarchical (Process 14)"},
    {"1.2.840.10008.1.2.4.58", "JPEG Lossless, Non-Hierarchical (Process 15)"},
    {"1.2.840.10008.1.2.4.59", "JPEG Extended, Hierarchical (Process 16 & 18)"},
    {"1.2.840.10008.1.2.4.60", "JPEG Extended, Hierarchical (Process 17 & 19)"},
    {"1.2.840.10008.1.2.4.61", "JPEG Spectral Selection, Hierarchical (Process 20 & 22)"},
    {"1.2.840.10008.1.2.4.62", "JPEG Spectral Selection, Hierarchical (Process 21 & 23)"},
    {"1.2.840.10008.1.2.4.63", "JPEG Full Progression, Hierarchical (Process 24 & 26)"},
    {"1.2.840.10008.1.2.4.64", "JPEG Full Progression, Hierarchical (Process 25 & 27)"},
    {"1.2.840.10008.1.2.4.65", "JPEG Lossless, Hierarchical(Process 28)"},
    {"1.2.840.10008.1.2.4.66", "JPEG Lossless, Hierarchical (Process 29)"},
    {"1.2.840.10008.1.2.4.70", "JPEG Lossless, Non-Hierarchical,First-Order Prediction (Process 14 [Selection Value 1])"},
    {"1.2.840.10008.1.2.4.90", "JPEG 2000 Image Compression (Lossless Only)"},
    {"1.2.840.10008.1.2.4.91", "JPEG 2000 Image Compression"},
    {"1.2.840.10008.1.2.5", "RLE Lossless"},
}};

namespace {

QString ValueBeforeSpace(const CDicomTag& element)
{
    const QString text = element.FormatTagValue(QString());
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text : text.left(space);
}

} // namespace

bool SavableTransferSyntax(const char* uid, int bitsAllocated)
{
    static constexpr const char* kAnyDepth[] = {
        "1.2.840.10008.1.2",      "1.2.840.10008.1.2.1",    "1.2.840.10008.1.2.1.99", "1.2.840.10008.1.2.2",
        "1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91",
        "1.2.840.10008.1.2.5",
    };
    // Whole strings are compared because "1.2.840.10008.1.2" is also the beginning of the other
    // UIDs in the table.
    for (const char* known : kAnyDepth)
        if (std::strcmp(uid, known) == 0)
            return true;
    if (std::strcmp(uid, "1.2.840.10008.1.2.4.50") == 0)
        return bitsAllocated == 8;
    if (std::strcmp(uid, "1.2.840.10008.1.2.4.51") == 0)
        return bitsAllocated == 8 || bitsAllocated == 12 || bitsAllocated == 16;
    return false;
}

std::vector<TransferSyntaxEntry> OfferedTransferSyntaxes(bool allowRle, bool allowJpegLossless, bool onlySavable,
                                                         int bitsAllocated)
{
    std::vector<TransferSyntaxEntry> offered;
    for (const TransferSyntaxEntry& row : g_TransferSyntaxTable) {
        if (!allowRle && std::strstr(row.description, "RLE"))
            continue;
        // This drops the rows ending in 4.57, 4.58, 4.65, 4.66 and 4.70; the JPEG 2000 row marked
        // "(Lossless Only)" does not match.
        if (!allowJpegLossless && std::strstr(row.description, "JPEG Lossless"))
            continue;
        if (onlySavable && !SavableTransferSyntax(row.uid, bitsAllocated))
            continue;
        offered.push_back(row);
    }
    return offered;
}

bool AllowsRle(const CDicomHeader& dataSet)
{
    return dataSet.m_nBitsAllocated == 8 || (dataSet.m_nBitsAllocated == 16 && dataSet.IsPaletteColor());
}

bool AllowsJpegLossless(const CDicomHeader& dataSet)
{
    return dataSet.m_nBitsAllocated != 12;
}

// The result indexes the list passed in, not g_TransferSyntaxTable. A syntax the filters dropped
// gives -1, such as 1.2.840.10008.1.2.4.50 in a savable list for 16 bits.
int PreselectedSyntax(const std::vector<TransferSyntaxEntry>& offered, const CDicomTag& element)
{
    const QString value = ValueBeforeSpace(element);
    if (value.isEmpty())
        return -1;
    for (size_t i = 0; i < offered.size(); ++i)
        if (value == QLatin1String(offered[i].uid))
            return int(i);
    return -1;
}

int SexIndex(const CDicomTag& element)
{
    if (!element.m_Data.m_pValue || element.m_Data.GetHeldLength() == 0)
        return 0;
    // Only the first byte counts, in upper case: "MALE" gives 1, "m" gives 0.
    switch (element.m_Data.m_pValue[0]) {
    case 'M':
        return 1;
    case 'F':
        return 2;
    case 'O':
        return 3;
    default:
        return 0;
    }
}

QString SexCaption(int index)
{
    static const char* const kCaptions[] = {"(Not specified)", "(Male)", "(Female)", "(Other)"};
    return index >= 0 && index < 4 ? QString::fromLatin1(kCaptions[index]) : QString();
}

QByteArray SexValue(int index)
{
    // The trailing space pads each code to the even length DICOM values need. Index 0 has no row,
    // hence the shift by one.
    static const char* const kValues[] = {"M ", "F ", "O "};
    return index >= 1 && index <= 3 ? QByteArray(kValues[index - 1]) : QByteArray();
}

int ModalityIdOf(const CDicomTag& element)
{
    const QByteArray code = ValueBeforeSpace(element).toLatin1();
    return code.isEmpty() ? 0 : CDicomModality::GetModalityId(code.constData());
}

QByteArray SopClassOfModality(const QString& code)
{
    // The first row with the code wins if several share it.
    for (const auto& row : g_ModalityTable)
        if (code.compare(QLatin1String(row.m_szCode), Qt::CaseInsensitive) == 0)
            return QByteArray(row.m_szSopClassUid);
    return QByteArray();
}

QString RefusedPixelEdit(const CDicomTag& result, const CDicomHeader& dataSet)
{
    // Other elements, and data sets with no recorded bit depth, are not judged.
    if (result.m_nGroup != 0x0002 || result.m_nElement != 0x0010 || dataSet.m_nBitsAllocated <= 0)
        return QString();
    // UID values are padded to even length with a NUL, which is kept out of the message this way.
    const QByteArray uid = ValueBeforeSpace(result).remove(QChar(0)).toLatin1();
    // At 16 bits 1.2.840.10008.1.2.1 passes and 1.2.840.10008.1.2.4.50 is refused; an empty value
    // matches no syntax and is refused too.
    if (SavableTransferSyntax(uid.constData(), dataSet.m_nBitsAllocated))
        return QString();
    return QStringLiteral("The pixel data cannot be saved in the transfer syntax %1.    ").arg(QString::fromLatin1(uid));
}
