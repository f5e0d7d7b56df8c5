// The random generator: a linear congruential generator with a 15-bit output, seeded from the
// millisecond tick count plus a counter, so that seeds drawn in the same millisecond still differ.
#include <algorithm>
#include <chrono>

#include "toolkit/testing.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

std::uint32_t ClockTicks() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t (*tickSource)() = ClockTicks;
std::uint32_t seedCounter = 0;
// Each drawing thread has its own generator; only the GUI thread draws in the game.
thread_local std::uint32_t generatorState = 0;

int NextOutput() {
    generatorState = generatorState * 214013u + 2531011u;
    return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

}  // namespace

std::uint32_t TickCount() {
    return tickSource();
}

void SeedRandom() {
    const std::uint32_t seed = TickCount() + seedCounter;
    seedCounter += seed % 256 + 100;
    generatorState = seed;
}

void SeedRandom(std::uint32_t seed) {
    generatorState = seed;
}

int RandomInt(std::optional<int> lower, std::optional<int> upper) {
    long long lo = lower.value_or(0);
    long long hi = upper.value_or(2147483647);
    if (lo < 0) {
        lo = 0;
    }
    if (hi < 0) {
        hi = 0;
    }
    if (lo > hi) {
        std::swap(lo, hi);
    }
    if (lo == hi) {
        return static_cast<int>(lo);
    }
    const long long span = std::min(hi - lo, 2147483646LL);
    return static_cast<int>(lo + NextOutput() % (span + 1));
}

namespace testing {
void SetTickSource(std::uint32_t (*source)()) {
    tickSource = source ? source : ClockTicks;
}
void SetSeedCounter(std::uint32_t value) {
    seedCounter = value;
}
std::uint32_t SeedCounter() {
    return seedCounter;
}
std::uint32_t GeneratorState() {
    return generatorState;
}
}  // namespace testing

}  // namespace tk
