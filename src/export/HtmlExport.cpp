/*
 * Builds web pages out of DICOM data sets, with a table of their elements followed by their
 * rendered frames. Both page kinds end in ExportHtml, which takes a finished data set and finished
 * pictures and knows nothing of the series. ExportFilePage and ExportSeriesPage choose those two
 * inputs: a file with its own frames, or the elements common to the series with all its frames.
 * ExportDicomToHtml and ExportSeriesToHtml sit on top, pick the base names and turn failures into
 * paths. Frames are rendered before the page is opened, so a page's pictures are all in memory at
 * once.
 */
#include "export/HtmlExport.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"
#include "export/ExportNames.h"
#include "export/PictureFiles.h"
#include "export/SeriesFiles.h"
#include "pixel/DicomFile.h"
#include "render/AnnotatedFrame.h"
#include "render/HtmlWriter.h"
#include "series/DicomSeries.h"

#include <QDir>
#include <QImage>
#include <string_view>

namespace {

// The rules sit inside an HTML comment so that a browser without style sheet support does not show
// them as text.
constexpr std::string_view kStyle =
    "<style type=\"text/css\">\n<!--\n\ntable{\n\tfont-family : Verdana;\n\tfont-weight : normal;\n"
    "\ttext-decoration : none;\n\tfont-size:9pt;\n}\n-->\n</style>\n";
constexpr std::string_view kBodyStart = "\n<body bgcolor=\"#dedeff\">";
constexpr std::string_view kTableStart =
    "\n<table width=\"50%\" border=\"1\" bordercolor=\"#666666\" cellpadding=\"5\" cellspacing=\"0\">";
constexpr std::string_view kEvenRowStart = "\n<tr bgcolor=\"#e8e8e8\">";
constexpr std::string_view kOddRowStart = "\n<tr bgcolor=\"#c8ffd2\">";
// Values longer than this many UTF-16 units are cut.
constexpr qsizetype kMaxValueUnits = 512;

// The label goes out as it stands and must already be valid HTML; only the value is converted.
void WriteLabelledLine(CHtmlWriter& page, std::string_view label, const QString& value)
{
    page.Write(label);
    page.Write(html::CharacterReferences(value));
    page.Write(std::string_view("<br>\n"));
}

// row serves only to pick the stripe colour: 0, 2, 4 take the even one. The value is the one cell
// with a length limit, as it can be far longer than the others.
void WriteElementRow(CHtmlWriter& page, const CDicomTag& element, int row, const QString& characterSet)
{
    page.Write(row % 2 == 0 ? kEvenRowStart : kOddRowStart);
    page.WriteCell(html::kCellStart, html::TagCellText(element.m_nGroup, element.m_nElement));
    page.WriteCell(html::kCellStart, html::EscapedText(element.GetName()));
    page.WriteCell(html::kCellStart, html::EscapedText(element.GetTagVR()));
    page.WriteCell(html::kCellStart, html::LengthCellText(element.GetLength()));
    page.WriteCell(html::kCellStart, html::CharacterReferences(element.FormatTagValue(characterSet), kMaxValueUnits));
    page.Write(html::kRowEnd);
}

// The frames of the series at these display indices rendered with the layers; failed renders
// are left out.
std::vector<std::unique_ptr<QImage>> RenderFrames(CDicomSeries& series, const std::vector<int>& frames,
                                                  const AnnotationLayerChoice& layers)
{
    // A failed render leaves no gap, so positions here need not match those in frames: with {0, 1,
    // 2} and frame 1 failing, frame 2 becomes the second picture.
    std::vector<std::unique_ptr<QImage>> pictures;
    for (int index : frames)
        if (auto picture = RenderAnnotatedFrame(&series, index, layers))
            pictures.push_back(std::move(picture));
    return pictures;
}

} // namespace

