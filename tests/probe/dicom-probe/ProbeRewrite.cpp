// dicom-probe rewrite IN OUT [explicit-le|implicit-le|explicit-be]: loads a file as the program's
// full load does and saves it through the program's save path, in the syntax given (default:
// as read). dicom-probe size IN: the encoded file size and the bytes the memory writer makes.
#include "ProbeCommand.h"

#include "dicom/DicomHeader.h"
#include "dicom/DicomTag.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

const std::map<std::string, const char*>& Syntaxes()
{
    static const std::map<std::string, const char*> syntaxes = {
        {"explicit-le", "1.2.840.10008.1.2.1"},
        {"implicit-le", "1.2.840.10008.1.2"},
        {"explicit-be", "1.2.840.10008.1.2.2"},
    };
    return syntaxes;
}

bool Load(CDicomHeader& header, const std::string& path)
{
    return header.LoadFile(QString::fromStdString(path), true);
}

// The transfer syntax is changed the way the header editor changes it: a new (0002,0010), after
// giving a data set without meta information a meta group.
void ChangeSyntax(CDicomHeader& header, const char* uid)
{
    if (!header.m_bHasMeta && !header.FindTag(0x0002, 0x0010))
        header.AddMetaInformation(QString::fromLatin1(uid));
    const CDicomTag syntax(0x0002, 0x0010, uint32_t(std::strlen(uid)), reinterpret_cast<const uint8_t*>(uid));
    header.InsertTag(&syntax);
}

int RunRewrite(const std::vector<std::string>& args)
{
    if (args.size() != 2 && args.size() != 3)
        return probe::Fail("rewrite takes IN, OUT and optionally a syntax");
    const char* uid = nullptr;
    if (args.size() == 3) {
        auto found = Syntaxes().find(args[2]);
        if (found == Syntaxes().end())
            return probe::Fail("unknown syntax " + args[2] + " (explicit-le, implicit-le, explicit-be)");
        uid = found->second;
    }
    CDicomHeader header;
    if (!Load(header, args[0]))
        return probe::Fail("cannot load " + args[0]);
    if (uid) {
        const CDicomTag* pixelData = header.FindTag(0x7FE0, 0x0010);
        if (pixelData && !pixelData->m_Children.empty())
            return probe::Fail("the pixel data of " + args[0] + " is compressed; it is not re-encoded here");
        ChangeSyntax(header, uid);
    }
    if (!header.SaveFile(QString::fromStdString(args[1])))
        return probe::Fail("cannot save " + args[1]);
    return 0;
}

int RunSize(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return probe::Fail("size takes one file");
    CDicomHeader header;
    if (!Load(header, args[0]))
        return probe::Fail("cannot load " + args[0]);
    const unsigned long long encoded = header.GetEncodedFileSize();
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    const bool written = header.SaveToMemory(bytes, size);
    std::free(bytes);
    if (!written)
        return probe::Fail("the memory writer failed for " + args[0]);
    std::printf("encoded %llu\nmemory %llu\n", encoded, static_cast<unsigned long long>(size));
    return 0;
}

const probe::RegisterCommand kRewriteCommand("rewrite", "IN OUT [explicit-le|implicit-le|explicit-be]", RunRewrite);
const probe::RegisterCommand kSizeCommand("size", "IN", RunSize);

} // namespace
