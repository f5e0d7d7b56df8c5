// The Windows figures, measured in one run (under Wine on Debian): the game's probe against the
// Win32 floor program, each in child processes. Start-up is process creation to the first complete
// frame; a key is its release to all 16 tiles repainted. The run is a series of rounds, each
// measuring both sides back to back (which goes first alternates), and each round gives one ratio
// per figure: a slow spell of the machine falls on both sides of a ratio alike. A start varies far
// more than a key, so a round starts each side several times, taking turns, and sets the medians
// against each other. An unmeasured round comes first: a fresh Windows session is still starting
// its own services. Prints the medians of both sides, the median of the rounds' ratios and their
// spread. Other programs' load only ever adds time, in spells shorter than a round, so the fastest
// figures are printed too: the fastest start of each side over all rounds, and each round's
// fastest key, as ratios like the medians. The game's fade starts a new thread for every step,
// which costs a start far more under Wine than on Windows; the floor's fade steps on a timer. So
// the floor is also started with its fade on threads of the game's kind, as a third side of the
// starts: the game against it is what the game costs beyond those threads. A plain timing program:
// Google Benchmark has no Windows build here. Speaks Win32 directly to start the children, as no
// part of the game.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/probe_support.h"

namespace {

constexpr int kRounds = 15;
constexpr int kStartsPerRound = 3;
constexpr int kKeysPerRound = 40;

using Figures = std::multimap<std::string, double>;

// Runs the program with its arguments and the start moment in the environment, and returns the
// name=value lines it printed. Empty when it failed.
Figures RunProbe(const std::wstring& program, const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (CreatePipe(&readEnd, &writeEnd, &inherit, 0) == FALSE) {
        return {};
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring command = L"\"" + program + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    const std::wstring start = std::to_wstring(bench::MonotonicNs());
    SetEnvironmentVariableW(L"QUILLOMAR_BENCH_T0_NS", start.c_str());
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(writeEnd);
    std::string output;
    if (started != FALSE) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) != FALSE && got > 0) {
            output.append(buffer, got);
        }
        DWORD exitCode = 0;
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
            std::fprintf(stderr, "win32_bench: %ls %ls did not end within 60 s\n", program.c_str(),
                         arguments.c_str());
        } else if (GetExitCodeProcess(process.hProcess, &exitCode) != FALSE && exitCode != 0) {
            std::fprintf(stderr, "win32_bench: %ls %ls ended with exit code 0x%lx\n",
                         program.c_str(), arguments.c_str(), static_cast<unsigned long>(exitCode));
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        std::fprintf(stderr, "win32_bench: %ls could not be started (error %lu)\n", program.c_str(),
                     static_cast<unsigned long>(GetLastError()));
    }
    CloseHandle(readEnd);
    Figures figures;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            figures.emplace(line.substr(0, equals), std::atof(line.c_str() + equals + 1));
        }
    }
    return figures;
}

std::vector<double> All(const Figures& figures, const std::string& name) {
    std::vector<double> values;
    const auto [from, to] = figures.equal_range(name);
    for (auto it = from; it != to; ++it) {
        values.push_back(it->second);
    }
    return values;
}

std::wstring Beside(const std::wstring& name) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// The figures of both sides over all rounds, and the ratio of each round.
struct Figure {
    std::vector<double> game;
    std::vector<double> floor;
    std::vector<double> ratios;

    void Add(double gameFigure, double floorFigure) {
        game.push_back(gameFigure);
        floor.push_back(floorFigure);
        ratios.push_back(gameFigure / floorFigure);
    }
};

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(
        std::lround(q * static_cast<double>(values.size() - 1)))];
}

double Median(const std::vector<double>& values) {
    return Quantile(values, 0.5);
}

void Row(const char* what, const Figure& figure) {
    std::printf(
        "%-34s game %8.2f ms  floor %8.2f ms  ratio %.2f (quartiles %.2f-%.2f, range "
        "%.2f-%.2f)\n",
        what, Median(figure.game), Median(figure.floor), Median(figure.ratios),
        Quantile(figure.ratios, 0.25), Quantile(figure.ratios, 0.75), Quantile(figure.ratios, 0),
        Quantile(figure.ratios, 1));
}

// The parts of a start, in the order they happen, as the probes report them.
constexpr const char* kStartParts[] = {"pre_main_ms", "gui_ms", "window_ms", "paint_ms"};
constexpr std::size_t kParts = std::size(kStartParts);
using PartTimes = std::vector<double>[kParts];

// A program measured, with the arguments it starts with, and all its starts and their parts.
struct Side {
    std::wstring program;
    std::wstring startArguments;
    std::vector<double> starts;
    PartTimes parts;

