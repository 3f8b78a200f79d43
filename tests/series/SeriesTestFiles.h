/*
 * Image files and DICOMDIR files take the same path: elements go into a CDicomHeader in memory,
 * meta information is added once the data set is filled, and SaveFile writes the result. The
 * defaults of ImageFile describe a complete small CT image, so a test sets just the fields it is
 * about. The record helpers return plain values that a test can still change before BuildDicomDir
 * turns them into items of a sequence. Offsets are written unchecked, so links that lead nowhere
 * can be built as easily as good ones.
 */
#pragma once
// Small DICOM files for the DICOMDIR tests, written through the program's own writer: image
// files with the attributes the tree files them by, and DICOMDIR files whose records are given
// one by one (flat, in the order given, offsets as given or 0).
#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace seriestest {

// Two images written with the defaults have equal UIDs at study, series and instance level, so a
// second image of the series needs its own sopInstanceUid.
struct ImageFile {
    QString patientName = QStringLiteral("DOE^JOHN");
    QString patientId = QStringLiteral("P1");
    QString studyDate = QStringLiteral("20240101");
    QString studyId = QStringLiteral("S1");
    QString studyUid = QStringLiteral("1.2.3.1");
    QString studyDescription = QStringLiteral("CHEST");
    QString seriesUid = QStringLiteral("1.2.3.2");
    QString seriesNumber = QStringLiteral("1");
    QString modality = QStringLiteral("CT");
    // Stored as 16 bit numbers, while the pixel data is sized from the ints, so both agree only up
    // to 65535.
    int rows = 2;
    int columns = 2;
    QString instanceNumber = QStringLiteral("1");
    QString sopInstanceUid = QStringLiteral("1.2.3.3.1");
    bool withMeta = true;
    bool withSopUids = true;
    bool implicitVR = false; // only without meta
    bool withAccessionNumber = false;
    // Put in after the standard elements and before the pixel data.
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, QByteArray>> extra; // (tag, value)
};

// The length is the byte count of the value, without padding. No VR is given; WriteImage sets one
// itself for the pixel data alone.
inline void Put(CDicomHeader& header, uint16_t group, uint16_t element, const QByteArray& value)
{
    const CDicomTag tag(group, element, static_cast<uint32_t>(value.size()),
                        reinterpret_cast<const uint8_t*>(value.constData()));
    header.InsertTag(&tag);
}

// Copies the two bytes in the machine's own order, which has to be little endian to match the
// transfer syntax named in the meta group.
inline QByteArray US(uint16_t value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), 2);
}

