// The game against the floor program on a display, each side in child processes: process start to
// the first complete frame with the peak memory of the same runs, a key release to all 16 tiles
// repainted, and ten idle seconds after the fade-in. The X benchmarks need DISPLAY
// (scripts/bench.sh starts an Xvfb); the offscreen ones run anywhere.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "bench/floor_ratio.h"
#include "bench/probe_support.h"

namespace {

constexpr int kStartupRuns = 30;
constexpr int kKeyRounds = 400;
constexpr int kKeyProcesses = 8;  // the rounds are shared out over this many probe runs per side
constexpr int kProbeTimeoutMs = 60000;
// A start that fails (the X server may drop a connection) is tried again, up to this often, and
// counted: how often a side fails to start is a figure of its own.
constexpr int kAttempts = 5;
// Long enough for the first frame and the fade-in, which takes a little over half a second.
constexpr auto kSettle = std::chrono::seconds(3);
constexpr auto kIdle = std::chrono::seconds(10);

struct Side {
    const char* name;
    std::vector<std::string> probe;  // program and mode, without the mode's own arguments
    std::vector<std::string> plain;  // the program as a person starts it
};

const Side kGame{"game", {QUILLOMAR_GAME_PROBE}, {QUILLOMAR_GAME}};
const Side kFloor{"floor", {QUILLOMAR_FLOOR}, {QUILLOMAR_FLOOR}};

std::vector<std::string> PlatformEnv(const std::string& platform) {
    return {"QT_QPA_PLATFORM=" + platform};
}

bool Unavailable(benchmark::State& state, const std::string& platform) {
    if (platform == "xcb" && std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no DISPLAY: run scripts/bench.sh, which starts an Xvfb");
        return true;
    }
    return false;
}

// Runs the probe until it succeeds or kAttempts starts have failed; adds the failures to `failed`.
bench::ProbeResult RunWithRetries(const std::vector<std::string>& argv, const std::string& platform,
                                  int& failed) {
    bench::ProbeResult result;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        result = bench::RunProbe(argv, PlatformEnv(platform), kProbeTimeoutMs);
        if (result.ok) {
            break;
        }
        ++failed;
    }
    return result;
}

// What the probe runs of one side reported, every value of every run in order.
struct Samples {
    std::map<std::string, std::vector<double>> values;
    int failedStarts = 0;
    std::string error;  // set when a run would not succeed at all
};

// Runs the game's and the floor's probe in turn, `runs` times each, so that a change of load on
// the machine falls on both sides alike. Kept per measure and platform: the first of the two
// benchmarks collects, both report.
const Samples& Interleaved(const std::string& measure, const std::string& platform,
                           const std::vector<std::string>& mode, int runs, const Side& side) {
    static std::map<std::string, Samples> cache;
    const std::string key = measure + "/" + platform + "/";
    if (!cache.contains(key + side.name)) {
        for (int run = 0; run < runs; ++run) {
            for (const Side* each : {&kGame, &kFloor}) {
                Samples& samples = cache[key + each->name];
                if (!samples.error.empty()) {
                    continue;
                }
                std::vector<std::string> argv = each->probe;
                argv.insert(argv.end(), mode.begin(), mode.end());
                const bench::ProbeResult result =
                    RunWithRetries(argv, platform, samples.failedStarts);
                if (!result.ok) {
                    samples.error = result.error;
                    continue;
                }
                for (const auto& [name, values] : result.values) {
                    auto& all = samples.values[name];
                    all.insert(all.end(), values.begin(), values.end());
                }
            }
        }
    }
    return cache[key + side.name];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) {
        sum += v;
    }
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

// Hands the samples to Google Benchmark as the iterations' manual times, in seconds.
bool ReportTimes(benchmark::State& state, const Samples& samples, const std::string& name) {
    const auto found = samples.values.find(name);
    if (!samples.error.empty() || found == samples.values.end() ||
        found->second.size() != static_cast<std::size_t>(state.max_iterations)) {
        state.SkipWithError(samples.error.empty() ? "the probe reported too few values"
                                                  : samples.error.c_str());
        return false;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(found->second[next++] / 1e3);
    }
    return true;
}

// The phases of start-up each probe reports, shown as counters under the same names.
const char* const kPhases[] = {"pre_main_ms", "gui_ms", "window_ms", "paint_ms"};

void StartupToFirstFrame(benchmark::State& state, const Side& side, const std::string& platform) {
    if (Unavailable(state, platform)) {
        return;
    }
    const Samples& samples = Interleaved("startup", platform, {"first-frame"}, kStartupRuns, side);
    if (!ReportTimes(state, samples, "first_frame_ms")) {
        return;
    }
    state.counters["median_ms"] = Quantile(samples.values.at("first_frame_ms"), 0.5);
    for (const char* phase : kPhases) {
        state.counters[phase] = Quantile(samples.values.at(phase), 0.5);
    }
    state.counters["VmHWM_MiB"] = Mean(samples.values.at("vmhwm_kb")) / 1024;
    state.counters["failed_starts"] = samples.failedStarts;
}

