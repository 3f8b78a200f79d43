// The questions the rest of the program asks a data set instead of walking its elements: text
// getters of patient, study and series attributes, and predicates on the transfer syntax, the
// photometric interpretation and the modality. They read the top-level elements only (the
// ultrasound volume test excepted) and change nothing, so parallel loops may share a data set.
#include "dicom/DicomHeader.h"

#include "dicom/DicomTag.h"
#include "dicom/Photometric.h"
#include "dicom/TagQueries.h"
#include "dicom/TransferSyntaxTable.h"

#include <algorithm>
#include <cstdint>

namespace {

// The element's display text under the character set, trimmed; empty when absent.
QString TrimmedText(const CDicomTag* element, const QString& characterSet)
{
    // The null test covers callers that pass a FindTag result straight in, as
    // GetPhotometricInterpretation does.
    return element ? element->FormatTagValue(characterSet).trimmed() : QString();
}

} // namespace

// --- Text getters

namespace {

// Looks the element up first and asks for the Specific Character Set only when it exists, so an
// absent attribute costs one search. Absent and blank attributes both come back as an empty text;
// a caller that must tell them apart has to use FindTag.
QString HeaderText(const CDicomHeader& header, uint16_t group, uint16_t element)
{
    const CDicomTag* tag = header.FindTag(group, element);
    return tag ? TrimmedText(tag, header.GetSpecificCharacterSet()) : QString();
}

} // namespace

QString CDicomHeader::GetPatientName() const { return HeaderText(*this, 0x0010, 0x0010); }
QString CDicomHeader::GetPatientId() const { return HeaderText(*this, 0x0010, 0x0020); }
QString CDicomHeader::GetPatientBirthDate() const { return HeaderText(*this, 0x0010, 0x0030); }
QString CDicomHeader::GetModality() const { return HeaderText(*this, 0x0008, 0x0060); }
QString CDicomHeader::GetStudyDate() const { return HeaderText(*this, 0x0008, 0x0020); }
QString CDicomHeader::GetStudyId() const { return HeaderText(*this, 0x0020, 0x0010); }
QString CDicomHeader::GetStudyInstanceUid() const { return HeaderText(*this, 0x0020, 0x000D); }
QString CDicomHeader::GetStudyDescription() const { return HeaderText(*this, 0x0008, 0x1030); }
// Gives the same text as GetStudyDescription, as GetSeriesDescriptionText does for the series.
QString CDicomHeader::GetStudyDescriptionText() const { return GetStudyDescription(); }
QString CDicomHeader::GetSeriesInstanceUid() const { return HeaderText(*this, 0x0020, 0x000E); }
QString CDicomHeader::GetSeriesDescription() const { return HeaderText(*this, 0x0008, 0x103E); }
QString CDicomHeader::GetSeriesDescriptionText() const { return GetSeriesDescription(); }
QString CDicomHeader::GetSeriesDate() const { return HeaderText(*this, 0x0008, 0x0021); }
QString CDicomHeader::GetSeriesNumber() const { return HeaderText(*this, 0x0020, 0x0011); }
QString CDicomHeader::GetFrameOfReferenceUid() const { return HeaderText(*this, 0x0020, 0x0052); }
QString CDicomHeader::GetImageType() const { return HeaderText(*this, 0x0008, 0x0008); }

// Reduces Patient's Sex to a short code. Letter case is kept as stored, and an absent element
// gives an empty text.
QString CDicomHeader::GetPatientSex() const
{
    const CDicomTag* tag = FindTag(0x0010, 0x0040);
    if (!tag)
        return QString();
    // Left untrimmed here because the size test below counts the pad: "M " has size 2 and becomes
    // "M", while "MALE" has size 4 and becomes "O".
    const QString text = tag->FormatTagValue(GetSpecificCharacterSet());
    // Anything longer than a code and its pad ("MALE", "FEMALE") counts as other.
    return text.size() >= 3 ? QStringLiteral("O") : text.trimmed();
}

// The series date stands in only when the Acquisition Date element is absent. An element that is
// present but blank still wins and gives an empty text.
QString CDicomHeader::GetAcquisitionDate() const
{
    return FindTag(0x0008, 0x0022) ? HeaderText(*this, 0x0008, 0x0022) : GetSeriesDate();
}

