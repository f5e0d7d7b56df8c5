// A console reporter that keeps the runs it prints and, at the end, sets each game benchmark
// beside its floor twin: the time and every counter the two share, with their ratio.
#include "bench/floor_ratio.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {
namespace {

// Twins share the name in front of these suffixes: "paint/game" is set beside "paint/floor".
constexpr const char* kGame = "/game";
constexpr const char* kFloor = "/floor";

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the tail.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// 3.0 against 1.5 gives "2.00x". Two zeros give "equal"; a zero floor under any other figure, or a
// figure that is not finite, gives "-", so nothing is divided by zero.
std::string Ratio(double game, double floor) {
    if (floor == 0 || !std::isfinite(game) || !std::isfinite(floor)) {
        return game == 0 && floor == 0 ? "equal" : "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", game / floor);
    return text;
}

class FloorRatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only for a terminal: scripts/bench.sh's table may go to a file.
    FloorRatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

    // The base class still prints the table. Failed runs and aggregates such as means are not
    // kept, and a later run of the same name replaces the earlier one, so of several repetitions
    // the last is compared.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                runs_[run.run_name.function_name] = run;
            }
        }
    }

    // The library calls this after the last run, so a twin is found whichever of the two ran
    // first.
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        bool header = false;
        for (const auto& [name, game] : runs_) {
            if (!EndsWith(name, kGame)) {
                continue;
            }
            const std::string stem = name.substr(0, name.size() - std::string(kGame).size());
            const auto twin = runs_.find(stem + kFloor);
            // A filter on the command line may have left the floor out.
            if (twin == runs_.end()) {
                continue;
            }
            const Run& floor = twin->second;
            // The heading waits for the first pair, so a program without twins prints no empty
            // table.
            if (!header) {
                std::fprintf(out, "\n%-44s %14s %14s %10s\n", "game against floor", "game", "floor",
                             "ratio");
                header = true;
            }
            std::string label = stem;
            label.append(" time (")
                .append(benchmark::GetTimeUnitString(game.time_unit))
                .append(")");
            // Each time is in its own run's unit and the label names the game's, so twins need the
            // same unit.
            Row(out, label, game.GetAdjustedRealTime(), floor.GetAdjustedRealTime());
            for (const auto& [counter, value] : game.counters) {
                if (const auto other = floor.counters.find(counter);
                    other != floor.counters.end()) {
                    Row(out, "  " + counter, value.value, other->second.value);
                }
            }
        }
        std::fflush(out);
    }

  private:
    static void Row(std::FILE* out, const std::string& label, double game, double floor) {
        std::fprintf(out, "%-44s %14.3f %14.3f %10s\n", label.c_str(), game, floor,
                     Ratio(game, floor).c_str());
    }

    // Sorted by name, which also sets the order of the printed pairs.
    std::map<std::string, Run> runs_;
};

}  // namespace

// Initialize takes the library's own flags out of argv; anything left over ends the program with 1
// before a benchmark runs.
int RunWithFloorRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
