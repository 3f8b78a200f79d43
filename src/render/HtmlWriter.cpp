/*
 * Builds HTML pages in memory and sends them to a file that replaces its target only on success.
 * The functions in html turn texts and numbers into bytes for the page; the writer's Write passes
 * its pieces on as they come, so texts from outside must be encoded first. Open comes first, then
 * the Write calls, then Commit. Pieces gather in m_Pending until Flush hands them to m_File, and
 * one failed write sets m_bFailed, which makes Commit drop the page.
 */
#include "render/HtmlWriter.h"

#include <QFileInfo>
#include <algorithm>
#include <charconv>

namespace {

constexpr qsizetype kFlushSize = 1 << 16;

void AppendNumber(QByteArray& out, uint32_t value)
{
    // The largest value, 4294967295, has ten digits. to_chars adds no terminator, so the length
    // comes from the end pointer it returns.
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr - digits);
}

} // namespace

namespace html {

QByteArray EscapedText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '&': out += "&amp;"; continue;
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        default: break;
        }
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        uint32_t code = c.unicode();
        // A surrogate pair is two UTF-16 units but one character: U+1F600 becomes "&#128512;". The
        // ++i steps over the low half, which would otherwise get a reference of its own.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        out += "&#";
        AppendNumber(out, code);
        out += ';';
    }
    return out;
}

QByteArray CharacterReferences(const QString& text, qsizetype maxUnits)
{
    // The placeholder depends on the text alone: a maxUnits of 0 with a text that isn't empty
    // gives an empty array.
    if (text.isEmpty())
        return QByteArray(kEmptyValue.data(), qsizetype(kEmptyValue.size()));
    const qsizetype units = maxUnits < 0 ? text.size() : std::min(maxUnits, text.size());
    QByteArray out;
    // Five bytes a unit is only an estimate ("&#65" takes four); the array grows when references
    // are longer.
    out.reserve(units * 5);
    for (qsizetype i = 0; i < units; ++i) {
        const QChar c = text[i];
        uint32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < units && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        out += "&#";
        AppendNumber(out, code);
    }
    return out;
}

QByteArray TagCellText(uint16_t group, uint16_t element)
{
    return QString::asprintf("%04X,%04X", group, element).toLatin1();
}

QByteArray LengthCellText(uint32_t length)
{
    if (length == 0xFFFFFFFF)
        return QByteArrayLiteral("FFFFFFFF");
    QByteArray out;
    AppendNumber(out, length);
    return out;
}

} // namespace html

CHtmlWriter::CHtmlWriter(const QString& target, LineEnds lineEnds) : m_File(target), m_LineEnds(lineEnds) {}

bool CHtmlWriter::Open()
{
    const QFileInfo target(m_File.fileName());
    // The rename would replace a read-only file (one its owner may not write, whoever runs the
    // program), or fail on a folder only at the end: both are refused before anything is written.
    if (target.isDir()
        || (target.exists() && (!target.isWritable() || !(target.permissions() & QFileDevice::WriteOwner))))
        return false;
    // Unbuffered, so each write says how much reached the file: a buffered one reports the whole
    // piece taken even when the disk then takes only part of it.
    m_bFailed = !m_File.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return !m_bFailed;
}

void CHtmlWriter::Write(std::string_view piece)
{
    if (m_LineEnds == LineEnds::Lf) {
        m_Pending.append(piece.data(), qsizetype(piece.size()));
    } else {
        // Copies the stretches between line ends and puts "\r\n" for each "\n". "a\nb" goes out as
        // "a", "\r\n", "b"; the append after the loop takes what follows the last line end.
        size_t start = 0;
        for (size_t end = piece.find('\n'); end != std::string_view::npos; end = piece.find('\n', start)) {
            m_Pending.append(piece.data() + start, qsizetype(end - start));
            m_Pending.append("\r\n", 2);
            start = end + 1;
        }
        m_Pending.append(piece.data() + start, qsizetype(piece.size() - start));
    }
    if (m_Pending.size() >= kFlushSize)
        Flush();
}

void CHtmlWriter::WriteDocumentStart(const QString& title)
{
    Write(std::string_view("<html>\n<head>\n<title>"));
    Write(html::EscapedText(title));
    Write(std::string_view("</title>\n"));
}

void CHtmlWriter::WriteHeaderRow(std::initializer_list<std::string_view> captions)
{
    Write(html::kHeaderRowStart);
    for (std::string_view caption : captions)
        WriteCell(html::kHeaderCellStart, caption);
    Write(html::kRowEnd);
}

void CHtmlWriter::WriteCell(std::string_view opening, std::string_view content)
{
    Write(opening);
    Write(content);
    Write(html::kCellEnd);
}

void CHtmlWriter::Flush()
{
    // After a failure nothing more is written, but the buffer is still emptied, so a long page
    // doesn't pile up in memory. A short write counts as a failure.
    if (!m_bFailed && !m_Pending.isEmpty() && m_File.write(m_Pending) != m_Pending.size())
        m_bFailed = true;
    m_Pending.clear();
}

bool CHtmlWriter::Commit()
{
    if (!m_File.isOpen())
        return false;
    // The last piece is usually below kFlushSize and still waiting, so it has to go out before
    // m_bFailed is read.
    Flush();
    if (m_bFailed) {
        // After cancelWriting, commit discards the temporary file and leaves the target untouched.
        m_File.cancelWriting();
        m_File.commit();
        return false;
    }
    if (!m_File.commit())
        return false;
    // The page is the user's to change: readable and writable by its owner, whatever it was.
    QFile::setPermissions(m_File.fileName(), QFile::permissions(m_File.fileName()) | QFile::ReadOwner | QFile::WriteOwner);
    return true;
}