// Falls back to Series Time (0008,0031) under the same rule as the date: presence of the element
// decides, not its content.
QString CDicomHeader::GetAcquisitionTime() const
{
    return FindTag(0x0008, 0x0032) ? HeaderText(*this, 0x0008, 0x0032) : HeaderText(*this, 0x0008, 0x0031);
}

QString CDicomHeader::GetPhotometricInterpretation() const
{
    // An empty character set is passed instead of the data set's own, which saves looking up
    // (0008,0005) for a plain code.
    return TrimmedText(FindTag(0x0028, 0x0004), QString());
}

// --- Transfer-syntax predicates

namespace {

// Whether the data set's Transfer Syntax UID is one of those with the compression.
bool SyntaxHasCompression(const CDicomHeader& header, SyntaxCompression compression)
{
    // A data set without a Transfer Syntax UID answers false for every compression. Otherwise it
    // is enough that one table row has both the wanted compression and the same UID, so several
    // syntaxes may share one compression value.
    const CDicomTag* syntax = header.FindTag(0x0002, 0x0010);
    return syntax && std::any_of(transfersyntax::begin(), transfersyntax::end(), [&](const TransferSyntax& row) {
               return row.compression == compression && syntax->TrimmedTextIs(row.uid, Qt::CaseInsensitive);
           });
}

} // namespace

bool CDicomHeader::IsRleSyntax() const { return SyntaxHasCompression(*this, SyntaxCompression::Rle); }
bool CDicomHeader::IsJpegLossySyntax() const { return SyntaxHasCompression(*this, SyntaxCompression::Jpeg); }
bool CDicomHeader::IsJpegLosslessSyntax() const { return SyntaxHasCompression(*this, SyntaxCompression::JpegLossless); }
bool CDicomHeader::IsJpegLsLosslessSyntax() const { return SyntaxHasCompression(*this, SyntaxCompression::JpegLsLossless); }
bool CDicomHeader::IsJpegLsLossySyntax() const { return SyntaxHasCompression(*this, SyntaxCompression::JpegLsLossy); }
bool CDicomHeader::IsJpeg2000LosslessSyntax() const { return SyntaxHasCompression(*this, SyntaxCompression::Jpeg2000Lossless); }
bool CDicomHeader::IsJpeg2000LossySyntax() const { return SyntaxHasCompression(*this, SyntaxCompression::Jpeg2000Lossy); }

// Answers by exclusion: a Transfer Syntax UID that matches none of the seven compressions counts
// as uncompressed. A compression added to the table therefore needs a predicate here too, or its
// data sets would be taken for native ones. ComputeEncodedLength relies on the answer when it
// derives the pixel data length from the frames.
bool CDicomHeader::IsUncompressedSyntax() const
{
    // An empty data set, one without a Transfer Syntax UID and a big endian one are settled as
    // uncompressed before the table is searched.
    if (m_Tags.empty() || !FindTag(0x0002, 0x0010) || !m_bLittleEndian)
        return true;
    return !(IsRleSyntax() || IsJpegLossySyntax() || IsJpegLosslessSyntax() || IsJpegLsLosslessSyntax() ||
             IsJpegLsLossySyntax() || IsJpeg2000LosslessSyntax() || IsJpeg2000LossySyntax());
}

// --- Photometric predicates (Photometric.h)

bool CDicomHeader::IsRgb() const { return CPhotometricQuery(*this).IsRgb(); }
// Like its neighbours, builds a fresh query on each call; code that asks several photometric
// questions in a row can keep one CPhotometricQuery, as GetNativeFrameBits does.
bool CDicomHeader::IsArgb() const { return CPhotometricQuery(*this).IsArgb(); }
bool CDicomHeader::IsPaletteColor() const { return CPhotometricQuery(*this).IsPaletteColor(); }
bool CDicomHeader::IsMonochrome2() const { return CPhotometricQuery(*this).IsMonochrome2(); }
bool CDicomHeader::IsHsv() const { return CPhotometricQuery(*this).IsHsv(); }
bool CDicomHeader::IsCmyk() const { return CPhotometricQuery(*this).IsCmyk(); }
bool CDicomHeader::IsRgba() const { return CPhotometricQuery(*this).IsRgba(); }
bool CDicomHeader::IsYbrFull() const { return CPhotometricQuery(*this).IsYbrFull(); }
bool CDicomHeader::IsYbrFull422() const { return CPhotometricQuery(*this).IsYbrFull422(); }
bool CDicomHeader::IsYbrPartial422() const { return CPhotometricQuery(*this).IsYbrPartial422(); }
bool CDicomHeader::IsYbrIct() const { return CPhotometricQuery(*this).IsYbrIct(); }
bool CDicomHeader::IsYbrRct() const { return CPhotometricQuery(*this).IsYbrRct(); }
bool CDicomHeader::IsMonochrome1() const { return CPhotometricQuery(*this).IsMonochrome1(); }
bool CDicomHeader::IsMonochrome() const { return CPhotometricQuery(*this).IsMonochrome(); }

