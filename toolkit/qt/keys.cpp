// Qt's keys and modifiers in the toolkit's own terms (virtual-key codes and modifier bits), and
// the window's key events, reported to the core.
#include "toolkit/qt/keys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>

#include <string_view>

#include "toolkit/qt/widgets.h"
#include "toolkit/qt/x11.h"

namespace tk::detail {

int ModifierBits(Qt::KeyboardModifiers modifiers) {
    int bits = 0;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        bits |= kModCtrl;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        bits |= kModShift;
    }
    if (modifiers.testFlag(Qt::AltModifier)) {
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
        return vk::kF1 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Left:
            return vk::kLeft;
        case Qt::Key_Up:
            return vk::kUp;
        case Qt::Key_Right:
            return vk::kRight;
        case Qt::Key_Down:
            return vk::kDown;
        case Qt::Key_Space:
            return vk::kSpace;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::kReturn;
        case Qt::Key_Escape:
            return vk::kEscape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return vk::kTab;
        case Qt::Key_Backspace:
            return vk::kBackspace;
        case Qt::Key_Shift:
            return vk::kShift;
        case Qt::Key_Control:
            return vk::kControl;
        case Qt::Key_Alt:
            return vk::kAlt;
        case Qt::Key_Pause:
            return vk::kPause;
        case Qt::Key_CapsLock:
            return vk::kCapsLock;
        case Qt::Key_PageUp:
            return vk::kPageUp;
        case Qt::Key_PageDown:
            return vk::kPageDown;
        case Qt::Key_End:
            return vk::kEnd;
        case Qt::Key_Home:
            return vk::kHome;
        case Qt::Key_Insert:
            return vk::kInsert;
        case Qt::Key_Delete:
            return vk::kDelete;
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

// ---- The window's keys ----

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    // Keys act on release; a press, Escape included, does nothing and goes nowhere else.
    event->accept();
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats. Where the X server sends its repeats as presses alone, every release is
    // real, and Qt's repeat flag, a guess from a press that follows closely, would drop one of a
    // quick double tap. Elsewhere (Wayland, where Qt makes the repeats itself) the flag is sure.
    if (event->isAutoRepeat() && !KeyReleasesAreReal()) {
        return;
    }
    ReportKeyRelease(handlers_, VirtualKey(event->key(), event->nativeScanCode()),
                     ModifierBits(event->modifiers()));
}

}  // namespace tk::detail
