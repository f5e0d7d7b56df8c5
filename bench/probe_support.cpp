// The probes' clock, start time, peak memory and report lines, read from the kernel.
#include "bench/probe_support.h"

#ifdef __linux__
#include <unistd.h>
#include <ctime>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

#ifdef __linux__
std::int64_t ClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Field 22 of /proc/self/stat counts clock ticks since boot.
std::int64_t KernelStartNs() {
    const std::string field = ProcStatField("/proc/self/stat", 22);
    if (field.empty()) {
        return MonotonicNs();
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const auto sinceBoot =
        static_cast<std::int64_t>(std::stoll(field) * (1'000'000'000 / ticksPerSecond));
    // The start time is on the boot-time scale; shift it by how far that runs ahead of the
    // monotonic one (the time spent suspended).
    return sinceBoot - (ClockNs(CLOCK_BOOTTIME) - MonotonicNs());
}
#else
// Without /proc the parent's timestamp is the only start there is.
std::int64_t KernelStartNs() {
    return MonotonicNs();
}
#endif

}  // namespace

// The steady clock is CLOCK_MONOTONIC on Linux and the performance counter on Windows, which
// every process of the machine shares, so a parent's reading means the same to its child.
std::int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t ProcessStartNs() {
    if (const char* given = std::getenv(kStartEnv); given != nullptr && *given != '\0') {
        return std::strtoll(given, nullptr, 10);
    }
    return KernelStartNs();
}

long PeakResidentKb() {
    return ProcStatusField("/proc/self/status", "VmHWM");
}

std::string ProcStatField(const std::string& statPath, int field) {
    std::ifstream file(statPath);
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The fields after the command name are counted from its closing parenthesis.
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 > stat.size()) {
        return {};
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string value;
    for (int index = 3; index <= field; ++index) {
        if (!(fields >> value)) {
            return {};
        }
    }
    return value;
}

long ProcStatusField(const std::string& statusPath, std::string_view name) {
    std::ifstream status(statusPath);
    std::string line;
    while (std::getline(status, line)) {
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == ':') {
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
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
