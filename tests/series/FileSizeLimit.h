#pragma once
// A full disc for the duration of a call: the process may grow files to the given size only
// (a longer write fails instead of raising SIGXFSZ).
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

template <typename Call>
auto WithFileSizeLimit(rlim_t bytes, Call call)
{
    struct rlimit saved {};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = call();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return result;
}
