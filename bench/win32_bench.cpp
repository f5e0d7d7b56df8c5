// The Windows figures, measured in one run (under Wine on Debian): the game's probe against the
// Win32 floor program, each in child processes, alternately. Start-up is process creation to the
// first complete frame; a key is its release to all 16 tiles repainted. Prints the medians of both
// sides and the game's figure divided by the floor's. A plain timing program: Google Benchmark has
// no Windows build here. Speaks Win32 directly to start the children, as no part of the game.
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

constexpr int kStartupRuns = 15;
constexpr int kKeyRounds = 200;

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

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

void Row(const char* what, double game, double floor) {
    std::printf("%-34s game %9.2f ms   floor %9.2f ms   ratio %.2f\n", what, game, floor,
                floor > 0 ? game / floor : 0.0);
}

}  // namespace

int main() {
    const std::wstring game = Beside(L"game_probe.exe");
    const std::wstring floor = Beside(L"floor_window.exe");
    std::vector<double> gameStarts;
    std::vector<double> floorStarts;
    // Alternately, so that a slow spell of the machine falls on both sides alike.
    for (int run = 0; run < kStartupRuns; ++run) {
        for (const auto* side : {&game, &floor}) {
            const std::vector<double> first =
                All(RunProbe(*side, L"first-frame"), "first_frame_ms");
            if (first.empty()) {
                std::fprintf(stderr, "win32_bench: a probe did not report its first frame\n");
                return 1;
            }
            (side == &game ? gameStarts : floorStarts).push_back(first.front());
        }
    }
    const std::wstring keys = L"keys " + std::to_wstring(kKeyRounds);
    const std::vector<double> gameRounds = All(RunProbe(game, keys), "round_ms");
    const std::vector<double> floorRounds = All(RunProbe(floor, keys), "round_ms");
    if (gameRounds.empty() || floorRounds.empty()) {
        std::fprintf(stderr, "win32_bench: a probe did not report its key rounds\n");
        return 1;
    }
    std::printf("medians of %d starts and %zu / %zu key rounds\n", kStartupRuns, gameRounds.size(),
                floorRounds.size());
    Row("start to first complete frame", Median(gameStarts), Median(floorStarts));
    Row("key release to 16 tiles repainted", Median(gameRounds), Median(floorRounds));
    return 0;
}
