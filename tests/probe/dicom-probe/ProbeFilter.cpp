// dicom-probe filter IN OUT NAME [PARAMETERS]: loads IN with every frame decoded, applies the
// named filter to each frame (no selection), prints one line per frame, "INDEX WIDTH HEIGHT
// SAMPLES MIN MAX HASH" as the frames command does, and saves the filtered frames into a copy of
// IN as OUT in IN's own transfer syntax. Without NAME it lists the filters and their parameters.
//
// The kernel filters take the record's fields in order: RADIUS COUNT COMBINE, then COUNT x 49
// cells (cell 7 (dx + 3) + (dy + 3) weighs the pixel at offset dx, dy), COUNT divisors, COUNT
// offsets, THRESHOLD-MODE and THRESHOLD-PERCENT.
#include "ImageDigest.h"
#include "ProbeCommand.h"
#include "ProbeParameters.h"

#include "pixel/DicomFile.h"
#include "pixel/MCImage.h"
#include "processing/ConvolutionKernel.h"
#include "processing/ImageFilter.h"

#include <QFile>

#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using probe::KernelArguments;
using probe::Parameters;
using probe::ParseKernel;

using Run = std::function<std::unique_ptr<MCImage>(const ImageFilter&)>;

struct ProbeFilter {
    const char* name;
    const char* parameters;
    // Reads the parameters into a run of the filter; false when they do not parse.
    std::function<bool(Parameters&, Run&)> parse;
};

// The filters without parameters, and those with one, two or three whole numbers.
ProbeFilter Plain(const char* name, std::unique_ptr<MCImage> (ImageFilter::*apply)() const)
{
    return {name, "", [apply](Parameters&, Run& run) {
                run = [apply](const ImageFilter& f) { return (f.*apply)(); };
                return true;
            }};
}
ProbeFilter OneInt(const char* name, const char* parameters, std::unique_ptr<MCImage> (ImageFilter::*apply)(int) const)
{
    return {name, parameters, [apply](Parameters& p, Run& run) {
                int a = 0;
                if (!p.Int(a))
                    return false;
                run = [apply, a](const ImageFilter& f) { return (f.*apply)(a); };
                return true;
            }};
}
ProbeFilter TwoInts(const char* name, const char* parameters, std::unique_ptr<MCImage> (ImageFilter::*apply)(int, int) const)
{
    return {name, parameters, [apply](Parameters& p, Run& run) {
                int a = 0, b = 0;
                if (!p.Int(a) || !p.Int(b))
                    return false;
                run = [apply, a, b](const ImageFilter& f) { return (f.*apply)(a, b); };
                return true;
            }};
}

ProbeFilter Kernels(const char* name, std::unique_ptr<MCImage> (ImageFilter::*apply)(const ConvolutionKernel&) const)
{
    return {name, probe::kKernelParameters,
            [apply](Parameters& p, Run& run) {
                auto arguments = std::make_shared<KernelArguments>();
                if (!ParseKernel(p, *arguments))
                    return false;
                run = [apply, arguments](const ImageFilter& f) { return (f.*apply)(arguments->kernel); };
                return true;
            }};
}

