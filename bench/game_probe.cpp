// The game started as its own process does it, with a stopwatch: "first-frame" reports how long the
// process took until every tile had painted once, "keys N" then releases N arrow keys through the
// real key handler and reports how long each took until all 16 tiles had repainted.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "bench/probe_support.h"
#include "toolkit/testing.h"

namespace {

using bench::kTiles;
using bench::Paints;

Paints PaintsOfTiles() {
    Paints paints{};
    for (int column = 1; column <= engine::kBoardSize; ++column) {
        for (int row = 1; row <= engine::kBoardSize; ++row) {
            paints[(column - 1) * engine::kBoardSize + row - 1] =
                tk::testing::PaintCount(app::tileGrid(column, row));
        }
    }
    return paints;
}

bool WaitForPaints(const Paints& before) {
    return bench::WaitForPaints(before, PaintsOfTiles, [] { tk::testing::ProcessEvents(); });
}

[[noreturn]] void GiveUp(const char* why) {
    std::fprintf(stderr, "game_probe: %s\n", why);
    tk::ExitProgram(2);
}

int EmptyCells() {
    int empty = 0;
    for (int column = 1; column <= engine::kBoardSize; ++column) {
        for (int row = 1; row <= engine::kBoardSize; ++row) {
            empty += app::theBoard->cells(column, row) == 0 ? 1 : 0;
        }
    }
    return empty;
}

void KeyRounds(int rounds, std::int64_t started) {
    // The fade-in repaints nothing, but its threads would share the two cores with the rounds.
    // Until it ends the first frame is all but transparent, so this is when a person sees the
    // board (to within the 5 ms of a pass).
    const std::int64_t deadline = bench::MonotonicNs() + 10'000'000'000;
    while (tk::testing::WindowAlpha(app::mainWindow) < 255) {
        if (bench::MonotonicNs() > deadline) {
            GiveUp("the fade-in never finished");
        }
        tk::testing::ProcessEvents(5);
    }
    bench::Report("opaque_ms", static_cast<double>(bench::MonotonicNs() - started) / 1e6);
    // Never asked; should a game still end, the question is answered and play goes on. The hook
    // that answers it comes only now: while the game started, it would have been timed too.
    tk::testing::StartToolkit();
    tk::testing::AnswerMessageBoxes(tk::kAnswerYes);
    constexpr std::array kKeys{tk::vk::kLeft, tk::vk::kUp, tk::vk::kRight, tk::vk::kDown};
    for (int round = 0; round < rounds; ++round) {
        // With two empty cells before a move at least one is left after it, so no round ends a
        // game and shows a question; the new game is set up outside the timed part.
        if (EmptyCells() < 2) {
            const Paints before = PaintsOfTiles();
            app::theBoard->NewGame();
            if (!WaitForPaints(before)) {
                GiveUp("a new game never painted");
            }
        }
        const int key = kKeys[round % kKeys.size()];
        tk::testing::SendKey(app::mainWindow, key, 0, false);
        const Paints before = PaintsOfTiles();
        const std::int64_t start = bench::MonotonicNs();
        tk::testing::SendKey(app::mainWindow, key, 0, true);
        if (!WaitForPaints(before)) {
            GiveUp("a key never repainted the tiles");
        }
        bench::Report("round_ms", static_cast<double>(bench::MonotonicNs() - start) / 1e6);
        bench::Report("tiles", kTiles - EmptyCells());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: game_probe first-frame | keys N\n", stderr);
        return 2;
    }
    bench::StartTimes times;
    times.started = bench::ProcessStartNs();
    times.entered = bench::MonotonicNs();
    // The toolkit first, to time it apart; OpenGame then finds it started and goes on as the game
    // does before its message loop. Only the paints are watched while the game starts.
    tk::SetProgramNames(app::kProgramNames);
    tk::testing::StartToolkitForTiming();
    times.guiReady = bench::MonotonicNs();
    app::OpenGame();
    times.shown = bench::MonotonicNs();
    if (!WaitForPaints(Paints{})) {
        GiveUp("the tiles never painted");
    }
    times.painted = bench::MonotonicNs();
    bench::ReportStart(times);

    if (std::strcmp(argv[1], "keys") == 0 && argc > 2) {
        KeyRounds(std::atoi(argv[2]), times.started);
    }
    tk::ExitProgram(0);
}
