// The random generator's state and where it takes its ticks from. Internal to the toolkit: the
// backend supplies the platform's tick count, and test programs set the source and the counter
// through their own library so that every tile they spawn is chosen by them.
#pragma once

#include <cstdint>

namespace tk::detail {

// The platform's millisecond tick count, wrapping at 2^32 (each backend defines it).
std::uint32_t PlatformTicks();

struct RandomState {
    std::uint32_t (*tickSource)() = PlatformTicks;
    // Grows on every seeding from the clock, so that two seeds in the same millisecond differ.
    std::uint32_t seedCounter = 0;
};
RandomState& Random();

// The generator of the calling thread; only the GUI thread draws in the game.
std::uint32_t& GeneratorState();

}  // namespace tk::detail