const std::vector<ProbeFilter>& Filters()
{
    static const std::vector<ProbeFilter> filters = {
        OneInt("mean", "RADIUS", &ImageFilter::ApplyMean),
        TwoInts("local-averaging", "RADIUS THRESHOLD", &ImageFilter::ApplyLocalAveraging),
        {"unsharp-mask", "RADIUS AMOUNT-PERCENT THRESHOLD",
         [](Parameters& p, Run& run) {
             int radius = 0, amount = 0, threshold = 0;
             if (!p.Int(radius) || !p.Int(amount) || !p.Int(threshold))
                 return false;
             run = [=](const ImageFilter& f) { return f.ApplyUnsharpMask(radius, amount, threshold); };
             return true;
         }},
        {"gaussian", "SIGMA",
         [](Parameters& p, Run& run) {
             double sigma = 0;
             if (!p.Double(sigma))
                 return false;
             run = [=](const ImageFilter& f) { return f.ApplyGaussianBlur(sigma); };
             return true;
         }},
        OneInt("minimum", "RADIUS", &ImageFilter::ApplyMinimum),
        OneInt("median", "RADIUS", &ImageFilter::ApplyMedian),
        OneInt("maximum", "RADIUS", &ImageFilter::ApplyMaximum),
        TwoInts("dust-and-scratches", "RADIUS THRESHOLD", &ImageFilter::ApplyDustAndScratches),
        Plain("laplacian", &ImageFilter::ApplyLaplacian),
        Plain("kirsch", &ImageFilter::ApplyKirsch),
        Plain("sobel", &ImageFilter::ApplySobel),
        Plain("prewitt", &ImageFilter::ApplyPrewitt),
        Plain("laplacian-enhance", &ImageFilter::ApplyLaplacianEnhance),
        Plain("kirsch-enhance", &ImageFilter::ApplyKirschEnhance),
        Plain("sobel-enhance", &ImageFilter::ApplySobelEnhance),
        Plain("prewitt-enhance", &ImageFilter::ApplyPrewittEnhance),
        OneInt("edge-enhance", "AMOUNT-PERCENT", &ImageFilter::ApplyEdgeEnhance),
        Kernels("kernels", &ImageFilter::ApplyKernels),
        Kernels("kernels-in-sequence", &ImageFilter::ApplyKernelsInSequence),
        Plain("invert", &ImageFilter::ApplyInvert),
    };
    return filters;
}

int ListFilters()
{
    for (const ProbeFilter& filter : Filters())
        std::printf("%s%s%s\n", filter.name, *filter.parameters ? " " : "", filter.parameters);
    return 0;
}

int RunFilter(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return ListFilters();
    const ProbeFilter* chosen = nullptr;
    for (const ProbeFilter& filter : Filters())
        if (args[2] == filter.name)
            chosen = &filter;
    if (!chosen)
        return probe::Fail("unknown filter " + args[2] + " (dicom-probe filter lists them)");
    Parameters parameters(std::vector<std::string>(args.begin() + 3, args.end()));
    Run run;
    if (!chosen->parse(parameters, run) || !parameters.AllRead())
        return probe::Fail(std::string("filter ") + chosen->name + " takes " + (*chosen->parameters ? chosen->parameters : "no parameters"));

    CDicomFile file;
    if (!file.Load(QFile::decodeName(args[0].c_str()), true))
        return probe::Fail("cannot load " + args[0]);
    if (!file.m_bDecodeOnLoad)
        return probe::Fail("not every frame of " + args[0] + " decodes");
    for (uint32_t i = 0; i < file.GetFrameTableSize(); ++i) {
        MCImage* image = file.GetFrameImage(i);
        std::unique_ptr<MCImage> filtered = image ? run(ImageFilter(image)) : nullptr;
        probe::ImageDigest digest;
        if (!filtered || !probe::DigestImage(*filtered, &digest))
            return probe::Fail("frame " + std::to_string(i) + " of " + args[0] + " gives no filtered image");
        std::printf("%u %s\n", i, probe::FormatDigest(digest).c_str());
        if (!file.SetFrameImage(i, filtered.get()))
            return probe::Fail("cannot install frame " + std::to_string(i));
        filtered.release();  // the frame table owns it now
    }
    if (!file.CompressFrames(&file, file.GetFrameImageList()))
        return probe::Fail("cannot encode the filtered frames of " + args[0]);
    if (!file.SaveAs(QFile::decodeName(args[1].c_str())))
        return probe::Fail("cannot save " + args[1]);
    return 0;
}

const probe::RegisterCommand kFilter("filter", "IN OUT NAME [PARAMETERS] (without NAME: the filters)", RunFilter);

} // namespace
