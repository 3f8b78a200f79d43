#pragma once
// Byte streams of DICOM files built in the test, and a way to load them through a real file:
// the reader tests describe every stream they read right where they use it.
#include "DataSetBuilder.h"
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/DicomTag7FE0.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace readertest {

// Writes elements in one encoding; the meta group helpers always write explicit VR little
// endian, as the standard has it.
class Stream {
public:
    Stream(bool explicitVR = true, bool littleEndian = true)
        : m_explicit(explicitVR), m_little(littleEndian)
    {
    }

    Stream& SetEncoding(bool explicitVR, bool littleEndian)
    {
        m_explicit = explicitVR;
        m_little = littleEndian;
        return *this;
    }

    // 128 zero bytes and "DICM".
    Stream& Preamble()
    {
        m_bytes.append(QByteArray(128, '\0'));
        m_bytes.append("DICM", 4);
        return *this;
    }

    // A meta group of explicit little-endian elements; an empty syntax leaves (0002,0010) out.
    Stream& Meta(const char* transferSyntax)
    {
        const bool savedExplicit = m_explicit;
        const bool savedLittle = m_little;
        m_explicit = true;
        m_little = true;
        Element(0x0002, 0x0001, "OB", QByteArray("\x00\x01", 2));
        Element(0x0002, 0x0002, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"));
        if (transferSyntax && *transferSyntax)
            Element(0x0002, 0x0010, "UI", Uid(transferSyntax));
        m_explicit = savedExplicit;
        m_little = savedLittle;
        return *this;
    }

    Stream& U16(uint16_t value)
    {
        if (m_little) {
            m_bytes.append(static_cast<char>(value & 0xFF));
            m_bytes.append(static_cast<char>(value >> 8));
        } else {
            m_bytes.append(static_cast<char>(value >> 8));
            m_bytes.append(static_cast<char>(value & 0xFF));
        }
        return *this;
    }

    Stream& U32(uint32_t value)
    {
        if (m_little) {
            U16(static_cast<uint16_t>(value & 0xFFFF));
            U16(static_cast<uint16_t>(value >> 16));
        } else {
            U16(static_cast<uint16_t>(value >> 16));
            U16(static_cast<uint16_t>(value & 0xFFFF));
        }
        return *this;
    }

    Stream& Raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }

    Stream& Tag(uint16_t group, uint16_t element)
    {
        return U16(group).U16(element);
    }

    // VR and length in the stream's form; long-form VRs get two reserved bytes and 32 bits.
    Stream& Header(uint16_t group, uint16_t element, const char* vr, uint32_t length)
    {
        Tag(group, element);
        if (!m_explicit)
            return U32(length);
        m_bytes.append(vr, 2);
        if (IsLongForm(vr))
            return U16(0).U32(length);
        return U16(static_cast<uint16_t>(length));
    }

    // An element with exactly these value bytes (as stored; multi-byte numbers in the stream's
    // byte order are the caller's).
    Stream& Element(uint16_t group, uint16_t element, const char* vr, const QByteArray& value)
    {
        Header(group, element, vr, static_cast<uint32_t>(value.size()));
        return Raw(value);
    }

    Stream& Text(uint16_t group, uint16_t element, const char* vr, const char* text)
    {
        return Element(group, element, vr, QByteArray(text));
    }

    // A US value in the stream's byte order.
    Stream& Short(uint16_t group, uint16_t element, uint16_t value)
    {
        Header(group, element, "US", 2);
        return U16(value);
    }

    Stream& Item(uint32_t length = 0xFFFFFFFF) { return Tag(0xFFFE, 0xE000).U32(length); }
    Stream& ItemEnd() { return Tag(0xFFFE, 0xE00D).U32(0); }
    Stream& SequenceEnd() { return Tag(0xFFFE, 0xE0DD).U32(0); }

    // Elements that make any data set long enough to be taken for DICOM.
    Stream& Patient()
    {
        Element(0x0008, 0x0016, "UI", Uid("1.2.840.10008.5.1.4.1.1.7"));
        Text(0x0008, 0x0020, "DA", "20240101");
        Text(0x0008, 0x0060, "CS", "OT");
        Text(0x0010, 0x0010, "PN", "DOE^JOHN");
        Text(0x0010, 0x0020, "LO", "12345678");
        Element(0x0020, 0x000D, "UI", Uid("1.2.3.4"));
        return *this;
    }

    // A comment long enough to lift a short bare data set over the 132 bytes below which a
    // file cannot have a preamble (and is read implicit VR first).
    Stream& Comment()
    {
        return Text(0x0020, 0x4000, "LT", "A COMMENT THAT MAKES THE DATA SET LONGER");
    }

    const QByteArray& Bytes() const { return m_bytes; }
    qsizetype Size() const { return m_bytes.size(); }

    static QByteArray Uid(const char* uid)
    {
        QByteArray bytes(uid);
        if (bytes.size() % 2)
            bytes.append('\0');
        return bytes;
    }

    static bool IsLongForm(const char* vr)
    {
        static const char* const codes[] = {"OB", "OW", "SQ", "UN", "UT", "OF", "OD",
                                            "OL", "UC", "UR", "UV", "OV", "SV"};
        for (const char* code : codes)
            if (std::strncmp(vr, code, 2) == 0)
                return true;
        return false;
    }

private:
    QByteArray m_bytes;
    bool m_explicit;
    bool m_little;
};

// The ways a test loads a file.
enum class Load { Header, HeaderReadAhead, DicomDir, File, FileWhole, FirstFrame, FirstFrameReadAhead, Raw };

inline const char* LoadName(Load load)
{
    switch (load) {
    case Load::Header: return "Header";
    case Load::HeaderReadAhead: return "HeaderReadAhead";
    case Load::DicomDir: return "DicomDir";
    case Load::File: return "File";
    case Load::FileWhole: return "FileWhole";
    case Load::FirstFrame: return "FirstFrame";
    case Load::FirstFrameReadAhead: return "FirstFrameReadAhead";
    case Load::Raw: return "Raw";
    }
    return "?";
}

// A temporary folder for the files one test writes.
class Files {
public:
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("test.dcm"))
    {
        const QString path = QDir(m_folder.path()).filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(bytes);
        return path;
    }
    QString Folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

inline bool LoadPath(CDicomHeader& header, const QString& path, Load load)
{
    switch (load) {
    case Load::Header: return header.LoadHeader(path, false);
    case Load::HeaderReadAhead: return header.LoadHeader(path, true);
    case Load::DicomDir: return header.LoadDicomDir(path);
    case Load::File: return header.LoadFile(path, false);
    case Load::FileWhole: return header.LoadFile(path, true);
    case Load::FirstFrame: return header.LoadFirstFrame(path, false);
    case Load::FirstFrameReadAhead: return header.LoadFirstFrame(path, true);
    case Load::Raw: return header.LoadRawDataSet(path);
    }
    return false;
}

// Loads the bytes through a file in a temporary folder.
inline bool LoadBytes(CDicomHeader& header, const QByteArray& bytes, Load load = Load::FileWhole)
{
    Files files;
    return LoadPath(header, files.Write(bytes), load);
}

using testdata::ValueOf;

// One line per element, depth first: tag, VR, both length fields, value bytes in hex and the
// frames. Two trees read from the same bytes must give the same text.
inline void Describe(const CDicomTag* element, int depth, std::string& out)
{
    char line[96];
    std::snprintf(line, sizeof line, "%d (%04X,%04X) ", depth, element->m_nGroup, element->m_nElement);
    out += line;
    out += element->GetTagVR().toStdString();
    std::snprintf(line, sizeof line, " %u/%u @%u ", element->m_Data.m_nShortLength,
                  element->m_Data.m_nLongLength, element->m_nValueOffset);
    out += line;
    out += ValueOf(element).toHex().toStdString();
    if (const auto* pixelData = dynamic_cast<const CDicomTag7FE0*>(element))
        for (uint32_t i = 0; i < pixelData->GetFrameCount(); ++i)
            out += " frame:" + QByteArray(reinterpret_cast<const char*>(pixelData->GetFrameData(i)),
                                          pixelData->GetFrameSize(i)).toHex().toStdString();
    out += '\n';
    for (const CDicomTag* child : element->m_Children)
        Describe(child, depth + 1, out);
}

inline std::string Describe(const CDicomHeader& header)
{
    std::string out;
    for (const CDicomTag* element : header.m_Tags)
        Describe(element, 0, out);
    return out;
}

} // namespace readertest
