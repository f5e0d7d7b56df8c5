// The floor of the Windows figures: the least Win32 program that shows what the game shows, a
// borderless 592 x 592 window on the board colour with 16 painted 128 x 128 labels in the game's
// face, placed on the work area, with the game's rounded corners, fade-in, arrow cursor and tiles
// that clip their siblings. The fade steps on a timer of the window's own thread, the cheapest way
// to the same picture. No part of the game, so it speaks Win32 directly. "first-frame" reports how
// long the process took to paint every tile once; "keys N" then repaints all 16 tiles N times, as
// one move of the game would. With "--fade-threads" after either, the fade steps as the game's
// must instead: each step on a new thread, which hands the opacity to the window, pauses and starts
// the next step's thread.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bench/floor_form.h"
#include "bench/probe_support.h"

namespace {

using bench::kTiles;
using bench::Paints;

struct Tile {
    HWND hwnd = nullptr;
    std::wstring text;
    COLORREF fill = RGB(204, 192, 178);
    int paints = 0;
};

std::array<Tile, kTiles> tiles;
HFONT font = nullptr;

// The game's fade-in: nearly transparent when shown, then 5 more every 10 ms until opaque.
constexpr int kStartAlpha = 2;
constexpr int kAlphaStep = 5;
constexpr UINT kFadeMs = 10;
constexpr UINT_PTR kFadeTimer = 1;
int alpha = kStartAlpha;  // the opacity applied, on the window's thread
// The threaded fade: the opacity its steps have reached, touched by one step's thread at a time,
// and the message that hands it to the window.
int stepAlpha = kStartAlpha;
HWND fadeWindow = nullptr;
constexpr UINT kApplyAlpha = WM_APP;
// Every step's thread, so that the process can wait for them before it ends, as the game does: a
// thread cut off by the process's end while it starts the next may leave Wine's locks held.
std::mutex stepsLock;
std::vector<HANDLE> steps;
bool fadeEnding = false;
// The ellipse that rounds each corner, in pixels.
constexpr int kCornerSize = 9;

LRESULT CALLBACK TileProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The tile's own record, which Win32 keeps in the window's user data as an integer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    auto* tile = reinterpret_cast<Tile*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_ERASEBKGND) {
        return 1;
    }
    if (message == WM_PAINT && tile != nullptr) {
        ++tile->paints;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT area;
        GetClientRect(hwnd, &area);
        HBRUSH brush = CreateSolidBrush(tile->fill);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
        if (!tile->text.empty()) {
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, RGB(0, 136, 255));
            HGDIOBJ previous = SelectObject(dc, font);
            DrawTextW(dc, tile->text.c_str(), static_cast<int>(tile->text.size()), &area,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, previous);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void ApplyAlpha(HWND hwnd, int value) {
    alpha = value;
    SetLayeredWindowAttributes(hwnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

DWORD WINAPI FadeStepThread(LPVOID /*unused*/);

bool StartFadeStep() {
    std::lock_guard guard(stepsLock);
    if (fadeEnding) {
        return false;
    }
    HANDLE thread = CreateThread(nullptr, 0, FadeStepThread, nullptr, 0, nullptr);
    if (thread == nullptr) {
        return false;
    }
    steps.push_back(thread);
    return true;
}

// Lets the running step be the last and waits until every step's thread has ended.
void EndFade() {
    {
        std::lock_guard guard(stepsLock);
        fadeEnding = true;
    }
    for (HANDLE step : steps) {
        WaitForSingleObject(step, INFINITE);
        CloseHandle(step);
    }
}

DWORD WINAPI FadeStepThread(LPVOID /*unused*/) {
    if (stepAlpha >= 255) {
        return 0;
    }
    stepAlpha = std::min(stepAlpha + kAlphaStep, 255);
    PostMessageW(fadeWindow, kApplyAlpha, 0, stepAlpha);
    Sleep(kFadeMs);
    StartFadeStep();
    return 0;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kFadeTimer) {
        ApplyAlpha(hwnd, std::min(alpha + kAlphaStep, 255));
        if (alpha == 255) {
            KillTimer(hwnd, kFadeTimer);
        }
        return 0;
    }
    if (message == kApplyAlpha) {
        ApplyAlpha(hwnd, static_cast<int>(lParam));
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

Paints PaintsOfTiles() {
    Paints paints{};
    for (int i = 0; i < kTiles; ++i) {
        paints[i] = tiles[i].paints;
    }
    return paints;
}

void Spin() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        DispatchMessageW(&message);
    }
}

// Registers the classes of the window and of its tiles.
void RegisterClasses(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(RGB(194, 184, 169));
    windowClass.lpszClassName = L"FloorWindow";
    WNDCLASSW tileClass{};
    tileClass.lpfnWndProc = TileProc;
    tileClass.hInstance = instance;
    tileClass.hCursor = windowClass.hCursor;
    tileClass.lpszClassName = L"FloorTile";
    RegisterClassW(&windowClass);
    RegisterClassW(&tileClass);
}

// The hidden, nearly transparent window with rounded corners, where the game places its own.
HWND CreateFloorWindow(HINSTANCE instance) {
    // Where the game places its window: on the work area, the part the taskbar leaves.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int left = area.left + std::max(0, bench::ShareOfFreeSpace(area.right - area.left,
                                                                     bench::kHorizontalDivisor));
    const int top = area.top + std::max(0, bench::ShareOfFreeSpace(area.bottom - area.top,
                                                                   bench::kVerticalDivisor));
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_LAYERED, L"FloorWindow", L"Floor",
                        WS_POPUP | WS_CLIPCHILDREN, left, top, bench::kWindowSize,
                        bench::kWindowSize, nullptr, nullptr, instance, nullptr);
    SetLayeredWindowAttributes(window, 0, kStartAlpha, LWA_ALPHA);
    // The region stops one pixel short of its right and bottom edge, as the game's does.
    SetWindowRgn(window,
                 CreateRoundRectRgn(0, 0, bench::kWindowSize + 1, bench::kWindowSize + 1,
                                    kCornerSize, kCornerSize),
                 TRUE);
    return window;
}

