#pragma once
// Memory for elements and their values. A header load makes and frees some fifty elements and
// as many small values, and the allocator's general path for them costs several times a list:
// each thread keeps the blocks it frees (element blocks, and small value blocks by their usable
// size) and hands them out again. Every block is an ordinary malloc'd one, so a value taken
// from here may still be freed or reallocated with free and realloc.
#include <cstddef>
#include <cstdint>

namespace elementmemory {

// A block for an element of the given size; null when memory is short.
void* AllocateElement(std::size_t size);
// Takes back a block from AllocateElement (or any malloc'd block) of the given size.
void FreeElement(void* block, std::size_t size) noexcept;

// A malloc'd block of at least size bytes (size 0 counts as 1); null when memory is short.
uint8_t* AllocateValue(std::size_t size);
// Takes back any malloc'd block, or null.
void FreeValue(void* block) noexcept;

} // namespace elementmemory