    void Forget() {
        starts.clear();
        for (std::vector<double>& part : parts) {
            part.clear();
        }
    }
};

// One start of a side, or 0 when its probe did not report it. It and its parts are added to the
// side's.
double Start(Side& side) {
    const Figures figures = RunProbe(side.program, side.startArguments);
    const std::vector<double> first = All(figures, "first_frame_ms");
    for (std::size_t i = 0; i < kParts; ++i) {
        const std::vector<double> part = All(figures, kStartParts[i]);
        side.parts[i].insert(side.parts[i].end(), part.begin(), part.end());
    }
    const double start = first.empty() ? 0 : first.front();
    side.starts.push_back(start);
    return start;
}

// One side's keys for one round: the median and the fastest, false when its probe did not report.
bool Keys(const std::wstring& program, double& key, double& fastestKey) {
    const std::vector<double> keys =
        All(RunProbe(program, L"keys " + std::to_wstring(kKeysPerRound)), "round_ms");
    if (keys.empty()) {
        return false;
    }
    key = Median(keys);
    fastestKey = Quantile(keys, 0);
    return true;
}

}  // namespace

int main() {
    const std::wstring floorProgram = Beside(L"floor_window.exe");
    // The game's fade must start a new thread for each of its steps, where the floor's steps on a
    // timer. The third side is the floor with the game's kind of fade: against it, the start shows
    // what the game costs beyond those threads. Keys come after the fade, so only starts have it.
    Side sides[] = {{Beside(L"game_probe.exe"), L"first-frame", {}, {}},
                    {floorProgram, L"first-frame", {}, {}},
                    {floorProgram, L"first-frame --fade-threads", {}, {}}};
    constexpr int kSides = static_cast<int>(std::size(sides));
    Side& game = sides[0];
    Side& floor = sides[1];
    Figure startup;
    Figure threadedStartup;
    Figure key;
    Figure fastestKey;
    for (int round = -1; round < kRounds; ++round) {
        // Whichever side goes later finds the system's caches warmer; each goes first in turn.
        const int firstSide = (round + kSides) % kSides;
        std::vector<double> starts[kSides];
        for (int run = 0; run < kStartsPerRound; ++run) {
            for (int i = 0; i < kSides; ++i) {
                const int s = (firstSide + i) % kSides;
                starts[s].push_back(Start(sides[s]));
            }
        }
        const bool gameFirst = round % 2 == 0;
        Side& firstKeys = gameFirst ? game : floor;
        Side& secondKeys = gameFirst ? floor : game;
        double keys[2] = {};
        double fastest[2] = {};
        const bool keyed = Keys(firstKeys.program, keys[0], fastest[0]) &&
                           Keys(secondKeys.program, keys[1], fastest[1]);
        const bool started = std::none_of(std::begin(starts), std::end(starts), [](const auto& v) {
            return std::find(v.begin(), v.end(), 0.0) != v.end();
        });
        if (!keyed || !started) {
            std::fprintf(stderr, "win32_bench: a probe did not report its figures\n");
            return 1;
        }
        if (round < 0) {
            // The warm-up: none of its figures count.
            for (Side& side : sides) {
                side.Forget();
            }
            continue;
        }
        const int g = gameFirst ? 0 : 1;
        startup.Add(Median(starts[0]), Median(starts[1]));
        threadedStartup.Add(Median(starts[0]), Median(starts[2]));
        key.Add(keys[g], keys[1 - g]);
        fastestKey.Add(fastest[g], fastest[1 - g]);
    }
    std::printf("medians of %d rounds, each %d starts and %d keys per side\n", kRounds,
                kStartsPerRound, kKeysPerRound);
    Row("start to first complete frame", startup);
    Row("the same, floor fading on threads", threadedStartup);
    Row("key release to 16 tiles repainted", key);
    const double gameStart = Quantile(game.starts, 0);
    const double floorStart = Quantile(floor.starts, 0);
    std::printf("fastest start of all rounds        game %8.2f ms  floor %8.2f ms  ratio %.2f\n",
                gameStart, floorStart, gameStart / floorStart);
    Row("fastest key of each round", fastestKey);
    std::printf("parts of a start, medians of all     game      floor  floor fading on threads\n");
    for (std::size_t i = 0; i < kParts; ++i) {
        std::printf("  %-32s %8.2f ms %8.2f ms %8.2f ms\n", kStartParts[i], Median(game.parts[i]),
                    Median(floor.parts[i]), Median(sides[2].parts[i]));
    }
    return 0;
}
