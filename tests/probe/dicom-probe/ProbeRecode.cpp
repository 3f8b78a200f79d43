// dicom-probe recode IN OUT SYNTAX [QUALITY]: loads IN with every frame decoded, as the program
// loads a file, gives it the transfer syntax UID SYNTAX (and the compression quality, 1 to 100,
// for the lossy syntaxes), rebuilds its pixel data from the frame images and saves OUT through
// the program's save path (CompressFrames, then SaveAs, as a copy with edits is saved).
#include "ProbeCommand.h"

#include "pixel/DicomFile.h"
#include "dicom/DicomTag.h"

#include <charconv>
#include <cstring>

namespace {

bool ParseQuality(const std::string& text, uint16_t& quality)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || value < 1 || value > 100)
        return false;
    quality = uint16_t(value);
    return true;
}

// The transfer syntax as the header editor sets it: meta information first for a bare data
// set, then a new (0002,0010).
bool SetTransferSyntax(CDicomFile& file, const std::string& uid)
{
    file.EnsureMetaInformation();
    CDicomTag syntax(0x0002, 0x0010);
    if (!syntax.SetValueBytes(reinterpret_cast<const uint8_t*>(uid.data()), uint32_t(uid.size())))
        return false;
    syntax.NormalizeTagValue();
    return file.InsertTag(&syntax);
}

int RunRecode(const std::vector<std::string>& args)
{
    if (args.size() != 3 && args.size() != 4)
        return probe::Fail("recode takes IN, OUT, a transfer syntax UID and optionally a quality");
    uint16_t quality = 0;
    if (args.size() == 4 && !ParseQuality(args[3], quality))
        return probe::Fail("the quality must be a whole number from 1 to 100, not " + args[3]);
    CDicomFile file;
    if (!file.Load(QString::fromStdString(args[0]), true))
        return probe::Fail("cannot load " + args[0]);
    // A frame that did not decode has no image to encode from.
    if (!file.m_bDecodeOnLoad)
        return probe::Fail("not every frame of " + args[0] + " decodes");
    if (!SetTransferSyntax(file, args[2]))
        return probe::Fail("cannot set the transfer syntax " + args[2]);
    if (quality != 0)
        file.m_nCompressionQuality = quality;
    if (!file.CompressFrames(&file, file.GetFrameImageList()))
        return probe::Fail("cannot encode the frames of " + args[0] + " as " + args[2]);
    if (!file.SaveAs(QString::fromStdString(args[1])))
        return probe::Fail("cannot save " + args[1]);
    return 0;
}

const probe::RegisterCommand kRecodeCommand("recode", "IN OUT SYNTAX [QUALITY]", RunRecode);

} // namespace