inline QByteArray UL(uint32_t value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

// Writes the image file (folders made as needed); false when it cannot be written.
inline bool WriteImage(const QString& path, const ImageFile& image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    CDicomHeader header;
    // CT Image Storage, whatever modality is asked for.
    const char* ctImage = "1.2.840.10008.5.1.4.1.1.2";
    const QByteArray sop = image.sopInstanceUid.toLatin1();
    if (image.withSopUids) {
        Put(header, 0x0008, 0x0016, ctImage);
        Put(header, 0x0008, 0x0018, sop);
    }
    Put(header, 0x0008, 0x0008, "ORIGINAL\\PRIMARY");
    Put(header, 0x0008, 0x0020, image.studyDate.toLatin1());
    if (image.withAccessionNumber)
        Put(header, 0x0008, 0x0050, "A1");
    Put(header, 0x0008, 0x0060, image.modality.toLatin1());
    Put(header, 0x0008, 0x1030, image.studyDescription.toLatin1());
    Put(header, 0x0010, 0x0010, image.patientName.toLatin1());
    Put(header, 0x0010, 0x0020, image.patientId.toLatin1());
    Put(header, 0x0020, 0x000D, image.studyUid.toLatin1());
    Put(header, 0x0020, 0x000E, image.seriesUid.toLatin1());
    Put(header, 0x0020, 0x0010, image.studyId.toLatin1());
    Put(header, 0x0020, 0x0011, image.seriesNumber.toLatin1());
    Put(header, 0x0020, 0x0013, image.instanceNumber.toLatin1());
    Put(header, 0x0028, 0x0002, US(1));
    Put(header, 0x0028, 0x0004, "MONOCHROME2");
    Put(header, 0x0028, 0x0010, US(static_cast<uint16_t>(image.rows)));
    Put(header, 0x0028, 0x0011, US(static_cast<uint16_t>(image.columns)));
    // 16 bits allocated, 12 stored, high bit 11, unsigned: values from 0 to 4095.
    Put(header, 0x0028, 0x0100, US(16));
    Put(header, 0x0028, 0x0101, US(12));
    Put(header, 0x0028, 0x0102, US(11));
    Put(header, 0x0028, 0x0103, US(0));
    for (const auto& [tag, value] : image.extra)
        Put(header, tag.first, tag.second, value);
    // Two bytes a pixel, each 1, so every pixel is 0x0101 = 257, which fits 12 bits. The default 2
    // x 2 image has 8 bytes.
    const QByteArray pixels(image.rows * image.columns * 2, '\x01');
    CDicomTag pixelData(0x7FE0, 0x0010);
    pixelData.SetVR(QStringLiteral("OW"));
    pixelData.SetValue(static_cast<uint32_t>(pixels.size()), reinterpret_cast<const uint8_t*>(pixels.constData()));
    header.InsertTag(&pixelData);
    if (image.withMeta) {
        // The meta group takes the SOP UIDs of the data set.
        header.AddMetaInformation(QStringLiteral("1.2.840.10008.1.2.1"));
        // Without this the meta group could still name a class and instance that the data set
        // lacks.
        if (!image.withSopUids) {
            header.RemoveTag(0x0002, 0x0002);
            header.RemoveTag(0x0002, 0x0003);
        }
    }
    // The meta group names explicit VR little endian, so implicitVR together with withMeta would
    // contradict it.
    header.m_bExplicitVR = !image.implicitVR;
    return header.SaveFile(path);
}

// One directory record: its type and further elements (tag, VR, value), with the offsets
// (0004,1400) and (0004,1420) given.
struct Record {
    // A null array leaves the type element out; an empty but not null one writes it without a
    // value.
    QByteArray type;
    std::vector<std::pair<std::pair<uint16_t, uint16_t>, QByteArray>> elements;
    uint32_t next = 0;
    uint32_t lower = 0;
    // An int, so that -1 stays distinct from the 16 bit value 0xFFFF, which marks a record in use.
    int inUse = 0xFFFF; // -1: no flag
};

inline Record Patient(const QByteArray& name, const QByteArray& id)
{
    return {"PATIENT", {{{0x0010, 0x0010}, name}, {{0x0010, 0x0020}, id}}};
}

inline Record Study(const QByteArray& uid, const QByteArray& description = "STUDY")
{
    return {"STUDY", {{{0x0008, 0x0020}, "20240101"}, {{0x0008, 0x1030}, description},
                      {{0x0020, 0x000D}, uid}, {{0x0020, 0x0010}, "1"}}};
}

// Series made with the default uid share it; pass one where they must differ.
inline Record Series(const QByteArray& number, const QByteArray& uid = "1.2.3")
{
    return {"SERIES", {{{0x0008, 0x0060}, "CT"}, {{0x0020, 0x000E}, uid}, {{0x0020, 0x0011}, number}}};
}

inline Record Image(const QByteArray& fileId)
{
    return {"IMAGE", {{{0x0004, 0x1500}, fileId}}};
}

// A DICOMDIR data set in memory holding the records in order (elements as given, no padding
// beyond the value rules).
inline void BuildDicomDir(CDicomHeader& header, const std::vector<Record>& records,
                          uint32_t firstRoot = 0)
{
    Put(header, 0x0004, 0x1200, UL(firstRoot));
    auto* sequence = new CDicomTag(0x0004, 0x1220);
    sequence->SetVR(QStringLiteral("SQ"));
    // Undefined length, here and in each item, so no byte counts have to be worked out.
    sequence->m_Data.m_nLongLength = 0xFFFFFFFF;
    for (const Record& record : records) {
        auto* item = new CDicomTag(0xFFFE, 0xE000);
        item->m_Data.m_nLongLength = 0xFFFFFFFF;
        const auto add = [item](uint16_t group, uint16_t element, const QByteArray& value) {
            item->AppendChild(new CDicomTag(group, element, static_cast<uint32_t>(value.size()),
                                            reinterpret_cast<const uint8_t*>(value.constData())));
        };
        // The elements are appended in ascending tag order, and record.elements follow them as
        // given, so a record has to list its own in ascending order above (0004,1430).
        add(0x0004, 0x1400, UL(record.next));
        if (record.inUse >= 0)
            add(0x0004, 0x1410, US(static_cast<uint16_t>(record.inUse)));
        add(0x0004, 0x1420, UL(record.lower));
        if (!record.type.isNull())
            add(0x0004, 0x1430, record.type);
        for (const auto& [tag, value] : record.elements)
            add(tag.first, tag.second, value);
        sequence->AppendChild(item);
    }
    header.AttachTag(sequence);
    header.AddMetaInformation(QStringLiteral("1.2.840.10008.1.2.1"));
    // Media Storage Directory Storage. Set after AddMetaInformation, since the data set holds no
    // SOP class that call could take.
    Put(header, 0x0002, 0x0002, "1.2.840.10008.1.3.10");
}

// Unlike WriteImage, this makes no folder itself.
inline bool WriteDicomDir(const QString& path, const std::vector<Record>& records,
                          uint32_t firstRoot = 0)
{
    CDicomHeader header;
    BuildDicomDir(header, records, firstRoot);
    return header.SaveFile(path);
}

} // namespace seriestest
