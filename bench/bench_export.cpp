// The exports and printing over the 300-file 512 x 512 CT series (make_ct_series.py), opened
// on demand as the viewer opens a folder:
//   Series to HTML File (the common elements, every frame rendered and written as a JPEG
//   picture, the page) <= 2 x the header-only loads of the same files plus writing the same
//   pictures (rendered beforehand);
//   printing the 300 frames at 6 a page to a PDF, reported in pages per second.
// Each target is reported as counters: the measured ratio and target_met (1 or 0).
#include "CtSeries.h"
#include "GuiBenchmarks.h"
#include "PlainReads.h"

#include "dicom/DicomHeader.h"
#include "export/HtmlExport.h"
#include "export/PictureFiles.h"
#include "render/AnnotatedFrame.h"
#include "render/PrintPages.h"
#include "series/DicomSeries.h"

#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

CDicomSeries& OpenedSeries()
{
    static std::unique_ptr<CDicomSeries> opened = [] {
        auto series = std::make_unique<CDicomSeries>();
        series->m_bOnDemand = true;
        series->LoadFiles(PathsOf(TheSeries()));
        return series;
    }();
    return *opened;
}

void BM_SeriesToHtml(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    CDicomSeries& opened = OpenedSeries();
    QTemporaryDir out;
    const QString folder = out.path() + QLatin1Char('/');
    std::vector<std::unique_ptr<QImage>> pictures;
    for (int i = 0; i < opened.GetFrameCount(); ++i)
        pictures.push_back(RenderAnnotatedFrame(&opened, i, AnnotationLayerChoice{}));
    double exportSeconds = 0, baselineSeconds = 0;
    RunPaired(state, [&] { benchmark::DoNotOptimize(ExportSeriesToHtml(opened, folder, AnnotationLayerChoice{})); },
              [&] {
                  for (const std::string& path : series.files) {
                      CDicomHeader header;
                      benchmark::DoNotOptimize(header.LoadHeader(QString::fromStdString(path), true));
                  }
                  for (size_t i = 0; i < pictures.size(); ++i)
                      if (pictures[i])
                          SavePicture(*pictures[i], folder + QString::asprintf("base_%04d.jpg", int(i)), PictureType::Jpeg);
              },
              [] {}, exportSeconds, baselineSeconds);
    const double ratio = exportSeconds / baselineSeconds;
    state.counters["frames"] = opened.GetFrameCount();
    state.counters["time_vs_headers_and_pictures"] = ratio;
    state.counters["target_met"] = ratio <= 2 ? 1 : 0;
}

void BM_PrintToPdf(benchmark::State& state)
{
    const Series& series = TheSeries();
    if (!Prepare(state, series))
        return;
    CDicomSeries& opened = OpenedSeries();
    QTemporaryDir out;
    PrintChoice choice;
    choice.printTags = false;
    choice.framesPerPage = 6;
    choice.last = opened.GetFrameCount() - 1;
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(out.filePath(QStringLiteral("series.pdf")));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        CPrintPages printer(&opened, choice);
        pages = printer.PrintAll(writer, DeviceMeasures{writer.width(), writer.height(), 300, 300, 0, 0});
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_second"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_SeriesToHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv)
{
    guibench::ChooseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    return guibench::RunBenchmarks(argc, argv);
}
