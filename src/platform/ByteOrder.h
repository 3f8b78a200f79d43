#pragma once
// Loads and stores of 16-, 32- and 64-bit numbers at any byte address, in little-endian or
// big-endian order, and of machine-order values (the numbers elements and images hold). Byte
// by byte, so that no address needs to be aligned; compilers make single loads of them.
#include <cstdint>
#include <cstring>

namespace byteorder {

inline uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint16_t LoadBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

inline uint32_t LoadLE32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline uint32_t LoadBE32(const uint8_t* p)
{
    return uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24;
}

inline uint64_t LoadLE64(const uint8_t* p) { return uint64_t{LoadLE32(p)} | uint64_t{LoadLE32(p + 4)} << 32; }
inline uint64_t LoadBE64(const uint8_t* p) { return uint64_t{LoadBE32(p)} << 32 | uint64_t{LoadBE32(p + 4)}; }

inline uint16_t Load16(const uint8_t* p, bool littleEndian) { return littleEndian ? LoadLE16(p) : LoadBE16(p); }
inline uint32_t Load32(const uint8_t* p, bool littleEndian) { return littleEndian ? LoadLE32(p) : LoadBE32(p); }

inline void StoreLE16(uint8_t* p, uint16_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

inline void StoreBE16(uint8_t* p, uint16_t value)
{
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}

inline void StoreLE32(uint8_t* p, uint32_t value)
{
    StoreLE16(p, uint16_t(value));
    StoreLE16(p + 2, uint16_t(value >> 16));
}

inline void StoreBE32(uint8_t* p, uint32_t value)
{
    StoreBE16(p, uint16_t(value >> 16));
    StoreBE16(p + 2, uint16_t(value));
}

inline void StoreLE64(uint8_t* p, uint64_t value)
{
    StoreLE32(p, uint32_t(value));
    StoreLE32(p + 4, uint32_t(value >> 32));
}

inline void StoreBE64(uint8_t* p, uint64_t value)
{
    StoreBE32(p, uint32_t(value >> 32));
    StoreBE32(p + 4, uint32_t(value));
}

// A value of type T (an integer or floating-point number) as the machine holds it.
template <typename T>
T LoadNative(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
void StoreNative(void* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

} // namespace byteorder
