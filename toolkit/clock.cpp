// The millisecond tick count the random generator is seeded from: the standard library's steady
// clock, the same on every platform.
#include <chrono>

#include "toolkit/random_state.h"

namespace tk::detail {

std::uint32_t ClockTicks() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace tk::detail
