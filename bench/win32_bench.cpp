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
// fastest key, as ratios like the medians. A plain timing program: Google Benchmark has no Windows
// build here. Speaks Win32 directly to start the children, as no part of the game.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <algorithm>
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
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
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
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            output.append(buffer, got);
        }
        WaitForSingleObject(process.hProcess, 60000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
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
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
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

// One side's start-up, or 0 when its probe did not report it. Its parts are added to those given.
double Start(const std::wstring& program, PartTimes& parts) {
    const Figures figures = RunProbe(program, L"first-frame");
    const std::vector<double> first = All(figures, "first_frame_ms");
    for (std::size_t i = 0; i < kParts; ++i) {
        const std::vector<double> part = All(figures, kStartParts[i]);
        parts[i].insert(parts[i].end(), part.begin(), part.end());
    }
    return first.empty() ? 0 : first.front();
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
    const std::wstring game = Beside(L"game_probe.exe");
    const std::wstring floor = Beside(L"floor_window.exe");
    Figure startup;
    Figure key;
    Figure fastestKey;
    std::vector<double> gameStarts;
    std::vector<double> floorStarts;
    PartTimes gameParts;
    PartTimes floorParts;
    PartTimes warmUpParts;
    for (int round = -1; round < kRounds; ++round) {
        // Whichever side goes second finds the system's caches warmer; each goes first in turn.
        const bool gameFirst = round % 2 == 0;
        const std::wstring& first = gameFirst ? game : floor;
        const std::wstring& second = gameFirst ? floor : game;
        std::vector<double> starts[2];
        PartTimes& firstParts = round < 0 ? warmUpParts : gameFirst ? gameParts : floorParts;
        PartTimes& secondParts = round < 0 ? warmUpParts : gameFirst ? floorParts : gameParts;
        for (int run = 0; run < kStartsPerRound; ++run) {
            starts[0].push_back(Start(first, firstParts));
            starts[1].push_back(Start(second, secondParts));
        }
        double keys[2] = {};
        double fastest[2] = {};
        const bool keyed = Keys(first, keys[0], fastest[0]) && Keys(second, keys[1], fastest[1]);
        const auto reported = [](const std::vector<double>& values) {
            return std::find(values.begin(), values.end(), 0.0) == values.end();
        };
        if (!keyed || !reported(starts[0]) || !reported(starts[1])) {
            std::fprintf(stderr, "win32_bench: a probe did not report its figures\n");
            return 1;
        }
        if (round < 0) {
            continue;  // the warm-up
        }
        const int g = gameFirst ? 0 : 1;
        startup.Add(Median(starts[g]), Median(starts[1 - g]));
        key.Add(keys[g], keys[1 - g]);
        fastestKey.Add(fastest[g], fastest[1 - g]);
        gameStarts.insert(gameStarts.end(), starts[g].begin(), starts[g].end());
        floorStarts.insert(floorStarts.end(), starts[1 - g].begin(), starts[1 - g].end());
    }
    std::printf("medians of %d rounds, each %d starts and %d keys per side\n", kRounds,
                kStartsPerRound, kKeysPerRound);
    Row("start to first complete frame", startup);
    Row("key release to 16 tiles repainted", key);
    const double gameStart = Quantile(gameStarts, 0);
    const double floorStart = Quantile(floorStarts, 0);
    std::printf("fastest start of all rounds        game %8.2f ms  floor %8.2f ms  ratio %.2f\n",
                gameStart, floorStart, gameStart / floorStart);
    Row("fastest key of each round", fastestKey);
    std::printf("parts of a start, medians of all     game      floor\n");
    for (std::size_t i = 0; i < kParts; ++i) {
        std::printf("  %-32s %8.2f ms %8.2f ms\n", kStartParts[i], Median(gameParts[i]),
                    Median(floorParts[i]));
    }
    return 0;
}
