#pragma once
// Heap accounting for the benchmarks that measure peak memory. Include it in exactly one source
// file of a benchmark executable, after every other header: it replaces the malloc family of
// the process.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>

// --- Heap accounting: every malloc family call of the process goes through these, so the peak
// of the bytes in use during one load can be read off. It is switched on only for the memory
// passes: a size query and atomic updates on every call would otherwise be timed with the loads
// (the program itself has no such cost), so the timed passes run with it off.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<bool> g_Accounting{false};
std::atomic<int64_t> g_InUse{0};
std::atomic<int64_t> g_Peak{0};

void Count(void* p)
{
    if (!p || !g_Accounting.load(std::memory_order_relaxed))
        return;
    const int64_t now = g_InUse.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_Peak.load();
    while (now > peak && !g_Peak.compare_exchange_weak(peak, now)) {
    }
}

void Uncount(void* p)
{
    if (p && g_Accounting.load(std::memory_order_relaxed))
        g_InUse.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
}

} // namespace

extern "C" {
void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    Count(p);
    return p;
}
void* calloc(size_t count, size_t size)
{
    void* p = __libc_calloc(count, size);
    Count(p);
    return p;
}
void* realloc(void* old, size_t size)
{
    Uncount(old);
    void* p = __libc_realloc(old, size);
    Count(p ? p : (size ? old : nullptr));
    return p;
}
void free(void* p)
{
    Uncount(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t size)
{
    void* p = __libc_memalign(alignment, size);
    Count(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* p = memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {

// Heap accounting for the lifetime of the object.
class HeapAccounting {
public:
    HeapAccounting() { g_Accounting.store(true); }
    ~HeapAccounting() { g_Accounting.store(false); }
    HeapAccounting(const HeapAccounting&) = delete;
    HeapAccounting& operator=(const HeapAccounting&) = delete;
};

constexpr double kMiB = 1024.0 * 1024.0;

} // namespace
