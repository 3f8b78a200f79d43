#pragma once
// The one owner of a malloc'd block inside a function: a std::unique_ptr that frees with
// std::free, so that a block is freed on every path unless it is handed on (release()). Value
// buffers, frame buffers and image blocks are malloc'd because their owners free them so.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeDeleter {
    void operator()(void* block) const noexcept { std::free(block); }
};

template <typename T = uint8_t>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

// A new block of size bytes (one byte for size 0: malloc(0) may give null, and an empty value
// still has a block of its own); null when the memory is not there.
template <typename T = uint8_t>
MallocPtr<T> AllocateBlock(size_t size)
{
    return MallocPtr<T>(static_cast<T*>(std::malloc(size ? size : 1)));
}
