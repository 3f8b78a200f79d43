/*
 * Writes a two-sided comparison of DICOM headers as an HTML table. ExportComparisonHtml opens the
 * page, writes the head and both paths, then turns each row from CompareDataSets into a table row
 * through WriteRow, which uses WriteSide for the length and value of each present side. The pieces
 * go out strictly in document order, since each is only a fragment of markup, and Commit comes
 * last to finish the file.
 */
#include "render/ComparisonReport.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "dicom/TagListComparison.h"
#include "render/HtmlWriter.h"

namespace {

constexpr std::string_view kStyle =
    "<style type=\"text/css\">\n<!--\n\nTABLE{\n\tfont-family : Verdana;\n\tfont-weight : normal;\n"
    "\ttext-decoration : none;\n\tfont-size:90%;\n}\n-->\n</style>\n";
constexpr std::string_view kTableStart =
    "\n<table border=\"1\" bordercolor=\"#666666\" rules=\"rows,columns\" cellpadding=\"5\" cellspacing=\"0\">";
constexpr std::string_view kDataRowStart = "\n<tr bgcolor=\"#ffffee\">";
constexpr std::string_view kChangedCell = "\n<TD bgcolor=\"#ffdddd\">";
constexpr std::string_view kLeftOnlyCell = "\n<TD bgcolor=\"#ddffdd\">";
constexpr std::string_view kRightOnlyCell = "\n<TD bgcolor=\"#bbeeff\">";
// Stands in for the two cells WriteSide would write, so a one-sided row still has seven columns
// and the right side stays under its captions.
constexpr std::string_view kMissingSide = "\n<td>&nbsp</td>\n<td>&nbsp</td>";

void WriteSide(CHtmlWriter& page, std::string_view opening, const CDicomTag* element, const QString& characterSet)
{
    page.WriteCell(opening, html::LengthCellText(element->GetLength()));
    page.WriteCell(opening, html::CharacterReferences(element->FormatTagValue(characterSet)));
}

void WriteRow(CHtmlWriter& page, const TagComparisonRow& row, const QString& leftSet, const QString& rightSet)
{
    // A row needs at least one side, as shown is used without a test. Name and VR come from the
    // left element when both exist, so a differing VR on the right is not displayed.
    const CDicomTag* shown = row.left ? row.left : row.right;
    page.Write(kDataRowStart);
    page.WriteCell(html::kCellStart, html::TagCellText(row.group, row.element));
    page.WriteCell(html::kCellStart, html::EscapedText(shown->GetName()));
    page.WriteCell(html::kCellStart, html::EscapedText(shown->GetTagVR()));
    if (row.left && row.right) {
        // Only the length and value cells take the change colour; tag, name and VR keep the plain
        // cell.
        const std::string_view opening = row.equal ? html::kCellStart : kChangedCell;
        WriteSide(page, opening, row.left, leftSet);
        WriteSide(page, opening, row.right, rightSet);
    } else if (row.left) {
        WriteSide(page, kLeftOnlyCell, row.left, leftSet);
        page.Write(kMissingSide);
    } else {
        page.Write(kMissingSide);
        WriteSide(page, kRightOnlyCell, row.right, rightSet);
    }
    page.Write(html::kRowEnd);
}

} // namespace

bool ExportComparisonHtml(const QString& target, const QString& leftPath, CDicomHeader* left,
                          const QString& rightPath, CDicomHeader* right)
{
    if (!left || !right)
        return false;
    CHtmlWriter page(target, CHtmlWriter::LineEnds::CrLf);
    if (!page.Open())
        return false;
    page.WriteDocumentStart(QStringLiteral("File comparison"));
    page.Write(html::kContentTypeMeta);
    page.Write(kStyle);
    page.Write(html::kHeadEnd);
    page.Write(std::string_view("\n<BODY bgcolor=\"#dedeff\">"));
    page.Write(std::string_view("\n<hr><H3 ALIGN=\"left\"><font face=\"Verdana\">Left File: "));
    page.Write(html::EscapedText(leftPath));
    page.Write(std::string_view("</font></H3>"));
    page.Write(std::string_view("\n<H3 ALIGN=\"left\"><font face=\"Verdana\">Right File: "));
    page.Write(html::EscapedText(rightPath));
    page.Write(std::string_view("</font></H3><hr><br>"));
    page.Write(kTableStart);
    page.Write(html::kTableBodyStart);
    page.WriteHeaderRow({html::kTagCaption, html::kNameCaption, html::kVRCaption, html::kLengthCaption,
                         html::kValueCaption, html::kLengthCaption, html::kValueCaption});

    // Each side is decoded with its own character set, because the two files may use different
    // ones and the same bytes would then stand for different text.
    const QString leftSet = left->GetSpecificCharacterSet();
    const QString rightSet = right->GetSpecificCharacterSet();
    for (const TagComparisonRow& row : CompareDataSets(left, right))
        WriteRow(page, row, leftSet, rightSet);

    for (std::string_view piece : {html::kTableBodyEnd, html::kTableEnd, html::kBreaks, html::kBreaksAroundRule,
                                   html::kBodyEnd, html::kDocumentEnd})
        page.Write(piece);
    // The single writes are not checked one by one, so the caller learns the outcome from this
    // result.
    return page.Commit();
}
