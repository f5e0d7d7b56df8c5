// The test hooks of the random generator, the same for every backend.
#include "toolkit/random_state.h"
#include "toolkit/testing.h"

namespace tk::testing {

void SetTickSource(std::uint32_t (*source)()) {
    detail::Random().tickSource = source != nullptr ? source : detail::PlatformTicks;
}

void SetSeedCounter(std::uint32_t value) {
    detail::Random().seedCounter = value;
}

std::uint32_t SeedCounter() {
    return detail::Random().seedCounter;
}

std::uint32_t GeneratorState() {
    return detail::GeneratorState();
}

}  // namespace tk::testing
