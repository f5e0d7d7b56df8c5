// Windows, labels and buttons as Qt widgets: painting, key and mouse events, and the window's
// drag-anywhere behaviour.
#include "toolkit/widgets.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <string_view>

namespace tk::detail {

QColor ToQColor(Colour colour, const QPalette& palette) {
    if (colour == kButtonFace) {
        return palette.color(QPalette::Button);
    }
    const auto bits = static_cast<std::uint32_t>(colour);
    return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

int ModifierBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers & Qt::ControlModifier) {
        bits |= kModCtrl;
    }
    if (modifiers & Qt::ShiftModifier) {
        bits |= kModShift;
    }
    if (modifiers & Qt::AltModifier) {
        bits |= kModAlt;
    }
    return bits;
}

int VirtualKey(int qtKey) {
    // Letters and digits keep their codes whatever Shift and Caps Lock say: Qt's key() already
    // gives the upper-case letter, and keypad digits arrive as digits with a keypad flag.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return 0x70 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Escape:
            return 0x1B;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 0x09;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Shift:
            return 0x10;
        case Qt::Key_Control:
            return 0x11;
        case Qt::Key_Alt:
            return 0x12;
        case Qt::Key_Pause:
            return 0x13;
        case Qt::Key_CapsLock:
            return 0x14;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        default:
            return 0;
    }
}

namespace {

// The letter keys by their place on the keyboard: XKB's key numbers (the kernel's key code plus
// 8) of the three letter rows of the US layout, each row's first number and its letters.
struct LetterRow {
    quint32 first;
    const char* letters;
};
constexpr LetterRow kLetterRows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};

int LetterAtPlace(quint32 nativeScanCode) {
    for (const LetterRow& row : kLetterRows) {
        const std::string_view letters(row.letters);
        if (nativeScanCode >= row.first && nativeScanCode < row.first + letters.size()) {
            return letters[nativeScanCode - row.first];
        }
    }
    return 0;
}

}  // namespace

int VirtualKey(int qtKey, quint32 nativeScanCode) {
    const int code = VirtualKey(qtKey);
    // Qt names a letter of another script (Cyrillic, Greek, ...) by its Unicode value. Only the
    // X and Wayland platforms number keys the XKB way.
    const QString platform = QGuiApplication::platformName();
    if (code == 0 && qtKey > 0xFF && qtKey < Qt::Key_Escape &&
        (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))) {
        return LetterAtPlace(nativeScanCode);
    }
    return code;
}

Qt::Alignment ToQtAlignment(Align horizontal, Align vertical) {
    Qt::Alignment alignment;
    switch (horizontal) {
        case Align::kNear:
            alignment |= Qt::AlignLeft;
            break;
        case Align::kCentre:
            alignment |= Qt::AlignHCenter;
            break;
        case Align::kFar:
            alignment |= Qt::AlignRight;
            break;
    }
    switch (vertical) {
        case Align::kNear:
            alignment |= Qt::AlignTop;
            break;
        case Align::kCentre:
            alignment |= Qt::AlignVCenter;
            break;
        case Align::kFar:
            alignment |= Qt::AlignBottom;
            break;
    }
    return alignment;
}

QFont ToQFont(const FontSpec& wanted) {
    QFont font(QString::fromUtf8(wanted.face.data(), static_cast<qsizetype>(wanted.face.size())));
    // A Chinese character set asks for a Chinese face where the named one is missing: those keep
    // the named face's proportions far better than a Latin sans, whose bold digits run wider.
    if (wanted.charset == 134 || wanted.charset == 136) {
        font.setFamilies({font.family(), QStringLiteral("Microsoft YaHei"),
                          QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("Droid Sans Fallback")});
    }
    // The family bits of pitch-and-family name the kind of face to fall back on.
    switch (wanted.pitchAndFamily & 0xF0) {
        case 0x10:
            font.setStyleHint(QFont::Serif);
            break;
        case 0x20:
            font.setStyleHint(QFont::SansSerif);
            break;
        case 0x30:
            font.setStyleHint(QFont::TypeWriter);
            break;
        case 0x40:
            font.setStyleHint(QFont::Cursive);
            break;
        case 0x50:
            font.setStyleHint(QFont::Decorative);
            break;
        default:
            break;
    }
    if (wanted.height < 0) {
        font.setPixelSize(-wanted.height);
    } else if (wanted.height > 0) {
        // A positive height is the whole cell; the character itself is about four fifths of it.
        font.setPixelSize(wanted.height * 4 / 5);
    }
    font.setWeight(static_cast<QFont::Weight>(std::clamp(wanted.weight, 1, 1000)));
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    font.setStrikeOut(wanted.strikeOut);
    return font;
}

void RaiseMouse(const EventHandlers& handlers, Qt::MouseButton button, bool press, QPoint pos,
                Qt::KeyboardModifiers modifiers) {
    MouseHandler handler = nullptr;
    if (button == Qt::LeftButton) {
        handler = press ? handlers.leftPressed : handlers.leftReleased;
    } else if (button == Qt::RightButton) {
        handler = press ? handlers.rightPressed : handlers.rightReleased;
    }
    if (handler != nullptr) {
        handler(pos.x(), pos.y(), ModifierBits(modifiers));
    }
}

// ---- The window ----