// The 16 tiles, of which the two a new game starts with show a number.
void CreateTiles(HWND window, HINSTANCE instance) {
    for (int i = 0; i < kTiles; ++i) {
        tiles[i].hwnd = CreateWindowExW(
            0, L"FloorTile", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
            bench::TileOrigin(i / bench::kBoardSide), bench::TileOrigin(i % bench::kBoardSide),
            bench::kTileSize, bench::kTileSize, window, nullptr, instance, nullptr);
        SetWindowLongPtrW(tiles[i].hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&tiles[i]));
    }
    tiles[0].text = L"2";
    tiles[0].fill = RGB(238, 228, 218);
    tiles[9].text = L"4";
    tiles[9].fill = RGB(236, 224, 200);
}

// Repaints all tiles the given number of rounds once the fade-in has ended, and reports each
// round. Returns the process's exit code.
int RunRounds(const bench::StartTimes& times, int rounds) {
    // As the game's probe does, the rounds start once the fade-in has ended.
    const std::int64_t deadline = bench::MonotonicNs() + 10'000'000'000;
    while (alpha < 255) {
        if (bench::MonotonicNs() > deadline) {
            std::fputs("floor_window: the fade-in never finished\n", stderr);
            return 2;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Spin();
    }
    bench::Report("opaque_ms", static_cast<double>(bench::MonotonicNs() - times.started) / 1e6);
    // Each round writes a text and a colour into every tile, as the game's Render does.
    static const COLORREF kFills[] = {RGB(238, 228, 218), RGB(236, 224, 200), RGB(242, 177, 121),
                                      RGB(245, 149, 99),  RGB(245, 124, 95),  RGB(204, 192, 178)};
    for (int round = 0; round < rounds; ++round) {
        const Paints before = PaintsOfTiles();
        const std::int64_t start = bench::MonotonicNs();
        for (int i = 0; i < kTiles; ++i) {
            const int step = (round + i) % 8;
            tiles[i].text = step < 5 ? std::to_wstring(2 << step) : std::wstring();
            tiles[i].fill = kFills[step < 5 ? step : 5];
            InvalidateRect(tiles[i].hwnd, nullptr, FALSE);
        }
        if (!bench::WaitForPaints(before, PaintsOfTiles, Spin)) {
            std::fputs("floor_window: a round never painted\n", stderr);
            return 2;
        }
        bench::Report("round_ms", static_cast<double>(bench::MonotonicNs() - start) / 1e6);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::StartTimes times;
    times.started = bench::ProcessStartNs();
    times.entered = bench::MonotonicNs();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClasses(instance);
    times.guiReady = bench::MonotonicNs();

    // The same face as the game's tiles, so both pay for the same font.
    font = CreateFontW(-52, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 134, 3, 2, 1, 0x22,
                       L"\u5fae\u8f6f\u96c5\u9ed1");
    HWND window = CreateFloorWindow(instance);
    const bool fadeThreads = argc > 2 && std::strcmp(argv[argc - 1], "--fade-threads") == 0;
    if (fadeThreads) {
        fadeWindow = window;
        if (!StartFadeStep()) {
            std::fputs("floor_window: no thread for the fade\n", stderr);
            return 2;
        }
    } else {
        SetTimer(window, kFadeTimer, kFadeMs, nullptr);
    }
    CreateTiles(window, instance);
    ShowWindow(window, SW_SHOW);
    if (argc < 2) {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            DispatchMessageW(&message);
        }
        return 0;
    }
    times.shown = bench::MonotonicNs();
    if (!bench::WaitForPaints(Paints{}, PaintsOfTiles, Spin)) {
        std::fputs("floor_window: the tiles never painted\n", stderr);
        return 2;
    }
    times.painted = bench::MonotonicNs();
    bench::ReportStart(times);

    if (std::strcmp(argv[1], "keys") == 0 && argc > 2) {
        const int code = RunRounds(times, std::atoi(argv[2]));
        if (code != 0) {
            return code;
        }
    }
    std::fflush(stdout);
    EndFade();
    return 0;
}
