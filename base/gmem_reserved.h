#pragma once
// The address space the game memory block reserves (runtime/gmem.h), for the crash report's
// reading of a faulting address as an offset into it.
#include <stdint.h>

enum : uint32_t {
    GMEM_RESERVED = 0x2000000, // address space of the block
};