bool ExportHtml(const QString& folder, const QString& base, const CDicomHeader* dataSet,
                const std::vector<std::unique_ptr<QImage>>& pictures)
{
    if (!dataSet)
        return false;
    // Kept without the folder because it is used twice: behind folder for the place on disk, and
    // alone in the img links, which are relative to the page. Page and picture folder can thus be
    // moved together.
    const QString pictureFolder = base + QStringLiteral("_files");
    // mkpath also succeeds when the folder exists, so a second export under the same base goes
    // through.
    QDir().mkpath(folder + pictureFolder);
    CHtmlWriter page(folder + base + QStringLiteral(".html"), CHtmlWriter::LineEnds::Lf);
    if (!page.Open())
        return false;
    page.WriteDocumentStart(base);
    page.Write(html::kContentTypeMeta);
    page.Write(kStyle);
    page.Write(html::kHeadEnd);
    page.Write(kBodyStart);
    page.Write(std::string_view("\n<hr><h2><font face=\"Verdana\">File: "));
    page.Write(html::EscapedText(base));
    page.Write(std::string_view("</font></h2>"));
    page.Write(std::string_view("<font face=\"Verdana\" size=\"+1\">"));
    WriteLabelledLine(page, "Patient Name: ", dataSet->GetPatientName());
    WriteLabelledLine(page, "Study ID: ", dataSet->GetStudyId());
    WriteLabelledLine(page, "Study Date: ", dataSet->GetStudyDate());
    page.Write(std::string_view("</font>"));
    page.Write(std::string_view("\n<hr><br><br>"));
    page.Write(kTableStart);
    page.Write(html::kTableBodyStart);
    page.WriteHeaderRow({html::kTagCaption, html::kNameCaption, html::kVRCaption, html::kLengthCaption,
                         html::kValueCaption});
    // Read once from the whole data set, since the text of each element is decoded with it.
    const QString characterSet = dataSet->GetSpecificCharacterSet();
    int row = 0;
    // The row number advances only for elements written, so the stripes keep alternating across a
    // null entry.
    for (const CDicomTag* element : dataSet->m_Tags)
        if (element)
            WriteElementRow(page, *element, row++, characterSet);
    for (std::string_view piece : {html::kTableBodyEnd, html::kTableEnd, html::kBreaks})
        page.Write(piece);
    // Numbers count the pictures written out, starting at 1, not the entries of the vector: for
    // {A, null, B} the names end in _0001 and _0002. Four digits are a minimum width; the 10000th
    // picture gets five.
    int number = 0;
    for (const std::unique_ptr<QImage>& picture : pictures) {
        if (!picture)
            continue;
        const QString name = base + QString::asprintf("_%04d.jpg", ++number);
        // A picture that cannot be saved is still referred to; the page stays whole.
        SavePicture(*picture, folder + pictureFolder + QLatin1Char('/') + name, PictureType::Jpeg);
        page.Write(std::string_view("<img alt=\"\" src=\""));
        // A file name may hold characters such as & that have a meaning in HTML, hence the
        // escaping here and in the heading.
        page.Write(html::EscapedText(pictureFolder + QLatin1Char('/') + name));
        page.Write(std::string_view("\">"));
        page.Write(std::string_view("\n&nbsp &nbsp"));
    }
    for (std::string_view piece : {html::kBreaksAroundRule, html::kBodyEnd, html::kDocumentEnd})
        page.Write(piece);
    // The pictures are already on disk at this point, so the result speaks for the page alone.
    return page.Commit();
}

// Starts from a copy of the first file and strikes out what any other file lacks or holds
// differently. Elements found only in later files need no check, as they cannot be common to all.
std::unique_ptr<CDicomFile> CommonElementsOfSeries(const CDicomSeries& series)
{
    const std::vector<CDicomFile*> files = DistinctFiles(series);
    if (files.empty())
        return nullptr;
    auto copy = std::make_unique<CDicomFile>(files.front());
    // i moves on only when an element stays. After a removal the next element has taken the same
    // index: if B of A, B, C goes at index 1, C is examined at index 1 next. Advancing there as
    // well would skip C.
    for (uint32_t i = 0; i < copy->m_Tags.size();) {
        const CDicomTag* element = copy->m_Tags[i];
        // A null entry counts as not shared and is removed, so it is never dereferenced below.
        bool shared = element != nullptr;
        // Starts at 1 because files[0] is the source of the copy. With a single file the loop does
        // not run and every non-null element stays. The first mismatch ends the search.
        for (size_t k = 1; shared && k < files.size(); ++k) {
            const CDicomTag* theirs = files[k]->FindTag(element->m_nGroup, element->m_nElement);
            shared = theirs && CDicomTag::IsEqual(element, theirs);
        }
        if (shared)
            ++i;
        else
            copy->RemoveTagAt(i);
    }
    return copy;
}

bool ExportFilePage(CDicomSeries& series, const CDicomFile& file, const QString& folder, const QString& base,
                    const AnnotationLayerChoice& layers)
{
    std::vector<int> frames;
    // Files are matched by address, so file must be the very object the series holds. An equal
    // copy would match no frame and give a page without pictures.
    for (int j = 0; j < series.GetFrameCount(); ++j)
        if (series.GetFrameFile(j) == &file)
            frames.push_back(j);
    return ExportHtml(folder, base, &file, RenderFrames(series, frames, layers));
}

bool ExportSeriesPage(CDicomSeries& series, const QString& folder, const QString& base,
                      const AnnotationLayerChoice& layers)
{
    // Checked before any rendering, so a series without files costs nothing. The copy has to live
    // until ExportHtml returns, which reads it through a plain pointer.
    const std::unique_ptr<CDicomFile> common = CommonElementsOfSeries(series);
    if (!common)
        return false;
    std::vector<int> frames;
    for (int j = 0; j < series.GetFrameCount(); ++j)
        frames.push_back(j);
    return ExportHtml(folder, base, common.get(), RenderFrames(series, frames, layers));
}

QStringList ExportDicomToHtml(CDicomSeries& series, const QString& folder, const AnnotationLayerChoice& layers)
{
    QStringList failed;
    // One object serves the whole run, so BaseFor deals with all the file names together.
    // ExportSeriesToHtml writes a single page and takes its base name directly.
    CExportRunNames names;
    for (const CDicomFile* file : DistinctFiles(series)) {
        const QString base = names.BaseFor(file->GetFileName());
        // A page that fails is noted and the run goes on with the next file.
        if (!ExportFilePage(series, *file, folder, base, layers))
            failed << folder + base + QStringLiteral(".html");
    }
    return failed;
}

QString ExportSeriesToHtml(CDicomSeries& series, const QString& folder, const AnnotationLayerChoice& layers)
{
    const std::vector<CDicomFile*> files = DistinctFiles(series);
    // An empty result therefore means either success or that there was nothing to export.
    if (files.empty())
        return QString();
    const QString base = GetExportBaseName(files.front()->GetFileName());
    return ExportSeriesPage(series, folder, base, layers) ? QString() : folder + base + QStringLiteral(".html");
}
