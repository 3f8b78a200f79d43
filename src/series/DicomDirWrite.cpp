// Writing the tree as a DICOMDIR file: explicit VR little endian with a preamble and a meta
// group, one flat depth-first Directory Record Sequence (PATIENT, its STUDY records, each
// followed by its SERIES records, each followed by its IMAGE records) and the record offsets.
// The record attributes are re-read from the image files, each file loaded once: a patient's,
// study's or series' record is made from the first of its files that gets an IMAGE record.
// Every image file that loads gets one, named by its path as it is (only an ID that could
// lead out of the base folder is never written) and by placeholder UIDs where it has none; the
// others are counted as skipped. The file replaces the old DICOMDIR only once it is whole.
#include "series/DicomDir.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomWriterSink.h"
#include "dicom/TransferSyntaxTable.h"
#include "dicom/UidGenerator.h"
#include "platform/CodePage.h"
#include "platform/FileIdResolver.h"
#include "series/DicomDirFiles.h"
#include "series/DicomDirOffsets.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kMediaStorageDirectory = "1.2.840.10008.1.3.10";
constexpr uint32_t kMaxFileIdBytes = 4095;
// What a record names for a SOP class or instance the file does not give.
constexpr const char* kPlaceholderUid = "1.840.99999.99.99.9";

struct CopiedTag {
    uint16_t group;
    uint16_t element;
    bool type2; // written empty when the file lacks it
};

// The attributes each record copies from its source file, in tag order.
constexpr std::array<CopiedTag, 5> kPatientTags = {{
    {0x0008, 0x0005, false}, {0x0010, 0x0010, true}, {0x0010, 0x0020, false},
    {0x0010, 0x0030, false}, {0x0010, 0x0040, false}}};
constexpr std::array<CopiedTag, 8> kStudyTags = {{
    {0x0008, 0x0005, false}, {0x0008, 0x0020, false}, {0x0008, 0x0030, false},
    {0x0008, 0x0050, true}, {0x0008, 0x0090, false}, {0x0008, 0x1030, true},
    {0x0020, 0x000D, false}, {0x0020, 0x0010, false}}};
constexpr std::array<CopiedTag, 9> kSeriesTags = {{
    {0x0008, 0x0005, false}, {0x0008, 0x0060, false}, {0x0008, 0x0070, false},
    {0x0008, 0x0080, false}, {0x0008, 0x0081, false}, {0x0008, 0x103E, false},
    {0x0008, 0x1050, false}, {0x0020, 0x000E, false}, {0x0020, 0x0011, false}}};
constexpr std::array<CopiedTag, 10> kImageTags = {{
    {0x0008, 0x0005, false}, {0x0008, 0x0008, false}, {0x0008, 0x0016, false},
    {0x0008, 0x0018, false}, {0x0008, 0x0023, false}, {0x0008, 0x0033, false},
    {0x0018, 0x0015, false}, {0x0020, 0x0013, false}, {0x0028, 0x0010, false},
    {0x0028, 0x0011, false}}};

std::unique_ptr<CDicomTag> NewElement(uint16_t group, uint16_t element, const QByteArray& value)
{
    return std::make_unique<CDicomTag>(group, element, static_cast<uint32_t>(value.size()),
                                       reinterpret_cast<const uint8_t*>(value.constData()));
}