void KeyToFrame(benchmark::State& state, const Side& side, const std::string& platform) {
    if (Unavailable(state, platform)) {
        return;
    }
    const Samples& samples =
        Interleaved("keys", platform, {"keys", std::to_string(kKeyRounds / kKeyProcesses)},
                    kKeyProcesses, side);
    if (!ReportTimes(state, samples, "round_ms")) {
        return;
    }
    const std::vector<double>& rounds = samples.values.at("round_ms");
    state.counters["median_us"] = Quantile(rounds, 0.5) * 1e3;
    state.counters["p90_us"] = Quantile(rounds, 0.9) * 1e3;
    state.counters["max_us"] = Quantile(rounds, 1.0) * 1e3;
    // From process start until the window is fully opaque; the rounds start then.
    if (const auto opaque = samples.values.find("opaque_ms"); opaque != samples.values.end()) {
        state.counters["opaque_ms"] = Quantile(opaque->second, 0.5);
    }
}

struct Usage {
    double cpuMs = 0;         // user + system time of every thread, the finished ones too
    long mainSwitches = 0;    // voluntary context switches of the main (GUI) thread
    long threadSwitches = 0;  // voluntary context switches of all live threads
    long forcedSwitches = 0;  // involuntary ones of all live threads
    int threads = 0;
};

Usage ReadUsage(pid_t pid) {
    Usage usage;
    const std::string dir = "/proc/" + std::to_string(pid);
    // utime and stime are fields 14 and 15.
    long ticks = 0;
    for (int field : {14, 15}) {
        ticks += std::strtol(bench::ProcStatField(dir + "/stat", field).c_str(), nullptr, 10);
    }
    usage.cpuMs = 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    usage.mainSwitches =
        std::max(0L, bench::ProcStatusField(dir + "/status", "voluntary_ctxt_switches"));
    usage.threads =
        static_cast<int>(std::max(0L, bench::ProcStatusField(dir + "/status", "Threads")));
    if (DIR* tasks = opendir((dir + "/task").c_str())) {
        while (const dirent* task = readdir(tasks)) {
            if (task->d_name[0] == '.') {
                continue;
            }
            const std::string status = dir + "/task/" + task->d_name + "/status";
            usage.threadSwitches +=
                std::max(0L, bench::ProcStatusField(status, "voluntary_ctxt_switches"));
            usage.forcedSwitches +=
                std::max(0L, bench::ProcStatusField(status, "nonvoluntary_ctxt_switches"));
        }
        closedir(tasks);
    }
    return usage;
}

void Idle(benchmark::State& state, const Side& side) {
    if (Unavailable(state, "xcb")) {
        return;
    }
    for (auto _ : state) {
        pid_t child = -1;
        int failed = 0;
        while (child < 0 && failed < kAttempts) {
            child = bench::StartQuiet(side.plain, PlatformEnv("xcb"));
            std::this_thread::sleep_for(kSettle);
            if (!bench::StillRunning(child)) {
                child = -1;
                ++failed;
            }
        }
        if (child < 0) {
            state.SkipWithError("the program would not start and stay up");
            return;
        }
        const Usage before = ReadUsage(child);
        std::this_thread::sleep_for(kIdle);
        const Usage after = ReadUsage(child);
        const bool lasted = bench::StillRunning(child);
        bench::Stop(child);
        if (!lasted) {
            state.SkipWithError("the program ended before the idle time was over");
            return;
        }
        state.counters["failed_starts"] = failed;
        state.SetIterationTime(std::chrono::duration<double>(kIdle).count());
        state.counters["cpu_ms"] = after.cpuMs - before.cpuMs;
        state.counters["main_thread_wakeups"] =
            static_cast<double>(after.mainSwitches - before.mainSwitches);
        state.counters["all_thread_wakeups"] =
            static_cast<double>(after.threadSwitches - before.threadSwitches);
        state.counters["preempted"] =
            static_cast<double>(after.forcedSwitches - before.forcedSwitches);
        state.counters["threads"] = after.threads;
    }
}

void RegisterAll() {
    for (const std::string platform : {"xcb", "offscreen"}) {
        for (const Side* side : {&kGame, &kFloor}) {
            benchmark::RegisterBenchmark(
                ("StartupToFirstFrame/" + platform + "/" + side->name).c_str(), StartupToFirstFrame,
                *side, platform)
                ->Iterations(kStartupRuns)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const std::string platform : {"xcb", "offscreen"}) {
        for (const Side* side : {&kGame, &kFloor}) {
            benchmark::RegisterBenchmark(("KeyToFrame/" + platform + "/" + side->name).c_str(),
                                         KeyToFrame, *side, platform)
                ->Iterations(kKeyRounds)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const Side* side : {&kGame, &kFloor}) {
        benchmark::RegisterBenchmark((std::string("Idle10s/xcb/") + side->name).c_str(), Idle,
                                     *side)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return bench::RunWithFloorRatios(argc, argv);
}
