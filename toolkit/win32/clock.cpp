// The millisecond tick count the random generator is seeded from: the system's own.
#include "toolkit/random_state.h"
#include "toolkit/win32/backend.h"

namespace tk::detail {

std::uint32_t PlatformTicks() {
    return static_cast<std::uint32_t>(GetTickCount());
}

}  // namespace tk::detail
