// The random generator: a linear congruential generator with a 15-bit output, seeded from the
// millisecond tick count plus a counter, so that seeds drawn in the same millisecond still differ.
#include <algorithm>

#include "toolkit/random_state.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace detail {

RandomState& Random() {
    static RandomState state;
    return state;
}

std::uint32_t& GeneratorState() {
    thread_local std::uint32_t state = 0;
    return state;
}

}  // namespace detail

namespace {

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;
constexpr int kOutputShift = 16;
constexpr std::uint32_t kLargestOutput = 0x7FFFu;  // 15 bits: bits 16 to 30 of the state
constexpr long long kLargestUpper = 2147483647LL;
constexpr long long kLargestSpan = 2147483646LL;

int NextOutput() {
    std::uint32_t& state = detail::GeneratorState();
    state = state * kMultiplier + kIncrement;
    return static_cast<int>((state >> kOutputShift) & kLargestOutput);
}

}  // namespace

std::uint32_t TickCount() {
    return detail::Random().tickSource();
}

void SeedRandom() {
    detail::RandomState& random = detail::Random();
    const std::uint32_t seed = TickCount() + random.seedCounter;
    random.seedCounter += seed % 256 + 100;
    detail::GeneratorState() = seed;
}

void SeedRandom(std::uint32_t seed) {
    detail::GeneratorState() = seed;
}

int RandomInt(std::optional<int> lower, std::optional<int> upper) {
    long long lo = lower.value_or(0);
    long long hi = upper.value_or(kLargestUpper);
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
    // A span wider than the draw's is taken as it is: past lower + 32767 nothing comes out.
    const long long span = std::min(hi - lo, kLargestSpan);
    return static_cast<int>(lo + NextOutput() % (span + 1));
}

}  // namespace tk
