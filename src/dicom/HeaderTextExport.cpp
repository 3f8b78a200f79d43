/*
 * Formats a data set's elements as one text in memory, which WriteHeaderTextFile stores in the
 * encoded form HeaderTextBytes returns; the name proposal works on strings alone and touches no
 * file.
 */
#include "dicom/HeaderTextExport.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <QSaveFile>
#include <QStringEncoder>
#include <QTextStream>

QByteArray HeaderTextBytes(const CDicomHeader& header)
{
    // The texts inside the data set follow its (0008,0005) as stored.
    QString characterSet;
    if (const CDicomTag* own = header.FindTag(0x0008, 0x0005))
        characterSet = own->FormatTagValue(QString());
    QString text;
    QTextStream stream(&text);
    for (const CDicomTag* element : header.m_Tags)
        header.WriteTagText(stream, element, -1, characterSet);
    stream.flush();
    // No WriteBom flag is given, so the encoder adds no mark and the two bytes are put in front by
    // hand.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

bool WriteHeaderTextFile(const CDicomHeader& header, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = HeaderTextBytes(header);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString ProposedHeaderTextName(const QString& name, const QString& fallback)
{
    // "scan.01.dcm" gives "scan-Header.txt"; ".scan" has an empty first section and gives
    // ".scan-Header.txt".
    QString base = name.section(QLatin1Char('.'), 0, 0);
    if (base.isEmpty())
        base = name;
    if (base.isEmpty())
        base = fallback;
    return base + QStringLiteral("-Header.txt");
}
