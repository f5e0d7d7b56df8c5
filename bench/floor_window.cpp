// The floor that the game's figures are divided by: the least Qt 6 Widgets program that shows what
// the game shows, a frameless 592 x 592 window on the board colour with 16 painted 128 x 128 tiles,
// fading in as the game's does. Plainly run it just shows the window. "first-frame" reports how
// long the process took to paint every tile once; "keys N" then waits for the fade-in to end, as
// the game's probe does, and repaints all 16 tiles N times, as one move of the game would.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "bench/floor_form.h"
#include "bench/probe_support.h"

namespace {

using bench::kTiles;
using bench::Paints;

// The game's fade-in: nearly transparent when shown, then 5 more every 10 ms until opaque.
constexpr int kStartAlpha = 2;
constexpr int kAlphaStep = 5;
constexpr int kFadeMs = 10;

// A tile paints its colour over its whole area, then its text centred in the window's font.
class Tile : public QWidget {
  public:
    explicit Tile(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    QString text;
    QColor fill{204, 192, 178};
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), fill);
        if (!text.isEmpty()) {
            painter.setPen(QColor(0, 136, 255));
            painter.drawText(rect(), Qt::AlignCenter, text);
        }
    }
};

Paints PaintsOf(const std::array<Tile*, kTiles>& tiles) {
    Paints paints{};
    for (int i = 0; i < kTiles; ++i) {
        paints[i] = tiles[i]->paints;
    }
    return paints;
}

bool WaitForPaints(const std::array<Tile*, kTiles>& tiles, const Paints& before) {
    return bench::WaitForPaints(
        before, [&tiles] { return PaintsOf(tiles); },
        [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

}  // namespace

int main(int argc, char** argv) {
    bench::StartTimes times;
    times.started = bench::ProcessStartNs();
    times.entered = bench::MonotonicNs();
    QApplication app(argc, argv);
    times.guiReady = bench::MonotonicNs();

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(bench::kWindowSize, bench::kWindowSize);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(194, 184, 169));
    window.setPalette(palette);
    // The same face as the game's tiles, so both pay for the same font.
    QFont font = window.font();
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(52);
    font.setBold(true);
    window.setFont(font);
    std::array<Tile*, kTiles> tiles{};
    for (int i = 0; i < kTiles; ++i) {
        tiles[i] = new Tile(&window);
        tiles[i]->setGeometry(bench::TileOrigin(i / bench::kBoardSide),
                              bench::TileOrigin(i % bench::kBoardSide), bench::kTileSize,
                              bench::kTileSize);
    }
    // The two tiles a new game starts with.
    tiles[0]->text = "2";
    tiles[0]->fill = QColor(238, 228, 218);
    tiles[9]->text = "4";
    tiles[9]->fill = QColor(236, 224, 200);
    int alpha = kStartAlpha;
    window.setWindowOpacity(alpha / 255.0);
    QTimer fade;
    QObject::connect(&fade, &QTimer::timeout, [&] {
        alpha = std::min(alpha + kAlphaStep, 255);
        window.setWindowOpacity(alpha / 255.0);
        if (alpha == 255) {
            fade.stop();
        }
    });
    fade.start(kFadeMs);
    window.show();
    if (argc < 2) {
        return QApplication::exec();
    }
    times.shown = bench::MonotonicNs();
    if (!WaitForPaints(tiles, Paints{})) {
        std::fputs("floor_window: the tiles never painted\n", stderr);
        return 2;
    }
    times.painted = bench::MonotonicNs();
    bench::ReportStart(times);

    if (std::strcmp(argv[1], "keys") == 0 && argc > 2) {
        // As the game's probe does, the rounds start once the fade-in has ended. A machine that
        // has idled this long runs the next rounds more slowly, so both sides must wait alike.
        const std::int64_t deadline = bench::MonotonicNs() + 10'000'000'000;
        while (alpha < 255) {
            if (bench::MonotonicNs() > deadline) {
                std::fputs("floor_window: the fade-in never finished\n", stderr);
                return 2;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bench::Report("opaque_ms", static_cast<double>(bench::MonotonicNs() - times.started) / 1e6);
        // Each round writes a text and a colour into every tile, as the game's Render does; ten
        // of the sixteen get a value, about as many as the game's board holds in its key rounds.
        static const QColor kFills[] = {{238, 228, 218}, {236, 224, 200}, {242, 177, 121},
                                        {245, 149, 99},  {245, 124, 95},  {204, 192, 178}};
        const int rounds = std::atoi(argv[2]);
        for (int round = 0; round < rounds; ++round) {
            const Paints before = PaintsOf(tiles);
            const std::int64_t start = bench::MonotonicNs();
            for (int i = 0; i < kTiles; ++i) {
                const int step = (round + i) % 8;
                tiles[i]->text = step < 5 ? QString::number(2 << step) : QString();
                tiles[i]->fill = kFills[std::min(step, 5)];
                tiles[i]->update();
            }
            if (!WaitForPaints(tiles, before)) {
                std::fputs("floor_window: a round never painted\n", stderr);
                return 2;
            }
            bench::Report("round_ms", static_cast<double>(bench::MonotonicNs() - start) / 1e6);
        }
    }
    std::fflush(stdout);
    return 0;
}
