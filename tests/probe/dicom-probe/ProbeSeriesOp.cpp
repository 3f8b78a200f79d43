// dicom-probe series-op PATH OUT OP [ARGS] [OP [ARGS]...]: loads PATH as the viewer opens a series
// (every frame decoded; of several series the first), applies the operations in order to every
// frame (the whole series is the frame range), and saves each of the series' files with its
// edits into the folder OUT under its own name, as the series' copy-with-edits path makes them.
// Prints one line per frame afterwards, "INDEX WIDTH HEIGHT HASH", then "saved NAME" per file.
//
// Operations: rotate-left, rotate-right, rotate-180, flip-h, flip-v, crop X Y W H, invert, undo,
// redo; the series' own filters (blur, blur-more, gaussian-blur, sharpen, sharpen-more,
// enhance-focus, laplacian-of-gaussian); and the filters of the filter command by name with
// their parameters (gaussian takes sigma 1 only: the series blurs with that).
#include "ProbeCommand.h"
#include "ProbeParameters.h"
#include "ProbeSeriesLoad.h"

#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "series/DicomSeries.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

using probe::Parameters;
using Operation = std::function<void(CDicomSeries&)>;
// Reads an operation's parameters; false when they do not parse.
using OperationParser = std::function<bool(Parameters&, Operation&)>;

OperationParser Plain(void (CDicomSeries::*member)())
{
    return [member](Parameters&, Operation& run) {
        run = [member](CDicomSeries& s) { (s.*member)(); };
        return true;
    };
}

// The probe applies every filter to the whole frame range.
constexpr FrameScope kRange = FrameScope::FrameRange;

OperationParser Filter(void (CDicomSeries::*member)(FrameScope))
{
    return [member](Parameters&, Operation& run) {
        run = [member](CDicomSeries& s) { (s.*member)(kRange); };
        return true;
    };
}

OperationParser OneInt(void (CDicomSeries::*member)(FrameScope, int))
{
    return [member](Parameters& p, Operation& run) {
        int a = 0;
        if (!p.Int(a))
            return false;
        run = [member, a](CDicomSeries& s) { (s.*member)(kRange, a); };
        return true;
    };
}

OperationParser TwoInts(void (CDicomSeries::*member)(FrameScope, int, int))
{
    return [member](Parameters& p, Operation& run) {
        int a = 0, b = 0;
        if (!p.Int(a) || !p.Int(b))
            return false;
        run = [member, a, b](CDicomSeries& s) { (s.*member)(kRange, a, b); };
        return true;
    };
}

// A kernel set; with forceSequence its kernels apply one after another whatever the combine
// field says (the filter command's kernels-in-sequence).
OperationParser KernelSet(bool forceSequence)
{
    return [forceSequence](Parameters& p, Operation& run) {
        auto arguments = std::make_shared<probe::KernelArguments>();
        if (!probe::ParseKernel(p, *arguments))
            return false;
        if (forceSequence)
            arguments->kernel.m_nCombine = ConvolutionKernel::kSequence;
        run = [arguments](CDicomSeries& s) { s.SimpleMask(kRange, &arguments->kernel); };
        return true;
    };
}