QByteArray Number32(uint32_t value)
{
    QByteArray bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

QByteArray Number16(uint16_t value)
{
    QByteArray bytes(2, '\0');
    std::memcpy(bytes.data(), &value, 2);
    return bytes;
}

// The value bytes of a top-level element of the file as a NUL-free text (UIDs end in NUL
// padding), empty when absent.
QByteArray UidOf(const CDicomHeader& file, uint16_t group, uint16_t element)
{
    const CDicomTag* tag = file.FindTag(group, element);
    if (!tag)
        return QByteArray();
    QByteArray value(reinterpret_cast<const char*>(tag->m_Data.m_pValue),
                     static_cast<qsizetype>(tag->m_Data.GetHeldLength()));
    const qsizetype nul = value.indexOf('\0');
    return (nul < 0 ? value : value.left(nul)).trimmed();
}

QByteArray SopClassOf(const CDicomHeader& file)
{
    const QByteArray meta = UidOf(file, 0x0002, 0x0002);
    return meta.isEmpty() ? UidOf(file, 0x0008, 0x0016) : meta;
}

QByteArray SopInstanceOf(const CDicomHeader& file)
{
    const QByteArray meta = UidOf(file, 0x0002, 0x0003);
    return meta.isEmpty() ? UidOf(file, 0x0008, 0x0018) : meta;
}

// The file's transfer syntax: its (0002,0010), else the encoding the reader found.
QByteArray TransferSyntaxOf(const CDicomHeader& file)
{
    const QByteArray meta = UidOf(file, 0x0002, 0x0010);
    if (!meta.isEmpty())
        return meta;
    if (!file.m_bExplicitVR)
        return transfersyntax::kImplicitLittleEndian;
    return file.m_bLittleEndian ? transfersyntax::kExplicitLittleEndian : transfersyntax::kExplicitBigEndian;
}

// The Referenced File ID of a relative path: the path as it is, in the ANSI code page. Empty
// when it must not be written: an ID that could lead out of the base folder (a "." or ".."
// component, an empty one, a leading separator, a NUL) or one longer than the longest ID a
// reader takes, where cutting it short would name another file.
QByteArray FileIdOf(const QString& path)
{
    if (!platform::IsSafeFileId(path))
        return QByteArray();
    QByteArray id = platform::UnicodeToCodePage(platform::kAnsiCodePage, path);
    return id.size() > static_cast<qsizetype>(kMaxFileIdBytes) ? QByteArray() : id;
}

// A UID of the file, or the placeholder a record names when the file has none.
QByteArray UidOrPlaceholder(const QByteArray& uid)
{
    return uid.isEmpty() ? QByteArray(kPlaceholderUid) : uid;
}

// A new record item with its four leading elements (offsets 0 until computed).
std::unique_ptr<CDicomTag> NewRecord(const char* type)
{
    auto item = std::make_unique<CDicomTag>(0xFFFE, 0xE000);
    item->m_Data.m_nShortLength = 0;
    item->m_Data.m_nLongLength = 0;
    item->AppendChild(NewElement(0x0004, 0x1400, Number32(0)).release());
    item->AppendChild(NewElement(0x0004, 0x1410, Number16(0xFFFF)).release());
    item->AppendChild(NewElement(0x0004, 0x1420, Number32(0)).release());
    item->AppendChild(NewElement(0x0004, 0x1430, QByteArray(type)).release());
    return item;
}

template <size_t N>
void CopyAttributes(CDicomTag& item, const CDicomHeader& source, const std::array<CopiedTag, N>& tags)
{
    for (const CopiedTag& wanted : tags) {
        const CDicomTag* own = source.FindTag(wanted.group, wanted.element);
        if (own)
            item.AppendChild(new CDicomTag(wanted.group, wanted.element, own->m_Data.GetHeldLength(),
                                           own->m_Data.m_pValue));
        else if (wanted.type2)
            item.AppendChild(new CDicomTag(wanted.group, wanted.element, 0, nullptr));
    }
}

// The meta group and the file-set elements before the record sequence.
void AddHeaderElements(CDicomHeader& dataSet)
{
    // The implementation class UID the file meta writer gives every file.
    CDicomHeader meta;
    meta.BuildMetaInformation(transfersyntax::kExplicitLittleEndian, kMediaStorageDirectory, "");
    const QByteArray implementationClass = UidOf(meta, 0x0002, 0x0012);

    const auto add = [&dataSet](uint16_t group, uint16_t element, const QByteArray& value) {
        dataSet.InsertPlainTag(NewElement(group, element, value).get());
    };
    add(0x0002, 0x0001, QByteArray("\x00\x01", 2));
    add(0x0002, 0x0002, kMediaStorageDirectory);
    add(0x0002, 0x0003, GenerateUid(QString()));
    add(0x0002, 0x0010, transfersyntax::kExplicitLittleEndian);
    add(0x0002, 0x0012, implementationClass);
    add(0x0004, 0x1130, "KANDRELIX");
    add(0x0004, 0x1200, Number32(0));
    add(0x0004, 0x1202, Number32(0));
    add(0x0004, 0x1212, Number16(0));
}

// (0002,0000) in front: the encoded size of the rest of the meta group.
void AddMetaGroupLength(CDicomHeader& dataSet)
{
    uint32_t length = 0;
    for (CDicomTag* element : dataSet.m_Tags)
        if (element->m_nGroup == 0x0002)
            length += dataSet.GetEncodedElementSize(element);
    auto groupLength = NewElement(0x0002, 0x0000, Number32(length));
    groupLength->SetVR(QStringLiteral("UL"));
    dataSet.m_Tags.insert(dataSet.m_Tags.begin(), groupLength.release());
}

// The Directory Record Sequence's items for the tree, made while walking it in order.
class RecordWriter {
public:
    RecordWriter(const CDicomDir& tree, CDicomTag& sequence)
        : m_Tree(tree), m_Sequence(sequence), m_Files(tree.GetBaseFolder())
    {
    }

    uint32_t WriteAll()
    {
        for (const auto& patient : m_Tree.m_Patients) {
            m_bPatientWritten = false;
            for (const auto& study : patient->m_Studies) {
                m_bStudyWritten = false;
                for (const auto& series : study->m_Series) {
                    m_bSeriesWritten = false;
                    for (const auto& image : series->m_Images)
                        WriteImage(*image);
                }
            }
        }
        return m_nSkipped;
    }

private:
    void Append(std::unique_ptr<CDicomTag> item) { m_Sequence.AppendChild(item.release()); }

    void WriteImage(const CDicomDirImage& image)
    {
        const QString& path = image.m_strFilePath;
        const QByteArray fileId = FileIdOf(path);
        if (fileId.isEmpty() || !m_Files.LoadHeader(m_File, path)) {
            ++m_nSkipped;
            return;
        }
        if (!m_bPatientWritten) {
            auto record = NewRecord("PATIENT");
            CopyAttributes(*record, m_File, kPatientTags);
            Append(std::move(record));
            m_bPatientWritten = true;
        }
        if (!m_bStudyWritten) {
            auto record = NewRecord("STUDY");
            CopyAttributes(*record, m_File, kStudyTags);
            Append(std::move(record));
            m_bStudyWritten = true;
        }
        if (!m_bSeriesWritten) {
            auto record = NewRecord("SERIES");
            CopyAttributes(*record, m_File, kSeriesTags);
            Append(std::move(record));
            m_bSeriesWritten = true;
        }
        auto record = NewRecord("IMAGE");
        record->AppendChild(NewElement(0x0004, 0x1500, fileId).release());
        record->AppendChild(NewElement(0x0004, 0x1510, UidOrPlaceholder(SopClassOf(m_File))).release());
        record->AppendChild(NewElement(0x0004, 0x1511, UidOrPlaceholder(SopInstanceOf(m_File))).release());
        record->AppendChild(NewElement(0x0004, 0x1512, TransferSyntaxOf(m_File)).release());
        CopyAttributes(*record, m_File, kImageTags);
        Append(std::move(record));
    }

    const CDicomDir& m_Tree;
    CDicomTag& m_Sequence;
    CImageFiles m_Files;
    CDicomFile m_File; // reused for every load
    bool m_bPatientWritten = false;
    bool m_bStudyWritten = false;
    bool m_bSeriesWritten = false;
    uint32_t m_nSkipped = 0;
};

class ByteArraySink : public CWriteSink {
public:
    bool Write(const void* bytes, size_t count) override
    {
        m_Bytes.append(static_cast<const char*>(bytes), static_cast<qsizetype>(count));
        return true;
    }
    QByteArray m_Bytes;
};

// Replaces the file with the bytes through a temporary file in the same folder, so a failure
// leaves the old file as it was. The new file keeps the old one's permissions, writable by
// its owner.
bool ReplaceFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo old(path);
    const bool existed = old.exists();
    const QFileDevice::Permissions permissions = old.permissions() | QFileDevice::WriteOwner;
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered, so a short write (a full disc) shows in the write's count: a buffered write
    // is flushed by the commit, which goes on to replace the file after a failed flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    if (existed)
        QFile::setPermissions(path, permissions);
    return true;
}

} // namespace

