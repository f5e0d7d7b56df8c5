// The board engine alone: moves per second and heap allocations per move, once with a Render that
// draws nothing and once with the real Render writing into real tile labels (Qt's offscreen
// platform, the labels' paints not included: KeyToFrame in display_bench has those).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/startup.h"
#include "bench/allocation_count.h"
#include "bench/floor_ratio.h"
#include "engine/game_board.h"

namespace {

// The engine without the screen: every operation is the real one except the drawing.
class QuietBoard : public engine::GameBoard {
  public:
    void Render() override {}
};

using Move = void (engine::GameBoard::*)();
constexpr Move kMoves[] = {&engine::GameBoard::MoveLeft, &engine::GameBoard::MoveUp,
                           &engine::GameBoard::MoveRight, &engine::GameBoard::MoveDown};

// A new game without NewGame's fresh array, so the reset allocates nothing and the count stays the
// moves' own.
void ClearBoard(engine::GameBoard& board) {
    for (int column = 1; column <= engine::kBoardSize; ++column) {
        for (int row = 1; row <= engine::kBoardSize; ++row) {
            board.cells(column, row) = 0;
        }
    }
    board.SpawnTile();
    board.SpawnTile();
}

// What one key does to the board: a move in a random direction, then the outcome test. A game
// that ends starts again.
void Play(benchmark::State& state, engine::GameBoard& board) {
    std::uint32_t pick = 0x9E3779B9u;  // xorshift32: the same directions on every run
    std::int64_t games = 0;
    const std::uint64_t before = bench::AllocationsOnThisThread();
    for (auto _ : state) {
        pick ^= pick << 13;
        pick ^= pick >> 17;
        pick ^= pick << 5;
        (board.*kMoves[pick & 3u])();
        if (board.CheckOutcome() != engine::kPlayOn) {
            ClearBoard(board);
            ++games;
        }
    }
    const auto allocations = static_cast<double>(bench::AllocationsOnThisThread() - before);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_move"] = allocations / static_cast<double>(state.iterations());
    state.counters["games_ended"] = static_cast<double>(games);
}

void MoveQuietRender(benchmark::State& state) {
    QuietBoard board;
    ClearBoard(board);
    Play(state, board);
    board.Destroy();
}

void MoveRealRender(benchmark::State& state) {
    static const bool started = [] {
        app::OpenGame();
        return true;
    }();
    (void)started;
    Play(state, *app::theBoard);
}

BENCHMARK(MoveQuietRender);
BENCHMARK(MoveRealRender);

// A hook that counted nothing would report the goal of zero allocations as met.
bool HookCounts() {
    const std::uint64_t before = bench::AllocationsOnThisThread();
    auto probe = std::make_unique<int>(1);
    benchmark::DoNotOptimize(probe.get());
    return bench::AllocationsOnThisThread() > before;
}

}  // namespace

int main(int argc, char** argv) {
    if (!HookCounts()) {
        std::fputs("engine_bench: the allocation hook counts nothing\n", stderr);
        return 1;
    }
    // The real labels need no display: this measures the engine, not the X server.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return bench::RunWithFloorRatios(argc, argv);
}
