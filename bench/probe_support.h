// What the probe programs share: the moment the parent started them, the clock to measure against
// it, the process's peak resident memory and the key=value lines the parent reads back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// The parent puts its CLOCK_MONOTONIC reading, in nanoseconds, taken just before it started the
// child, in this variable.
inline constexpr const char* kStartEnv = "QUILLOMAR_BENCH_T0_NS";

std::int64_t MonotonicNs();

// When the process was started: the parent's timestamp if it passed one, else the kernel's start
// time of the process (only 10 ms fine), both on the CLOCK_MONOTONIC scale.
std::int64_t ProcessStartNs();

// VmHWM of this process in KiB; -1 if /proc cannot tell.
long PeakResidentKb();

// The one reader of /proc. Field `field` (numbered as in proc(5), from 3 on: the command name in
// field 2 may hold spaces and parentheses) of a stat file; empty when it has none.
std::string ProcStatField(const std::string& statPath, int field);
// The number after "name:" in a status file; -1 when it has no such line.
long ProcStatusField(const std::string& statusPath, std::string_view name);

// One line "name=value" on stdout, as the parent parses it.
void Report(std::string_view name, double value);

// The moments of a start, on the MonotonicNs scale: the process started, main was entered, the GUI
// library was up, the window was built and shown, every tile had painted once.
struct StartTimes {
    std::int64_t started = 0;
    std::int64_t entered = 0;
    std::int64_t guiReady = 0;
    std::int64_t shown = 0;
    std::int64_t painted = 0;
};
// Reports first_frame_ms, the four phases between the moments and vmhwm_kb.
void ReportStart(const StartTimes& times);

inline constexpr int kTiles = 16;
using Paints = std::array<int, kTiles>;

// Calls `spin` (one pass of the event loop) until every count that `counts` returns has risen above
// its count in `before`; false once ten seconds have gone by without that.
template <class Counts, class Spin>
bool WaitForPaints(const Paints& before, Counts counts, Spin spin) {
    const std::int64_t deadline = MonotonicNs() + 10'000'000'000;
    for (;;) {
        const Paints now = counts();
        bool all = true;
        for (int i = 0; i < kTiles; ++i) {
            all = all && now[i] > before[i];
        }
        if (all) {
            return true;
        }
        if (MonotonicNs() > deadline) {
            return false;
        }
        spin();
    }
}

}  // namespace bench
