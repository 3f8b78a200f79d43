#pragma once
// The HTML pages the program writes (the file and series pages, the comparison report): the
// pieces their pages share, the encoding of texts into them, and a writer that builds a page in
// a temporary file beside the target and renames it over the target only when every byte went
// out, so a failed write never leaves half a page (nor spoils the page that was there).
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace html {

// The shared page frame ("\n" is a line end; the writer stores it as the page's line ends).
inline constexpr std::string_view kContentTypeMeta =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n";
inline constexpr std::string_view kHeadEnd = "</head>\n";
inline constexpr std::string_view kTableBodyStart = "\n<tbody>";
inline constexpr std::string_view kHeaderRowStart = "\n<tr bgcolor=\"#96aeff\">";
inline constexpr std::string_view kHeaderCellStart = "\n<td align=\"center\">";
inline constexpr std::string_view kCellStart = "\n<td>";
inline constexpr std::string_view kCellEnd = "</td>";
inline constexpr std::string_view kRowEnd = "\n</tr>";
inline constexpr std::string_view kEmptyValue = "&nbsp";
inline constexpr std::string_view kTableBodyEnd = "\n</tbody>";
inline constexpr std::string_view kTableEnd = "\n</table>";
inline constexpr std::string_view kBreaks = "\n<br><br>";
inline constexpr std::string_view kBreaksAroundRule = "\n<br><br><hr><br><br>";
inline constexpr std::string_view kBodyEnd = "\n</body>";
inline constexpr std::string_view kDocumentEnd = "\n</html>";
// The captions of the element table's header cells, in column order.
inline constexpr std::string_view kTagCaption = "<b>Group, Element</b>";
inline constexpr std::string_view kNameCaption = "<b>Tag Description</b>";
inline constexpr std::string_view kVRCaption = "<b>VR</b>";
inline constexpr std::string_view kLengthCaption = "<b>Length</b>";
inline constexpr std::string_view kValueCaption = "<b>Value</b>";

// A text of the program (a path, a title, an element's name or VR) made safe for the page:
// & < > and " as their entities, every character outside ASCII as "&#N;" with its code point;
// ASCII stays as it is.
QByteArray EscapedText(const QString& text);
// An element value for the page: "&nbsp" when empty; else one "&#N" (decimal, no semicolon)
// per character, at most maxUnits UTF-16 units of the text (-1: all); a surrogate pair is one
// reference to its character (references to the halves of a pair mean nothing to a browser).
QByteArray CharacterReferences(const QString& text, qsizetype maxUnits = -1);
// "%04X,%04X".
QByteArray TagCellText(uint16_t group, uint16_t element);
// The length cell's text: "FFFFFFFF" for the undefined length, else decimal.
QByteArray LengthCellText(uint32_t length);

} // namespace html

class CHtmlWriter {
public:
    enum class LineEnds { Lf, CrLf };

    CHtmlWriter(const QString& target, LineEnds lineEnds);
    CHtmlWriter(const CHtmlWriter&) = delete;
    CHtmlWriter& operator=(const CHtmlWriter&) = delete;

    // Starts the page; false when it cannot be created: the folder is not writable, or the
    // target is a folder or an existing file that may not be written.
    bool Open();
    // Appends a piece; every "\n" in it becomes the page's line end.
    void Write(std::string_view piece);
    void Write(const QByteArray& piece) { Write(std::string_view(piece.constData(), size_t(piece.size()))); }
    // The document start: "<html>\n<head>\n<title>" + the escaped title + "</title>\n".
    void WriteDocumentStart(const QString& title);
    // The element table's header row with these captions.
    void WriteHeaderRow(std::initializer_list<std::string_view> captions);
    // A data cell: the opening piece, the content, "</td>".
    void WriteCell(std::string_view opening, std::string_view content);
    void WriteCell(std::string_view opening, const QByteArray& content)
    {
        WriteCell(opening, std::string_view(content.constData(), size_t(content.size())));
    }
    // Renames the page over the target; false when any write or the close failed (the target is
    // then as it was before).
    bool Commit();

private:
    void Flush();

    QSaveFile m_File;
    LineEnds m_LineEnds;
    QByteArray m_Pending;
    bool m_bFailed = false;
};
