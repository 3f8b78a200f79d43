/*
 * Gathers the network address, file system id and processor numbers of the host into one
 * HostFacts. The address is sought on the interfaces first and through the host name second, both
 * running candidates through the same filter. Processor numbers are parsed from /proc/cpuinfo once
 * and kept for the run. A source that cannot be read leaves a default or 0 behind, so
 * ReadHostFacts has no failure to report.
 */
#include "platform/HostIdentity.h"

#include "platform/CLocaleNumbers.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// Copies an IPv4 address that is neither a loopback (127/8) nor unspecified; false otherwise.
bool TakeUsableAddress(const sockaddr* address, uint8_t out[4])
{
    // getifaddrs lists interfaces without an address too, with a null pointer.
    if (!address || address->sa_family != AF_INET)
        return false;
    const in_addr& ipv4 = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    if ((ntohl(ipv4.s_addr) >> 24) == 127 || ipv4.s_addr == 0)
        return false;
    std::memcpy(out, &ipv4.s_addr, 4);
    return true;
}

bool FirstInterfaceAddress(uint8_t out[4])
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next)
        found = !(entry->ifa_flags & IFF_LOOPBACK) && (entry->ifa_flags & IFF_UP) && TakeUsableAddress(entry->ifa_addr, out);
    freeifaddrs(list);
    return found;
}

bool FirstResolvedAddress(uint8_t out[4])
{
    // Zeroed, with the last byte withheld from gethostname, so the name ends in a null even if it
    // was cut.
    char name[1024] = {};
    if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0')
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0)
        return false;
    bool found = false;
    for (addrinfo* entry = result; entry && !found; entry = entry->ai_next)
        found = TakeUsableAddress(entry->ai_addr, out);
    freeaddrinfo(result);
    return found;
}

struct ProcessorFacts {
    uint16_t level = 0;
    uint16_t revision = 0;
    uint32_t type = 0;
};

// The value after "key<spaces>:" on a /proc/cpuinfo line, or -1.
int CpuInfoField(const std::string& line, const char* key)
{
    const size_t keyLength = std::strlen(key);
    if (line.compare(0, keyLength, key) != 0)
        return -1;
    size_t pos = keyLength;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    // Requiring the colon keeps "model name" from being taken for "model": the scan stops at the
    // 'n' and gives -1.
    if (pos >= line.size() || line[pos] != ':')
        return -1;
    int value = 0;
    return platform::ScanLeadingInt(std::string_view(line).substr(pos + 1), value) ? value : -1;
}

ProcessorFacts ReadProcessorFacts()
{
    ProcessorFacts facts;
#if defined(__x86_64__)
    facts.type = 8664;
#elif defined(__i386__)
    facts.type = 586;
#endif
    std::ifstream cpuinfo("/proc/cpuinfo");
    // -1 means not seen, which keeps a reported 0 distinct from a missing line.
    int family = -1, model = -1, stepping = -1;
    std::string line;
    while (std::getline(cpuinfo, line) && !line.empty()) { // the first processor's block
        if (int v = CpuInfoField(line, "cpu family"); v >= 0)
            family = v;
        else if (int v = CpuInfoField(line, "model"); v >= 0)
            model = v;
        else if (int v = CpuInfoField(line, "stepping"); v >= 0)
            stepping = v;
    }
    if (family >= 0)
        facts.level = static_cast<uint16_t>(family);
    // Model 158 and stepping 10 give 0x9E0A. If only one was found the other counts as 0; each is
    // cut to its low 8 bits.
    if (model >= 0 || stepping >= 0)
        facts.revision = static_cast<uint16_t>(((model > 0 ? model : 0) & 0xFF) << 8 | ((stepping > 0 ? stepping : 0) & 0xFF));
    return facts;
}

} // namespace

bool ReadHostAddress(uint8_t address[4])
{
    return FirstInterfaceAddress(address) || FirstResolvedAddress(address);
}

uint32_t ReadVolumeSerial()
{
    struct statvfs info {};
    // The root is asked only when /usr cannot be read.
    if (statvfs("/usr", &info) != 0 && statvfs("/", &info) != 0)
        return 0;
    return static_cast<uint32_t>(info.f_fsid);
}

HostFacts ReadHostFacts()
{
    static const ProcessorFacts processor = ReadProcessorFacts();
    HostFacts facts;
    // The result can be ignored: on failure the address keeps its default of 1.0.0.0.
    ReadHostAddress(facts.address);
    facts.volumeSerial = ReadVolumeSerial();
    facts.processorLevel = processor.level;
    facts.processorRevision = processor.revision;
    facts.processorType = processor.type;
    return facts;
}

int32_t CurrentProcessId()
{
    return static_cast<int32_t>(getpid());
}
