// Transfer syntax detection and file meta information of CDicomHeader.
#include "dicom/DicomHeader.h"

#include "dicom/DicomTag.h"
#include "dicom/PathText.h"
#include "dicom/TransferSyntaxTable.h"
#include "dicom/UidGenerator.h"
#include "platform/ByteOrder.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

namespace {

using transfersyntax::kExplicitBigEndian;
using transfersyntax::kExplicitLittleEndian;
using transfersyntax::kImplicitLittleEndian;
const char* const kDicomRoot = "1.2.840.10008";
const char* const kSecondaryCaptureClass = "1.2.840.10008.5.1.4.1.1.7";
// This program's implementation class: a UID of its own, fixed for the program.
const char* const kImplementationClassUid = "2.25.150802092254915598789960396882396498423";
const char* const kImplementationVersionName = "KANDRELIX_201403";
const char* const kSourceApplicationTitle = "KANDRELIX ";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Returns a view into the argument's bytes, so the source must outlive the result.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool ContainsIgnoringCase(std::string_view text, const char* literal)
{
    const size_t length = std::strlen(literal);
    // Adding length to i, rather than subtracting it from the size, keeps the unsigned arithmetic
    // from wrapping when the text is shorter than the literal.
    for (size_t i = 0; i + length <= text.size(); ++i)
        if (strncasecmp(text.data() + i, literal, length) == 0)
            return true;
    return false;
}

// The value of a top-level element as text without its padding, or empty.
QByteArray ElementText(const CDicomTag* element)
{
    if (!element)
        return {};
    char* copy = element->GetValueCopy();
    if (!copy)
        return {};
    // The view ends at the copy's first zero byte and points into the copy, so the QByteArray has
    // to take the characters before free.
    const std::string_view text = Trimmed(copy);
    QByteArray result(text.data(), static_cast<qsizetype>(text.size()));
    std::free(copy);
    return result;
}

} // namespace

// Sets the VR and byte-order flags from (0002,0010); when that element is absent, both flags keep
// their values. A UID missing from the table counts as little endian, explicit if it contains the
// standard's root and implicit if not, so "1.3.5" would give implicit VR.
void CDicomHeader::DetectTransferSyntax()
{
    for (const CDicomTag* element : m_Tags) {
        // The elements are in ascending order, so the first group above 0002 ends the search
        // without a walk through the whole data set.
        if (element->m_nGroup > 0x0002)
            return;
        if (element->m_nGroup != 0x0002 || element->m_nElement != 0x0010)
            continue;
        m_bLittleEndian = true;
        char* copy = element->GetValueCopy();
        if (!copy)
            continue;
        // The value up to its first zero byte, without the space padding some writers use.
        const std::string_view uid = Trimmed(copy);
        if (const TransferSyntax* syntax = transfersyntax::Find(uid)) {
            m_bExplicitVR = syntax->explicitVR;
            m_bLittleEndian = syntax->littleEndian;
        } else {
            // A syntax of the standard this program does not know is explicit VR little endian,
            // as every syntax after the first three is.
            m_bExplicitVR = ContainsIgnoringCase(uid, kDicomRoot);
        }
        std::free(copy);
        return;
    }
}

void CDicomHeader::EnsureMetaInformation()
{
    // Only the VR flag picks the UID here; for a big-endian data set AddMetaInformation replaces
    // it with the big-endian one.
    if (m_bHasMeta)
        return;
    AddMetaInformation(QString::fromLatin1(m_bExplicitVR ? kExplicitLittleEndian
                                                         : kImplicitLittleEndian));
}

