/*
 * Checks the available-memory figure, first parsed from fixed meminfo texts and then read from the
 * running machine.
 */
#include "platform/SystemMemory.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(AvailableMemory, ReadsMemAvailableInKibibytes)
{
    struct Case {
        const char* name;
        std::string_view meminfo;
        double expected;
    };
    // The expected figure is the kB value divided by 1280, which is four fifths of the mebibytes:
    // 1280000 gives 1000 (not 1250) and 2560 gives 2 (not 2.5). Text without a usable value gives
    // 0.
    const Case cases[] = {
        {"usual file",
         "MemTotal:       16384000 kB\nMemFree:         1000000 kB\nMemAvailable:    1280000 kB\nBuffers: 1 kB\n",
         1000.0},
        {"first line", "MemAvailable: 2560 kB", 2.0},
        {"no MemAvailable line", "MemTotal: 16384000 kB\nMemFree: 1000 kB\n", 0.0},
        {"unreadable number", "MemAvailable:   lots kB\n", 0.0},
        {"similar key is not taken", "XMemAvailable: 2560 kB\n", 0.0},
        {"empty text", "", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(AvailableMemoryMBFromMeminfo(c.meminfo), c.expected);
    }
}

TEST(AvailableMemory, ThisMachineReportsSomeMemory)
{
    EXPECT_GT(GetAvailableMemoryMB(), 0.0);
}
