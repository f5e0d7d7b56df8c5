// What the toolkit asks of the X server itself, where Qt's answer is not enough. Qt on a platform
// other than xcb gets the answers of "no X here", as does a build without X (x11_none.cpp).
#pragma once

#include <QPoint>
#include <QPointF>
#include <QWidget>

namespace tk::detail {

// Closes the connection the display check made to the X server to find out whether Qt can start
// there (display_check.cpp). It stays open until Qt's own is: a server whose last client leaves
// resets itself, and Qt would then wait for the reset or be refused.
void CloseDisplayProbe();

// Sends what Qt has queued for the X server now, so that a run of geometry changes is seen as
// motion rather than one jump at the end.
void FlushDisplay();
// Waits until the screen shows a top-level window at the place and size the program last gave
// it, for as long as the screen keeps coming closer. A window manager applies a change when it
// gets to it, so the screen may lag behind the program.
void AwaitWindowGeometry(QWidget* window);

// Asks the X server to send a held key's repeats as presses alone, with no release between
// them, so that every release it sends is one of a key that really went up. Once, at start-up.
void AskForRealKeyReleases();
// Whether the server agreed: each key release is then real, whatever Qt guesses about repeats.
// False elsewhere, where Qt's own flag tells a repeat.
bool KeyReleasesAreReal();

// Makes Qt's idea of where a top-level window stands match the display server's. Right after a
// window manager takes a window in, Qt sometimes believes it stands at 0, 0; a move worked out
// from that would throw the window across the screen.
void SyncWindowPosition(QWidget* window);

// Whether a compositing manager runs on the X server (it owns the _NET_WM_CM_S0 selection, as a
// Wayland compositor always does for Xwayland): windows are then blended over what lies behind
// them by their alpha channel. Asked before a window is created, as the window's visual is chosen
// then, once.
bool CompositorRuns();
// Keeps a window's shape for input alone where the window is drawn with an alpha channel: its
// cut-off parts are then left transparent in what it paints. A compositor may draw the rectangle
// and ignore the shape (KWin and sway over Xwayland did, in black).
void ShapeInputOnly(QWidget* window);

// Gives a top-level window the X keyboard focus, as of a press at this server time.
void TakeInputFocus(QWidget* window, quint64 pressTime);

// What became of a drag handed to the window manager to move the window.
enum class HandOver {
    kNoWindowManager,  // none that moves windows on request: the program moves it itself
    kMoving,           // the window manager moves the window until the button goes up
    kAlreadyReleased,  // the button went up before the drag was handled: nothing moves
};
// Hands a drag that began with the press at this global position (Qt's logical pixels) to the
// window manager, if the button is still down: the window first goes as far as the pointer has
// gone since the press, so that it stays under the pointer where it was grabbed, and the window
// manager moves it on from the pointer's place now.
HandOver StartManagedMove(QWidget* window, QPointF globalPressPos);
// Ends a move handed over whose release the window manager may have missed.
void CancelManagedMove(QWidget* window);
// Tells the window manager that the window moves, minimises and closes, and no more: no resize,
// no maximise.
void SetFixedWindowHints(QWidget* window);

}  // namespace tk::detail
