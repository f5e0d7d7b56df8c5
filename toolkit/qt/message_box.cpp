// Message boxes: the game's questions and the fatal-error box, as modal Qt boxes.
#include <QMessageBox>

#include "toolkit/qt/backend.h"

namespace tk {

using namespace detail;

namespace {

// The answer of the button that closed the box; closing it any other way gives the escape answer.
int AnswerOf(QMessageBox& box, int escapeAnswer) {
    QAbstractButton* clicked = box.clickedButton();
    switch (clicked != nullptr ? box.standardButton(clicked) : QMessageBox::NoButton) {
        case QMessageBox::Ok:
            return kAnswerOk;
        case QMessageBox::Yes:
            return kAnswerYes;
        case QMessageBox::No:
            return kAnswerNo;
        default:
            return escapeAnswer;
    }
}

// The button of an answer.
QMessageBox::StandardButton ButtonOf(int answer) {
    switch (answer) {
        case kAnswerYes:
            return QMessageBox::Yes;
        case kAnswerNo:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

}  // namespace

int detail::ShowBox(std::string_view text, int flags, std::string_view title, ControlRef owner,
                    int escapeAnswer) {
    QWidget* parent = owner.IsNull() ? nullptr : WidgetOf(owner);
    const bool yesNo = (flags & kMsgButtonsMask) == kMsgYesNo;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (flags & kMsgIconMask) {
        case kMsgIconError:
            icon = QMessageBox::Critical;
            break;
        case kMsgIconInformation:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    QMessageBox box(icon, ToQString(title), ToQString(text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box.setEscapeButton(ButtonOf(escapeAnswer));
    box.exec();
    // The keyboard goes back to the window the question stood over. A window manager does that
    // itself; without one the X focus would fall to the root window, and keys would reach the
    // window only while the pointer is over it.
    if (parent != nullptr) {
        parent->window()->activateWindow();
    }
    return AnswerOf(box, escapeAnswer);
}

void detail::ShowFatalBox(std::string_view title, std::string_view text) {
    if (Kit().app == nullptr) {
        return;
    }
    // Owned by the program's window, so it is seen above a window that stays on top.
    QWidget* parent = nullptr;
    for (const WindowEntry& entry : Kit().windows) {
        if (entry.widget != nullptr && entry.widget->isVisible()) {
            parent = entry.widget;
            break;
        }
    }
    QMessageBox box(QMessageBox::Critical, ToQString(title), ToQString(text), QMessageBox::Ok,
                    parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The offscreen and minimal platforms have no screen: the box is put up there as anywhere,
    // but not waited on, since nobody could answer it.
    if (HasVisibleDisplay()) {
        box.exec();
    } else {
        box.show();
    }
}

}  // namespace tk
