/*
 * Answers the questions on which the written form of an element depends: its VR, its place in the
 * stream, whether it is a sequence, fragments or frames, and how long its header and native pixel
 * data are. The functions read the data set without changing it, and the writer calls them before
 * it puts out the matching bytes. An answer changed here therefore changes the output and the
 * computed sizes together.
 */
#include "dicom/DicomWriterLayout.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"
#include "dicom/PackedFrames.h"
#include "dicom/StreamReaderVR.h"
#include "dicom/TransferSyntaxTable.h"

#include <QByteArray>
#include <algorithm>

namespace dicomlayout {

bool HasGuessedVR(const CDicomTag& element)
{
    const CDicomVR& vr = element.m_VR;
    // An own VR equal to the guess counts as guessed too: CS with a guess of CS is a guess, while
    // CS with an empty guess is the element's own.
    return vr.m_strVR.isEmpty() || vr.m_strVR == vr.m_strGuessedVR;
}

QString WrittenVR(const CDicomTag& element)
{
    if (!HasGuessedVR(element))
        return element.m_VR.m_strVR;
    if (!element.m_Children.empty() || element.PeekGuessVR() == QLatin1String("SQ"))
        return QStringLiteral("SQ");
    return QStringLiteral("UN");
}

namespace {

// The Transfer Syntax UID as stored, without its NUL or space padding; empty without one.
QByteArray SyntaxUid(const CDicomHeader& header)
{
    const CDicomTag* syntax = header.FindTag(0x0002, 0x0010);
    if (!syntax || syntax->m_Data.GetHeldLength() == 0)
        return {};
    QByteArray uid(reinterpret_cast<const char*>(syntax->m_Data.m_pValue), qsizetype(syntax->m_Data.GetHeldLength()));
    // UIDs are padded to an even length, so the 19 characters of 1.2.840.10008.1.2.1 are stored as
    // 20 bytes. The table lookup needs the bare text.
    const qsizetype nul = uid.indexOf('\0');
    if (nul >= 0)
        uid.truncate(nul);
    return uid.trimmed();
}

} // namespace

size_t HeadElementCount(const CDicomHeader& header)
{
    const auto& list = header.m_Tags;
    size_t count = 0;
    // Null entries count as part of the head and are skipped by the loops that write. Groups 0000,
    // 0001, 0002, 0008, 0001 give 2, as the last one lies past the stop.
    while (count < list.size() && (!list[count] || list[count]->m_nGroup <= 0x0001))
        ++count;
    return count;
}

bool IsWrittenAtTopLevel(const CDicomHeader& header, const CDicomTag& element)
{
    return element.m_nElement != 0 || header.m_bGroupLength;
}

bool IsDeflatedStream(const CDicomHeader& header)
{
    if (!header.m_bHasMeta)
        return false;
    const QByteArray uid = SyntaxUid(header);
    const TransferSyntax* syntax = transfersyntax::Find(std::string_view(uid.constData(), size_t(uid.size())));
    return syntax && syntax->deflated;
}

bool IsItem(const CDicomTag& element)
{
    return IsItemTag(element.m_nGroup, element.m_nElement);
}

bool IsEncapsulatedPixelData(const CDicomTag& element)
{
    return IsPixelDataTag(element.m_nGroup, element.m_nElement)
           && (!element.m_Children.empty() || element.m_Data.m_nLongLength == kUndefinedLength);
}

bool IsWrittenAsSequence(const CDicomTag& element, bool explicitVR)
{
    const QString& vr = element.m_VR.EffectiveVRText();
    if (vr == QLatin1String("SQ"))
        return true;
    // With a defined length only SQ makes a sequence. An undefined length under another explicit
    // VR, such as LO, is no sequence either, and the plain form then refuses it.
    if (element.GetLength() != kUndefinedLength)
        return false;
    return vr.isEmpty() || !explicitVR || vr == QLatin1String("UN");
}

bool IsWrittenAsItem(const CDicomTag& child)
{
    return IsItem(child) || child.m_Data.m_nLongLength == kUndefinedLength;
}

bool IsFramePixelData(const CDicomTag& element)
{
    // Pixel data nested in a sequence item has a parent and is written as a plain element.
    if (element.m_pParent || !IsPixelDataTag(element.m_nGroup, element.m_nElement))
        return false;
    const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(&element);
    return pixelData && (pixelData->GetFrameCount() != 0 || element.m_Data.GetHeldLength() == 0);
}

bool CSyntaxQuestion::IsUncompressed() const
{
    // The cached answer is -1 until asked, then 0 or 1.
    if (m_nUncompressed < 0) {
        // The native syntaxes answer at once; anything else is for the data set to judge.
        const QByteArray uid = SyntaxUid(m_Header);
        const TransferSyntax* syntax = transfersyntax::Find(std::string_view(uid.constData(), size_t(uid.size())));
        const bool known = syntax && syntax->compression == SyntaxCompression::None;
        m_nUncompressed = known || m_Header.IsUncompressedSyntax() ? 1 : 0;
    }
    return m_nUncompressed == 1;
}

uint64_t NativePixelDataLength(const CDicomHeader& header, const CDicomTag& pixelData)
{
    uint64_t total = 0;
    if (packedframes::IsJoinedAtBits(header, pixelData)) {
        const auto& frames = static_cast<const CDicomTag7FE0&>(pixelData);
        total = packedframes::BytesForBits(frames.GetFrameCount() * header.GetNativeFrameBits());
    } else if (const auto* frames = dynamic_cast<const CDicomTag7FE0*>(&pixelData)) {
        for (uint32_t i = 0; i < frames->GetFrameCount(); ++i)
            total += frames->GetFrameSize(i);
    }
    // Rounds up to even: frames of 3 and 4 bytes give 7, so 8 is returned.
    return total + (total & 1);
}

bool HasLongLengthForm(const QString& vr)
{
    // VRs are two upper-case letters: compared as characters, without a text comparison.
    if (vr.size() != 2 || vr[0].unicode() > 0x7F || vr[1].unicode() > 0x7F)
        return false;
    return IsLongLengthVR(char(vr[0].unicode()), char(vr[1].unicode()));
}

uint32_t HeaderSize(const QString& vr, bool explicitVR)
{
    if (!explicitVR)
        return 4;
    return HasLongLengthForm(vr) ? 8 : 4;
}

} // namespace dicomlayout
