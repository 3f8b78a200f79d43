#pragma once
// DICOM unique identifiers for the objects the program creates: a configured root followed by
// the host id, the process id, the time and a counter of the UIDs made in this run.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

struct HostFacts;

// The configured SOP instance, series and study UID roots. They start with the program's own
// roots; the user options replace them with the user's settings.
extern QString g_InstanceUidRoot;
extern QString g_SeriesUidRoot;
extern QString g_StudyUidRoot;

// UIDs generated in this run; 1 at start-up.
extern std::atomic<uint32_t> g_UidCounter;

constexpr int kMaxUidLength = 64;

// Writes a new UID of at most 64 characters and its terminating NUL into buffer (at least 65
// bytes). An empty root stands for g_InstanceUidRoot. When the root and this UID's whole tail
// (host id, process id, time and counter) would pass 64 characters, or the root is empty, the
// UID takes the "2.25." form of a random 128-bit number instead, so that no two UIDs of a run
// are the same.
void GenerateUid(char* buffer, const QString& root);
// The same, returned as an owned text.
QByteArray GenerateUid(const QString& root);

// The identifier of this computer: a CRC-32 of its address, volume and processor facts. Without
// facts given they are read once per process (on the first call, from any thread) and the same
// id is returned from then on.
uint32_t ComputeHostId();
uint32_t ComputeHostId(const HostFacts& facts);

// Appends as much of text as fits within 64 characters to the NUL-terminated buffer (at least
// 65 bytes), then removes every '.' at its end.
void AppendUidComponent(char* buffer, const char* text);

// "2.25." followed by the decimal form of a random version-4 UUID.
QByteArray GenerateRandomUuidUid();
