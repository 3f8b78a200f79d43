/*
 * Builds a plain-text report with CR LF line ends. FileInformationText walks the frame indices of
 * a series, fetches each frame's file path and appends one FileInformationBlock per frame. A block
 * writes its heading from the path string alone and only then asks the file system, so a missing
 * file still gets its heading. SizeLine and Stamp format the single lines.
 */
#include "series/FileInformationText.h"

#include "pixel/DicomFile.h"
#include "series/DicomSeries.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

QString Stamp(const char* label, const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return QString::asprintf("%s:    %04d.%02d.%02d %02d:%02d\r\n", label, date.year(), date.month(), date.day(),
                             clock.hour(), clock.minute());
}

// The file size in KB, or in MB above one megabyte (exactly one megabyte is 1024.00KB).
QString SizeLine(qint64 bytes)
{
    constexpr qint64 kMegabyte = 1048576;
    // 1536 bytes read 1.50KB and 1572864 bytes read 1.50MB.
    if (bytes > kMegabyte)
        return QString::asprintf("File Size:    %.2f%s\r\n\r\n", double(bytes) / double(kMegabyte), "MB");
    return QString::asprintf("File Size:    %.2f%s\r\n\r\n", double(bytes) / 1024.0, "KB");
}

}  // namespace

QString FileInformationBlock(int frame, const QString& path)
{
    // Without a slash the index is -1, so folder stays empty and mid(0) takes the whole path.
    // "/a/b.dcm" gives index 2, folder "/a/" and name "b.dcm".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : path.left(slash + 1);
    QString name = path.mid(slash + 1);
    if (name.isEmpty())
        name = path;
    QString text;
    text += QString(51, QLatin1Char('=')) + QStringLiteral("\r\n");
    text += QString::asprintf("Frame %d\r\n", frame);
    text += QStringLiteral("File Name:    ") + name + QStringLiteral("\r\n");
    text += QStringLiteral("File Path:    ") + folder + QStringLiteral("\r\n");
    text += QString(102, QLatin1Char('-')) + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
    if (path.isEmpty())
        return text;
    const QFileInfo status(path);
    if (!status.exists() || !status.isFile())
        return text;
    text += SizeLine(status.size());
    // Linux records a birth time only on some file systems; without one the status change
    // time stands for the creation.
    const QDateTime born = status.birthTime().isValid() ? status.birthTime() : status.metadataChangeTime();
    text += Stamp("Created", born);
    text += Stamp("Modified", status.lastModified());
    text += Stamp("Accessed", status.lastRead()) + QStringLiteral("\r\n");
    const bool readable = status.isReadable();
    const bool writable = status.isWritable();
    // A file that is neither readable nor writable gets no permissions line.
    if (readable && writable)
        text += QStringLiteral("Permissions:    Read-Write\r\n\r\n");
    else if (readable)
        text += QStringLiteral("Permissions:    Read\r\n\r\n");
    else if (writable)
        text += QStringLiteral("Permissions:    Write\r\n\r\n");
    return text;
}

QString FileInformationText(const CDicomSeries& series)
{
    QString text;
    const int count = series.GetFrameCount();
    for (int i = 0; i < count; ++i) {
        const CDicomFile* file = series.GetFrameFile(i);
        // A frame without a file passes an empty path, so its numbered block still appears and the
        // numbers stay in step with the frame indices.
        text += FileInformationBlock(i, file ? file->GetFilePath() : QString());
    }
    return text;
}
