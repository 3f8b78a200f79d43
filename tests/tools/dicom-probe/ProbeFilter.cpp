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

#include "dicom/DicomFile.h"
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

// The parameters after the name, read in order with C-locale number parsing.
class Parameters {
public:
    // Holds the command-line words after the filter name and a position that only moves forward,
    // so the order of the read calls decides which word fills which field.
    explicit Parameters(std::vector<std::string> values) : m_values(std::move(values)) {}

    bool Int(int& value) { return Next(value); }
    bool Double(double& value) { return Next(value); }
    // A count of 0 reads nothing and succeeds with an empty vector. After a failure the remaining
    // entries are 0 and the position has already moved, so the caller has to give up.
    bool Ints(size_t count, std::vector<int>& values)
    {
        values.assign(count, 0);
        for (int& value : values)
            if (!Int(value))
                return false;
        return true;
    }
    // Lets RunFilter refuse surplus words, which the parse functions themselves do not notice.
    bool AllRead() const { return m_nNext == m_values.size(); }

private:
    // Takes one word and accepts it only if the number uses it up to its last character: "3x"
    // stops early and fails, as do an empty word, a leading plus sign or space, and a number too
    // large for the type.
    template <typename T>
    bool Next(T& value)
    {
        if (m_nNext >= m_values.size())
            return false;
        const std::string& text = m_values[m_nNext++];
        const char* end = text.data() + text.size();
        const auto [at, error] = std::from_chars(text.data(), end, value);
        return error == std::errc() && at == end;
    }

    std::vector<std::string> m_values;
    size_t m_nNext = 0;
};

using Run = std::function<std::unique_ptr<MCImage>(const ImageFilter&)>;

// Parsing is kept apart from running: parse is called once, before the file is loaded, and the Run
// it fills in is then called for each frame.
struct ProbeFilter {
    const char* name;
    const char* parameters;
    // Reads the parameters into a run of the filter; false when they do not parse.
    std::function<bool(Parameters&, Run&)> parse;
};

// The filters without parameters, and those with one, two or three whole numbers.
ProbeFilter Plain(const char* name, std::unique_ptr<MCImage> (ImageFilter::*apply)() const)
{
    // Nothing is read here, so a word given to such a filter stays unread and is caught by
    // AllRead.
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
                // The number is captured by value because the run is called after parse has
                // returned and its locals are gone.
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

// A kernel record with the arrays it points into.
struct KernelArguments {
    // The vectors own the memory that the kernel's pointers refer to. A copy of the struct would
    // have its own vectors but pointers into the old ones, so it is shared, not copied.
    std::vector<int> cells, divisors, offsets;
    ConvolutionKernel kernel;
};

ProbeFilter Kernels(const char* name, std::unique_ptr<MCImage> (ImageFilter::*apply)(const ConvolutionKernel&) const)
{
    return {name, "RADIUS COUNT COMBINE CELLS(COUNT x 49) DIVISORS(COUNT) OFFSETS(COUNT) THRESHOLD-MODE THRESHOLD-PERCENT",
            [apply](Parameters& p, Run& run) {
                // std::function needs a copyable callable. With a shared pointer, copies of the
                // run use the same record, and the arrays live as long as the last of them.
                auto arguments = std::make_shared<KernelArguments>();
                ConvolutionKernel& k = arguments->kernel;
                int combine = 0, mode = 0;
                // COUNT sets how many words follow, so it is checked before it sizes anything: a
                // negative one would turn into a huge size_t, and 64 limits the cells to 64 x 49 =
                // 3136.
                if (!p.Int(k.m_nRadius) || !p.Int(k.m_nCount) || !p.Int(combine) || k.m_nCount < 0 || k.m_nCount > 64)
                    return false;
                const size_t count = size_t(k.m_nCount);
                // The order is that of the usage text. For a COUNT of 2 there are 98 cells, 2
                // divisors and 2 offsets, which with the three words before and two after makes
                // 107 parameters.
                if (!p.Ints(count * ConvolutionKernel::kCellsPerKernel, arguments->cells) ||
                    !p.Ints(count, arguments->divisors) || !p.Ints(count, arguments->offsets) || !p.Int(mode) ||
                    !p.Int(k.m_nThresholdPercent))
                    return false;
                k.m_nCombine = unsigned(combine);
                k.m_nThresholdMode = unsigned(mode);
                // The pointers are taken only now that the vectors are filled, since assigning to
                // a vector can move its memory.
                k.m_pCells = arguments->cells.data();
                k.m_pDivisors = arguments->divisors.data();
                k.m_pOffsets = arguments->offsets.data();
                run = [apply, arguments](const ImageFilter& f) { return (f.*apply)(arguments->kernel); };
                return true;
            }};
}

// The table is built on the first call and then kept unchanged, so RunFilter can hold a pointer to
// an entry. Its order is also the order of the listing.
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

// Expects IN, OUT and NAME as args 0 to 2, with the parameters from 3 on. Name and parameters are
// checked before IN is loaded, and OUT is written as the very last step, so a frame that fails
// leaves OUT untouched, though lines for earlier frames have been printed.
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
    // A successful load is not enough: this flag is read again afterwards to learn whether the
    // frames could be decoded.
    if (!file.m_bDecodeOnLoad)
        return probe::Fail("not every frame of " + args[0] + " decodes");
    for (uint32_t i = 0; i < file.GetFrameTableSize(); ++i) {
        MCImage* image = file.GetFrameImage(i);
        std::unique_ptr<MCImage> filtered = image ? run(ImageFilter(image)) : nullptr;
        probe::ImageDigest digest;
        if (!filtered || !probe::DigestImage(*filtered, &digest))
            return probe::Fail("frame " + std::to_string(i) + " of " + args[0] + " gives no filtered image");
        std::printf("%u %s\n", i, probe::FormatDigest(digest).c_str());
        // Until this succeeds the unique_ptr still owns the image and frees it on the error
        // return; releasing it earlier would leak it, and not releasing it afterwards would delete
        // it twice.
        if (!file.SetFrameImage(i, filtered.get()))
            return probe::Fail("cannot install frame " + std::to_string(i));
        filtered.release();  // the frame table owns it now
    }
    // The file is both the target and the source of the encoding, and its frame table now holds
    // the filtered images. This has to come before SaveAs, which would otherwise write the old
    // frames.
    if (!file.CompressFrames(&file, file.m_ppFrameImages))
        return probe::Fail("cannot encode the filtered frames of " + args[0]);
    if (!file.SaveAs(QFile::decodeName(args[1].c_str())))
        return probe::Fail("cannot save " + args[1]);
    return 0;
}

// Constructing this object at program start registers the command, so nothing in this namespace
// needs to be called by name.
const probe::RegisterCommand kFilter("filter", "IN OUT NAME [PARAMETERS] (without NAME: the filters)", RunFilter);

} // namespace
