// Heap allocations made by the calling thread, counted by the malloc family that this benchmark
// program puts in front of the C library's (operator new takes its memory from malloc too).
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t AllocationsOnThisThread();

}  // namespace bench
