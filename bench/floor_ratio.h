// The benchmark programs' main: Google Benchmark's console table, then every figure of a
// benchmark named ".../game" divided by the same figure of its ".../floor" twin.
#pragma once

namespace bench {

int RunWithFloorRatios(int argc, char** argv);

}  // namespace bench
