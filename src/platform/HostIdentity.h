#pragma once
// Facts that tell this computer and this run apart from others: what the UID generator mixes
// into every identifier it makes. Each reader falls back to a fixed value when the system
// cannot tell, so the caller never has to handle a failure.
#include <cstdint>

struct HostFacts {
    uint8_t address[4] = {1, 0, 0, 0}; // IPv4 address, network byte order; 01 00 00 00 when none
    uint32_t volumeSerial = 0;         // id of the file system holding the system folders
    uint16_t processorLevel = 0;       // processor family
    uint16_t processorRevision = 0;    // model in the high byte, stepping in the low byte
    uint32_t processorType = 0;        // architecture code (8664 for x86-64, 586 for x86)
};

// The first IPv4 address of an interface that is up and is not a loopback (getifaddrs); when
// there is none, the first non-loopback address the host name resolves to. False, the bytes
// left as they were, when neither gives one (a host name often resolves to 127.0.1.1 only).
bool ReadHostAddress(uint8_t address[4]);

// The file system id of the volume holding the system folders; 0 when it cannot be read.
uint32_t ReadVolumeSerial();

// Address, volume and processor facts of this computer, read now. The processor facts are read
// once per run; they cannot change while it lasts.
HostFacts ReadHostFacts();

// The id of this process.
int32_t CurrentProcessId();
