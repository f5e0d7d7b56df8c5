// The random generator's state and where it takes its ticks from. Internal to the toolkit: the
// ticks come from the steady clock, and test programs set the source and the counter
// through their own library so that every tile they spawn is chosen by them.
#pragma once

#include <cstdint>

namespace tk::detail {

// The steady clock in milliseconds, wrapping at 2^32 (clock.cpp).
std::uint32_t ClockTicks();

struct RandomState {
    std::uint32_t (*tickSource)() = ClockTicks;
    // Grows on every seeding from the clock, so that two seeds in the same millisecond differ.
    std::uint32_t seedCounter = 0;
};
RandomState& Random();

// The generator of the calling thread; only the GUI thread draws in the game.
std::uint32_t& GeneratorState();

}  // namespace tk::detail