WindowWidget::WindowWidget(const WindowForm& form, const EventHandlers& handlers)
    : handlers_(handlers),
      dragAnywhere_(form.dragAnywhere),
      backColour_(form.backColour),
      fixedSize_(form.borderless) {
    Qt::WindowFlags flags = Qt::Window;
    if (form.borderless) {
        flags |= Qt::FramelessWindowHint;
    }
    if (form.alwaysOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    if (!form.showInTaskbar) {
        flags |= Qt::Tool;
    }
    setWindowFlags(flags);
    setAttribute(Qt::WA_DeleteOnClose);
    // The window takes the keys; no control ever takes the focus from it.
    setFocusPolicy(Qt::StrongFocus);
}

WindowWidget::~WindowWidget() {
    ForgetWindow(id);
}

void WindowWidget::SetBackColour(Colour colour) {
    backColour_ = colour;
    update();
}

void WindowWidget::StartDrag(QPointF globalPressPos) {
    // Where a window manager offers its own move, it knows best (edges, snapping, other screens);
    // without one the window follows the mouse by itself.
    const HandOver handOver = StartManagedMove(this, globalPressPos);
    handedOver_ = handOver == HandOver::kMoving;
    if (handOver != HandOver::kNoWindowManager) {
        return;
    }
    // A Wayland compositor lets no program place its windows, but moves one on request.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) &&
        windowHandle() != nullptr && windowHandle()->startSystemMove()) {
        return;
    }
    manualDrag_ = true;
    dragOffset_ = globalPressPos.toPoint() - pos();
    grabMouse();
}

void WindowWidget::EndDrag() {
    if (manualDrag_) {
        manualDrag_ = false;
        releaseMouse();
    }
    // The release reached the program, so the window manager may have taken the move after it
    // and would wait for it in vain.
    if (handedOver_) {
        handedOver_ = false;
        CancelManagedMove(this);
    }
}

void WindowWidget::SetSize(QSize size) {
    if (fixedSize_) {
        setFixedSize(size);
    } else {
        resize(size);
    }
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    // Keys act on release; a press, Escape included, does nothing and goes nowhere else.
    event->accept();
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
    // X turns a held key into release/press pairs, and Qt flags only those whose press it already
    // sees queued. Asking the server whether the key is still down catches the rest.
    if (event->isAutoRepeat() || KeyStillDown(event->nativeScanCode())) {
        return;
    }
    if (handlers_.keyReleased != nullptr) {
        handlers_.keyReleased(VirtualKey(event->key(), event->nativeScanCode()),
                              ModifierBits(event->modifiers()));
    }
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    if (dragAnywhere_ && event->button() == Qt::LeftButton) {
        StartDrag(event->globalPosition());
        return;
    }
    RaiseMouse(handlers_, event->button(), true, event->position().toPoint(), event->modifiers());
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (manualDrag_) {
        move(event->globalPosition().toPoint() - dragOffset_);
    }
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if ((manualDrag_ || dragAnywhere_) && event->button() == Qt::LeftButton) {
        EndDrag();
        return;
    }
    RaiseMouse(handlers_, event->button(), false, event->position().toPoint(), event->modifiers());
}

void WindowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(backColour_, palette()));
}

// ---- Labels ----

LabelWidget::LabelWidget(QWidget* parent, const EventHandlers& handlers)
    : QWidget(parent), handlers(handlers) {
    setFocusPolicy(Qt::NoFocus);
    // Every pixel is painted here, so Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LabelWidget::paintEvent(QPaintEvent*) {
    ++paints;
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(backColour, palette()));
    if (text.isEmpty()) {
        return;
    }
    painter.setPen(ToQColor(textColour, palette()));
    const int flags = alignment | (wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    // A single line wider than the label (a tile of 16384 or more, say) is drawn in a smaller
    // size of the same font rather than cut off at both ends.
    const int advance = wordWrap ? 0 : fontMetrics().horizontalAdvance(text);
    if (advance > width() && width() > 0 && font().pixelSize() > 0) {
        QFont smaller = font();
        smaller.setPixelSize(std::max(1, font().pixelSize() * width() * 9 / (advance * 10)));
        painter.setFont(smaller);
    }
    painter.drawText(rect(), flags, text);
}

void LabelWidget::SetText(const QString& newText) {
    // Every write repaints; only a new text is news to a screen reader.
    if (newText != text) {
        text = newText;
        UpdateAccessibleName();
    }
    update();
}

void LabelWidget::SetAccessiblePrefix(const QString& prefix) {
    accessiblePrefix_ = prefix;
    UpdateAccessibleName();
}

void LabelWidget::UpdateAccessibleName() {
    if (!accessiblePrefix_.isEmpty()) {
        setAccessibleName(accessiblePrefix_ + QStringLiteral(": ") +
                          (text.isEmpty() ? QStringLiteral("empty") : text));
    }
}

void LabelWidget::mousePressEvent(QMouseEvent* event) {
    auto* window = static_cast<WindowWidget*>(this->window());
    if (event->button() == Qt::LeftButton && window->DragAnywhere()) {
        // A left press on a label moves the window and goes no further.
        window->StartDrag(event->globalPosition());
        return;
    }
    RaiseMouse(handlers, event->button(), true, event->position().toPoint(), event->modifiers());
}

void LabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    auto* window = static_cast<WindowWidget*>(this->window());
    if (event->button() == Qt::LeftButton && window->DragAnywhere()) {
        window->EndDrag();
        return;
    }
    // Only a release over the label counts, as a click would.
    if (rect().contains(event->position().toPoint())) {
        RaiseMouse(handlers, event->button(), false, event->position().toPoint(),
                   event->modifiers());
    }
}

// ---- Buttons ----

ButtonWidget::ButtonWidget(QWidget* parent, const EventHandlers& handlers)
    : QPushButton(parent), handlers(handlers) {
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    QObject::connect(this, &QPushButton::clicked, this, [this] {
        if (this->handlers.clicked != nullptr) {
            this->handlers.clicked();
        }
    });
}

}  // namespace tk::detail