const std::map<std::string, std::pair<const char*, OperationParser>>& Operations()
{
    static const std::map<std::string, std::pair<const char*, OperationParser>> operations = {
        {"rotate-left", {"", Plain(&CDicomSeries::RotateLeft)}},
        {"rotate-right", {"", Plain(&CDicomSeries::RotateRight)}},
        {"rotate-180", {"", Plain(&CDicomSeries::Rotate180)}},
        {"flip-h", {"", Plain(&CDicomSeries::FlipHorizontal)}},
        {"flip-v", {"", Plain(&CDicomSeries::FlipVertical)}},
        {"crop",
         {"X Y W H",
          [](Parameters& p, Operation& run) {
              int x = 0, y = 0, w = 0, h = 0;
              if (!p.Int(x) || !p.Int(y) || !p.Int(w) || !p.Int(h) || w <= 0 || h <= 0)
                  return false;
              run = [=](CDicomSeries& s) { s.CropFrames({x, y, x + w - 1, y + h - 1}); };
              return true;
          }}},
        {"invert", {"", Filter(&CDicomSeries::InvertIntensity)}},
        {"undo", {"", Plain(&CDicomSeries::Undo)}},
        {"redo", {"", Plain(&CDicomSeries::Redo)}},
        {"blur", {"", Filter(&CDicomSeries::Blur)}},
        {"blur-more", {"", Filter(&CDicomSeries::BlurMore)}},
        {"gaussian-blur", {"", Filter(&CDicomSeries::GaussianBlur)}},
        {"sharpen", {"", Filter(&CDicomSeries::Sharpen)}},
        {"sharpen-more", {"", Filter(&CDicomSeries::SharpenMore)}},
        {"enhance-focus", {"", Filter(&CDicomSeries::EnhanceFocus)}},
        {"laplacian-of-gaussian", {"", Filter(&CDicomSeries::LaplacianOfGaussian)}},
        // The filter command's names.
        {"mean", {"RADIUS", OneInt(&CDicomSeries::Smooth)}},
        {"local-averaging", {"RADIUS THRESHOLD", TwoInts(&CDicomSeries::LocalAverage)}},
        {"unsharp-mask",
         {"RADIUS AMOUNT-PERCENT THRESHOLD",
          [](Parameters& p, Operation& run) {
              int radius = 0, amount = 0, threshold = 0;
              if (!p.Int(radius) || !p.Int(amount) || !p.Int(threshold))
                  return false;
              run = [=](CDicomSeries& s) { s.UnsharpMask(kRange, radius, amount, threshold); };
              return true;
          }}},
        {"gaussian",
         {"SIGMA (1)",
          [](Parameters& p, Operation& run) {
              double sigma = 0;
              if (!p.Double(sigma) || sigma != 1.0)
                  return false;
              run = [](CDicomSeries& s) { s.GaussianBlur(kRange); };
              return true;
          }}},
        {"minimum", {"RADIUS", OneInt(&CDicomSeries::MinMask)}},
        {"median", {"RADIUS", OneInt(&CDicomSeries::MedianMask)}},
        {"maximum", {"RADIUS", OneInt(&CDicomSeries::MaxMask)}},
        {"dust-and-scratches", {"RADIUS THRESHOLD", TwoInts(&CDicomSeries::DustAndScratches)}},
        {"laplacian", {"", Filter(&CDicomSeries::Laplacian)}},
        {"kirsch", {"", Filter(&CDicomSeries::Kirsch)}},
        {"sobel", {"", Filter(&CDicomSeries::Sobel)}},
        {"prewitt", {"", Filter(&CDicomSeries::Prewitt)}},
        {"laplacian-enhance", {"", Filter(&CDicomSeries::EnhanceEdgesLaplacian)}},
        {"kirsch-enhance", {"", Filter(&CDicomSeries::EnhanceEdgesKirsch)}},
        {"sobel-enhance", {"", Filter(&CDicomSeries::EnhanceEdgesSobel)}},
        {"prewitt-enhance", {"", Filter(&CDicomSeries::EnhanceEdgesPrewitt)}},
        {"edge-enhance", {"AMOUNT-PERCENT", OneInt(&CDicomSeries::AdjustEdgeEnhancement)}},
        {"kernels", {probe::kKernelParameters, KernelSet(false)}},
        {"kernels-in-sequence", {probe::kKernelParameters, KernelSet(true)}},
    };
    return operations;
}

int ListOperations()
{
    for (const auto& [name, entry] : Operations())
        std::printf("%s%s%s\n", name.c_str(), *entry.first ? " " : "", entry.first);
    return 0;
}

int RunSeriesOp(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return ListOperations();
    Parameters list(std::vector<std::string>(args.begin() + 2, args.end()));
    std::vector<Operation> operations;
    std::string name;
    while (list.Word(name)) {
        const auto found = Operations().find(name);
        if (found == Operations().end())
            return probe::Fail("unknown operation " + name + " (dicom-probe series-op lists them)");
        Operation run;
        if (!found->second.second(list, run))
            return probe::Fail("operation " + name + " takes " + (*found->second.first ? found->second.first : "no parameters"));
        operations.push_back(std::move(run));
    }

    std::string error;
    auto loaded = probe::LoadSeriesAt(QFile::decodeName(args[0].c_str()), false, &error);
    if (loaded.empty())
        return probe::Fail(error);
    CDicomSeries& series = *loaded.front();
    series.m_FrameList.m_nRangeFirst = 0;
    series.m_FrameList.m_nRangeLast = series.GetFrameCount() - 1;
    for (const Operation& run : operations)
        run(series);

    for (int i = 0; i < series.GetFrameCount(); ++i) {
        const MCImage* image = series.GetFrameImage(i);
        std::printf("%d %d %d %s\n", i, image ? image->GetWidth() : 0, image ? image->GetHeight() : 0,
                    probe::ImageHash(image).c_str());
    }
    const QDir out(QFile::decodeName(args[1].c_str()));
    if (!out.exists() && !QDir().mkpath(out.path()))
        return probe::Fail("cannot make the folder " + args[1]);
    for (int k = 0; k < series.GetFileCount(); ++k) {
        const std::unique_ptr<CDicomFile> copy(series.CopyFileWithEditsAt(k));
        const QString fileName = series.GetDistinctFile(k)->m_strFileName;
        if (!copy || !copy->SaveAs(out.filePath(fileName)))
            return probe::Fail("cannot save " + fileName.toStdString() + " into " + args[1]);
        std::printf("saved %s\n", QFile::encodeName(fileName).constData());
    }
    return 0;
}

const probe::RegisterCommand kSeriesOp("series-op", "PATH OUT OP [ARGS] [OP [ARGS]...] (without OP: the operations)", RunSeriesOp);

} // namespace