bool CDicomDir::WriteDicomDir()
{
    m_nSkippedFiles = 0;
    CDicomHeader dataSet;
    dataSet.m_bHasMeta = true;
    dataSet.m_bExplicitVR = true;
    dataSet.m_bLittleEndian = true;
    dataSet.m_bGroupLength = false;
    AddHeaderElements(dataSet);

    auto sequence = std::make_unique<CDicomTag>(0x0004, 0x1220);
    RecordWriter records(*this, *sequence);
    m_nSkippedFiles = records.WriteAll();
    const uint32_t itemsLength = dataSet.GetEncodedItemsLength(sequence.get());
    sequence->m_Data.m_nShortLength = 0;
    sequence->m_Data.m_nLongLength = itemsLength;
    if (!dataSet.AttachTag(sequence.get()))
        return false;
    sequence.release();
    AddMetaGroupLength(dataSet);
    ComputeDicomDirOffsets(dataSet);

    ByteArraySink sink;
    sink.m_Bytes.reserve(132 + itemsLength + 512);
    sink.m_Bytes.append(128, '\0');
    sink.m_Bytes.append("DICM", 4);
    for (CDicomTag* element : dataSet.m_Tags)
        if (!dataSet.WriteElement(sink, element))
            return false;
    QString folder = m_strBaseFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return ReplaceFile(folder + QStringLiteral("DICOMDIR"), sink.m_Bytes);
}
