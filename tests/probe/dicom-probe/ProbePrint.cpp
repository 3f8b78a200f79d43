// dicom-probe print-pdf FILE... OUT.pdf [PERPAGE]: the series of the files printed to a PDF
// (A4 at 300 dpi, no physical offsets) with the element list and every frame at PERPAGE (1, 2
// or 6; default 1) frames a page; prints the tag pages, image pages and pages.
#include "ProbeCommand.h"

#include "render/PrintPages.h"
#include "series/DicomSeries.h"

#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <cstdio>

namespace {

int RunPrintPdf(const std::vector<std::string>& args)
{
    if (args.size() < 2)
        return probe::Fail("print-pdf takes files, an output PDF and frames per page");
    std::vector<std::string> files(args.begin(), args.end());
    int perPage = 1;
    if (files.size() >= 3 && (files.back() == "1" || files.back() == "2" || files.back() == "6")) {
        perPage = std::stoi(files.back());
        files.pop_back();
    }
    const std::string out = files.back();
    files.pop_back();
    QStringList paths;
    for (const std::string& file : files)
        paths << QFile::decodeName(file.c_str());
    CDicomSeries series;
    if (!series.LoadFiles(paths))
        return probe::Fail("the files do not load as a series");
    QPdfWriter writer(QFile::decodeName(out.c_str()));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    PrintChoice choice;
    choice.framesPerPage = perPage;
    choice.last = series.GetFrameCount() - 1;
    CPrintPages pages(&series, choice);
    const DeviceMeasures measures{writer.width(), writer.height(), writer.logicalDpiX(), writer.logicalDpiY(), 0, 0};
    const int printed = pages.PrintAll(writer, measures);
    std::printf("tag pages %d\nimage pages %d\npages %d\n", pages.Pages().tagPages, pages.Pages().imagePages, printed);
    return printed > 0 ? 0 : probe::Fail("nothing printed");
}

const probe::RegisterCommand kPrintPdf("print-pdf", "FILE... OUT.pdf [PERPAGE]", RunPrintPdf);

} // namespace
