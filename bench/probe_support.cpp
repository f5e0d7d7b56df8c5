// The probes' clock, start time, peak memory and report lines, read from the kernel.
#include "bench/probe_support.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

std::int64_t ClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Field 22 of /proc/self/stat counts clock ticks since boot. The command name in field 2 may hold
// spaces and parentheses, so the fields are counted from the last ')'.
std::int64_t KernelStartNs() {
    std::ifstream file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return MonotonicNs();
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const auto sinceBoot =
        static_cast<std::int64_t>(std::stoll(field) * (1'000'000'000 / ticksPerSecond));
    // The start time is on the boot-time scale; shift it by how far that runs ahead of the
    // monotonic one (the time spent suspended).
    return sinceBoot - (ClockNs(CLOCK_BOOTTIME) - MonotonicNs());
}

}  // namespace

std::int64_t MonotonicNs() {
    return ClockNs(CLOCK_MONOTONIC);
}

std::int64_t ProcessStartNs() {
    if (const char* given = std::getenv(kStartEnv); given != nullptr && *given != '\0') {
        return std::strtoll(given, nullptr, 10);
    }
    return KernelStartNs();
}

long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

void Report(std::string_view name, double value) {
    std::printf("%.*s=%.6f\n", static_cast<int>(name.size()), name.data(), value);
}

void ReportStart(const StartTimes& times) {
    const auto ms = [](std::int64_t from, std::int64_t to) {
        return static_cast<double>(to - from) / 1e6;
    };
    Report("first_frame_ms", ms(times.started, times.painted));
    Report("pre_main_ms", ms(times.started, times.entered));
    Report("gui_ms", ms(times.entered, times.guiReady));
    Report("window_ms", ms(times.guiReady, times.shown));
    Report("paint_ms", ms(times.shown, times.painted));
    Report("vmhwm_kb", static_cast<double>(PeakResidentKb()));
}

}  // namespace bench
