// dicom-probe export-text FILE OUT: the header text export of one file.
// dicom-probe export-html FILE... OUT.html: the HTML page of one file, or of the series of
// several files (their common elements), with every layer; the pictures beside it.
#include "ProbeCommand.h"

#include "dicom/HeaderTextExport.h"
#include "export/HtmlExport.h"
#include "pixel/DicomFile.h"
#include "render/AnnotatedFrame.h"
#include "series/DicomSeries.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

int RunExportText(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return probe::Fail("export-text takes a file and an output path");
    CDicomFile file;
    if (!file.Load(QFile::decodeName(args[0].c_str()), false))
        return probe::Fail("not a DICOM file: " + args[0]);
    if (!WriteHeaderTextFile(file, QFile::decodeName(args[1].c_str())))
        return probe::Fail("cannot write " + args[1]);
    return 0;
}

int RunExportHtml(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return probe::Fail("export-html takes files and an output page");
    QStringList paths;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        paths << QFile::decodeName(args[i].c_str());
    CDicomSeries series;
    if (!series.LoadFiles(paths))
        return probe::Fail("the files do not load as a series");
    const QFileInfo page(QFile::decodeName(args.back().c_str()));
    const QString folder = page.absolutePath() + QLatin1Char('/');
    const QString base = page.completeBaseName();
    const AnnotationLayerChoice layers;
    const bool written = paths.size() == 1 && series.GetFrameFile(0)
        ? ExportFilePage(series, *series.GetFrameFile(0), folder, base, layers)
        : ExportSeriesPage(series, folder, base, layers);
    return written ? 0 : probe::Fail("cannot write " + args.back());
}

const probe::RegisterCommand kExportText("export-text", "FILE OUT", RunExportText);
const probe::RegisterCommand kExportHtml("export-html", "FILE... OUT.html", RunExportHtml);

} // namespace
