// The three functions of the Windows libraries "user32" and "gdi32" that shape the game's window,
// called by their own names. On Windows they are the platform's; elsewhere a small stand-in with
// the same names, arguments and meaning works on the toolkit's windows.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdint>

using BOOL = int;
using HWND = std::uintptr_t;  // the toolkit's native window handle
struct RECT {
    long left;
    long top;
    long right;
    long bottom;
};
struct ShapeRegion;
using HRGN = ShapeRegion*;

// The window's outer rectangle in screen coordinates; 0 when the handle names no window.
BOOL GetWindowRect(HWND window, RECT* rect);
// A rectangle with elliptic corners of width x height pixels. As on Windows, the region stops one
// pixel short of the right and bottom coordinates. nullptr when no memory is left.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
// Clips the window to the region, in window coordinates, and takes the region over; nullptr
// restores the plain rectangle. 0 when the handle names no window.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
#endif