// Size in bits of one uncompressed frame: rows times columns times bits allocated times samples
// per pixel. The result is in bits, not bytes, so 512 x 512 pixels with one 16-bit sample give
// 4194304.
uint64_t CDicomHeader::GetNativeFrameBits() const
{
    // A negative count becomes 0 and makes the whole frame 0 bits. Converted directly to the
    // unsigned type it would turn into a huge factor.
    const auto nonNegative = [](int value) { return static_cast<unsigned __int128>(std::max(value, 0)); };
    // Saturated: a hostile module must not wrap round to a small frame.
    const unsigned __int128 product = static_cast<unsigned __int128>(m_nRows) * m_nColumns
                                      * nonNegative(m_nBitsAllocated) * nonNegative(GetSamplesPerPixel());
    const uint64_t bits = product > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(product);
    // Two samples a pixel on average: one luminance each, the chroma pair shared by two.
    const CPhotometricQuery photometric(*this);
    // The product counted three samples a pixel, but 4:2:2 data stores two. For 512 x 512 pixels
    // of 8 bits, 6291456 bits become 4194304, which is 16 bits a pixel.
    if (photometric.IsYbrFull422() || photometric.IsYbrPartial422())
        return 2 * bits / 3;
    return bits;
}

// --- Modality predicates

bool CDicomHeader::IsModalityOneOf(std::initializer_list<const char*> codes) const
{
    // True when the modality equals one of the codes, ignoring case and surrounding blanks.
    // Without a Modality element only an empty code in the list matches, so a caller can include
    // "" to accept data sets that name no modality.
    const CDicomTag* modality = FindTag(0x0008, 0x0060);
    if (!modality)
        return std::any_of(codes.begin(), codes.end(), [](const char* code) { return *code == '\0'; });
    // Fetched once before the loop, since it does not change from code to code.
    const QString characterSet = GetSpecificCharacterSet();
    return std::any_of(codes.begin(), codes.end(), [&](const char* code) {
        return modality->TrimmedTextIs(code, Qt::CaseInsensitive, characterSet);
    });
}

// Wraps the code in a list of one, so IsModality("") is true for a data set without a Modality
// element.
bool CDicomHeader::IsModality(const char* code) const
{
    return IsModalityOneOf({code});
}

bool CDicomHeader::IsModalityUS() const { return IsModality("US"); }
bool CDicomHeader::IsModalityCT() const { return IsModality("CT"); }
bool CDicomHeader::IsModalityMR() const { return IsModality("MR"); }

bool CDicomHeader::IsUltrasoundVolume() const
{
    // Only the success of GetPixelSpacing matters; the two spacings are required by the call and
    // not used afterwards.
    double first = 0, second = 0;
    if (!IsModalityUS() || !GetPixelSpacing(0, first, second))
        return false;
    // The Per-frame Functional Groups Sequence. Only its first item is examined, so the first
    // frame speaks for the whole data set.
    const CDicomTag* perFrame = FindTag(0x5200, 0x9230);
    if (!perFrame || perFrame->m_Children.empty() || !perFrame->m_Children[0])
        return false;
    // Looks for an Image Position (Volume) (0020,9301) with value bytes inside a Plane Position
    // (Volume) Sequence (0020,930E). One item that has it is enough; an element without a value
    // does not count.
    for (const CDicomTag* child : perFrame->m_Children[0]->m_Children) {
        if (!child || child->m_nGroup != 0x0020 || child->m_nElement != 0x930E)
            continue;
        for (const CDicomTag* item : child->m_Children)
            if (HasValueBytes(FindChildTag(item, 0x0020, 0x9301)))
                return true;
    }
    return false;
}