void CDicomHeader::AddMetaInformation(const QString& transferSyntaxUid)
{
    if (m_bHasMeta)
        return;
    QString uid = transferSyntaxUid.trimmed();
    // The UID written must match how the data set is encoded, so the two uncompressed
    // little-endian syntaxes are exchanged when they contradict m_bExplicitVR: an explicit data
    // set given 1.2.840.10008.1.2 gets 1.2.840.10008.1.2.1. Other UIDs pass unchanged.
    if (m_bExplicitVR && uid == QLatin1String(kImplicitLittleEndian))
        uid = QString::fromLatin1(kExplicitLittleEndian);
    else if (!m_bExplicitVR && uid == QLatin1String(kExplicitLittleEndian))
        uid = QString::fromLatin1(kImplicitLittleEndian);
    QByteArray syntax = WideToAnsi(uid);
    if (m_Tags.empty())
        return;

    // Old elements up to group 0002 stand at the front of the ordered list, so removing index 0
    // until a higher group appears clears them all before the new group is built.
    while (!m_Tags.empty() && m_Tags.front()->m_nGroup <= 0x0002)
        RemoveTagAt(0);
    std::memset(m_Preamble, 0, sizeof m_Preamble);
    std::memcpy(m_Magic, "DICM", 5);
    m_bHasMeta = true;
    m_bGroupLength = true;

    QByteArray sopClass = ElementText(FindTag(0x0008, 0x0016));
    // The default is for a missing element only; one that is present but empty leaves the text
    // empty. The SOP instance below follows the same rule.
    if (!FindTag(0x0008, 0x0016))
        sopClass = kSecondaryCaptureClass;
    QByteArray sopInstance = ElementText(FindTag(0x0008, 0x0018));
    if (!FindTag(0x0008, 0x0018))
        sopInstance = GenerateUid(g_InstanceUidRoot);

    // Big endian overrides whichever syntax was asked for, and it exists only with explicit VR, so
    // the flag has to change along with the UID.
    if (!m_bLittleEndian) {
        syntax = kExplicitBigEndian;
        m_bExplicitVR = true;
    }
    // A data set without an image gets no bit depths: there is nothing they could describe.
    if (!FindTag(0x0028, 0x0101) && m_nBitsAllocated > 0) {
        // Supplies bits stored and high bit as if every allocated bit were used: 16 allocated bits
        // give 16 and 15.
        InsertShortValue(0x0028, 0x0101, static_cast<uint16_t>(m_nBitsAllocated));
        InsertShortValue(0x0028, 0x0102, static_cast<uint16_t>(m_nBitsAllocated - 1));
    }
    BuildMetaInformation(syntax.constData(), sopClass.constData(), sopInstance.constData());
}

void CDicomHeader::BuildMetaInformation(const char* transferSyntax, const char* sopClassUid,
                                        const char* sopInstanceUid)
{
    CDicomTag version(0x0002, 0x0001);
    auto* versionBytes = static_cast<uint8_t*>(std::malloc(2));
    // If the allocation fails, the version element is still inserted, just without a value.
    if (versionBytes) {
        versionBytes[0] = 0x00;
        versionBytes[1] = 0x01;
        version.AttachValue(0, 2, versionBytes);
    }
    // The element is a local that dies with this function, while the list deletes the elements it
    // holds, so InsertTag must not keep this pointer. InsertShortValue and InsertTextValue rely on
    // the same rule.
    InsertTag(&version);
    InsertTextValue(0x0002, 0x0002, sopClassUid ? sopClassUid : "");
    InsertTextValue(0x0002, 0x0003, sopInstanceUid ? sopInstanceUid : "");
    InsertTextValue(0x0002, 0x0010, transferSyntax ? transferSyntax : "");
    InsertTextValue(0x0002, 0x0012, kImplementationClassUid);
    InsertTextValue(0x0002, 0x0013, kImplementationVersionName);
    InsertTextValue(0x0002, 0x0016, kSourceApplicationTitle);
    // Comes last because the group length depends on the elements inserted above; adding to group
    // 0002 after this point calls for another update.
    UpdateGroupLength(0x0002);
}

bool CDicomHeader::SetPlanarConfiguration(int value)
{
    // Values other than 0 and 1 change nothing; an accepted one goes to both the element and the
    // member, which have to agree.
    if (value != 0 && value != 1)
        return false;
    InsertShortValue(0x0028, 0x0006, static_cast<uint16_t>(value));
    m_nPlanarConfiguration = static_cast<uint8_t>(value);
    return true;
}

void CDicomHeader::InsertShortValue(uint16_t group, uint16_t element, uint16_t value)
{
    // The value is laid out low byte first, so 0x0102 is stored as 02 01.
    uint8_t bytes[2];
    byteorder::StoreLE16(bytes, value);
    CDicomTag tag(group, element, 2, bytes);
    InsertTag(&tag);
}

void CDicomHeader::InsertTextValue(uint16_t group, uint16_t element, const QByteArray& text)
{
    CDicomTag tag(group, element, static_cast<uint32_t>(text.size()),
                  reinterpret_cast<const uint8_t*>(text.constData()));
    InsertTag(&tag);
}

void CDicomHeader::SetImageSize(uint32_t columns, uint32_t rows)
{
    // The cast keeps 16 bits, so callers must stay within 65535. Each stored element is looked up
    // again and passed to ReadPixelModuleElement, since the one InsertShortValue built is already
    // gone.
    InsertShortValue(0x0028, 0x0011, static_cast<uint16_t>(columns));
    ReadPixelModuleElement(FindTag(0x0028, 0x0011));
    InsertShortValue(0x0028, 0x0010, static_cast<uint16_t>(rows));
    ReadPixelModuleElement(FindTag(0x0028, 0x0010));
}
