// The Qt widgets behind windows and controls. Internal to the toolkit: nothing outside toolkit/
// includes this header, so nothing outside it sees Qt.
#pragma once

#include <QFont>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "toolkit/toolkit.h"

namespace tk::detail {

// What a window or control does with its events: the handlers its form bound, shared by copies.
struct EventHandlers {
    PlainHandler created = nullptr;
    PlainHandler clicked = nullptr;
    KeyHandler keyReleased = nullptr;
    MouseHandler leftPressed = nullptr;
    MouseHandler leftReleased = nullptr;
    MouseHandler rightPressed = nullptr;
    MouseHandler rightReleased = nullptr;
};

QColor ToQColor(Colour colour, const QPalette& palette);
int ModifierBits(Qt::KeyboardModifiers modifiers);
// The platform-neutral virtual-key code of a Qt key; 0 for keys the game has no code for.
int VirtualKey(int qtKey);
// The same, where a letter of a non-Latin script gets the code of the Latin letter on the same
// key, found by the key's place on the keyboard, as Windows' virtual-key codes do.
int VirtualKey(int qtKey, quint32 nativeScanCode);
Qt::Alignment ToQtAlignment(Align horizontal, Align vertical);
QFont ToQFont(const FontSpec& wanted);

// Whether the display server holds the key of this native scan code down right now; false where
// the platform cannot tell.
bool KeyStillDown(quint32 nativeScanCode);

// Makes Qt's idea of where a top-level window stands match the display server's. Right after a
// window manager takes a window in, Qt sometimes believes it stands at 0, 0; a move worked out
// from that would throw the window across the screen.
void SyncWindowPosition(QWidget* window);

// What became of a press handed to the window manager to move the window.
enum class HandOver {
    kNoWindowManager,  // none that moves windows on request: the program moves it itself
    kMoving,           // the window manager moves the window until the button goes up
    kAlreadyReleased,  // the button went up before the press was handled: nothing moves
};
// Asks the window manager to move the window with the mouse from the press at this global
// position (Qt's logical pixels), if the button is still down.
HandOver StartManagedMove(QWidget* window, QPointF globalPressPos);
// Ends a move handed over whose release the window manager may have missed.
void CancelManagedMove(QWidget* window);
// Tells the window manager that the window moves, minimises and closes, and no more: no resize,
// no maximise.
void SetFixedWindowHints(QWidget* window);

// The registry's side of a window going away: forget it, and end the loop if it was the last.
void ForgetWindow(int id);
// The window of a native handle, or nullptr when no window of the program has it.
QWidget* WindowForHandle(NativeHandle handle);

// Runs the mouse handler for the event's button, if one is bound.
void RaiseMouse(const EventHandlers& handlers, Qt::MouseButton button, bool press, QPoint pos,
                Qt::KeyboardModifiers modifiers);

class WindowWidget : public QWidget {
  public:
    WindowWidget(const WindowForm& form, const EventHandlers& handlers);
    ~WindowWidget() override;

    const EventHandlers& Handlers() const { return handlers_; }
    bool DragAnywhere() const { return dragAnywhere_; }
    Colour BackColour() const { return backColour_; }
    void SetBackColour(Colour colour);
    // Starts moving the window with the mouse, as a press on a title bar would.
    void StartDrag(QPointF globalPressPos);
    // The left button went up over the window or a label while a drag ran.
    void EndDrag();
    // A window without a frame keeps its size fixed for the window manager: only the program
    // changes it, through this.
    void SetSize(QSize size);

    int id = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    EventHandlers handlers_;
    bool dragAnywhere_ = false;
    Colour backColour_ = kButtonFace;
    bool manualDrag_ = false;
    bool handedOver_ = false;
    bool fixedSize_ = false;
    QPoint dragOffset_;
};

// A label paints itself: its background colour over its whole area, then its text on one line in
// its font and colour, placed by its alignment.
class LabelWidget : public QWidget {
  public:
    LabelWidget(QWidget* parent, const EventHandlers& handlers);

    EventHandlers handlers;
    QString text;
    Colour textColour = Rgb(0, 0, 0);
    Colour backColour = kButtonFace;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    int paints = 0;

    void SetText(const QString& newText);
    // A screen reader hears the prefix, then the text or "empty".
    void SetAccessiblePrefix(const QString& prefix);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void UpdateAccessibleName();

    QString accessiblePrefix_;
};

class ButtonWidget : public QPushButton {
  public:
    ButtonWidget(QWidget* parent, const EventHandlers& handlers);

    EventHandlers handlers;
};

}  // namespace tk::detail
