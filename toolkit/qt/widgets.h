// The Qt widgets behind windows and controls. Internal to the Qt backend: nothing outside
// toolkit/qt/ includes this header, so nothing outside it sees Qt.
#pragma once

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "toolkit/drag_start.h"
#include "toolkit/platform.h"
#include "toolkit/toolkit.h"

namespace tk::detail {

QColor ToQColor(Colour colour, const QPalette& palette);
Qt::Alignment ToQtAlignment(Align horizontal, Align vertical);
QFont ToQFont(const FontSpec& wanted);

// Reports a press or release of the left or right button to the core, which runs the handler if
// the event counts; other buttons do nothing. A release is over the widget when inside its area.
void ReportMouse(QWidget* widget, PressState& state, const EventHandlers& handlers,
                 const QMouseEvent* event, bool press);

// Where the window's shape is not the display server's to cut (a translucent window on Wayland),
// the painter leaves out what lies outside it.
void ClipToWindowShape(QPainter& painter, const QWidget* widget);

// Set on a window or control widget once Qt has asked for its accessible interface, which Qt then
// keeps. Until then the widget has none, and a change in what a screen reader is to be handed
// waits for the ask (accessibility.cpp).
struct AccessibleMark {
    bool asked = false;
};

class WindowWidget : public QWidget, public AccessibleMark {
  public:
    WindowWidget(const WindowForm& form, const EventHandlers& handlers);
    ~WindowWidget() override;

    const EventHandlers& Handlers() const { return handlers_; }
    bool DragAnywhere() const { return dragAnywhere_; }
    Colour BackColour() const { return backColour_; }
    void SetBackColour(Colour colour);
    // A left press on the window or a label, at this global position: the window moves with the
    // mouse, as from a title bar, once the pointer has really gone somewhere with the button down.
    void PressToDrag(QPointF globalPressPos);
    // The pointer moved over the window or a label with the left button down.
    void DragMotion(QPointF globalPos);
    // The left button went up over the window or a label after a press that drags.
    void EndDrag();
    // A window without a frame keeps its size fixed for the window manager: only the program
    // changes it, through this.
    void SetSize(QSize size);
    // A press anywhere on the window gives it the keyboard, even a press that starts a drag.
    void TakeKeyboard(quint64 pressTime);

    int id = 0;

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // The press has become a drag with the pointer here: the window goes as far as the pointer
    // went, then the window manager or the program itself moves it on.
    void BeginMove(QPointF globalPos);

    EventHandlers handlers_;
    PressState presses_;
    bool dragAnywhere_ = false;
    Colour backColour_ = kButtonFace;
    DragStart dragStart_;
    QPointF dragPress_;  // where the left press that may become a drag went down
    bool manualDrag_ = false;
    bool handedOver_ = false;
    bool fixedSize_ = false;
    QPoint dragOffset_;
};

// A label paints itself: its background colour over its whole area, then its text on one line in
// its font and colour, placed by its alignment.
class LabelWidget : public QWidget, public AccessibleMark {
  public:
    LabelWidget(QWidget* parent, const EventHandlers& handlers);

    EventHandlers handlers;
    QString text;
    Colour textColour = Rgb(0, 0, 0);
    Colour backColour = kButtonFace;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;

    // The name a screen reader hears, as the core made it; a listening screen reader is told.
    void SetReaderName(const QString& name);
    // Empty for a label that was never named.
    QString AccessibleName() const { return readerName_; }
    // Whether the core has named the label, with an empty name too.
    bool Named() const { return named_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // How wide the text is on one line in the label's font.
    int TextAdvance();

    PressState presses_;
    QString readerName_;
    bool named_ = false;
};

class ButtonWidget : public QPushButton, public AccessibleMark {
  public:
    ButtonWidget(QWidget* parent, const EventHandlers& handlers);

    EventHandlers handlers;
};

}  // namespace tk::detail
