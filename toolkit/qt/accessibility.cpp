// What a screen reader sees of a window on Qt: a grid of controls as one focused table whose
// description carries the game's spoken sentences, set up here, and which interface each widget
// gets, chosen when Qt first asks for it; the interfaces are made in accessible_objects.cpp.
#include <QAccessible>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "toolkit/qt/accessible.h"
#include "toolkit/qt/backend.h"

namespace tk {

namespace detail {

// The grid has no meta-object of its own (nothing here needs moc), so it is told apart from the
// window's other children by its C++ type. Once set up it is the window's focus proxy, found
// without a look through all the children.
GridWidget* GridOf(const QWidget* window) {
    if (window == nullptr) {
        return nullptr;
    }
    if (auto* grid = dynamic_cast<GridWidget*>(window->focusProxy())) {
        return grid;
    }
    for (QObject* child : window->children()) {
        if (auto* grid = dynamic_cast<GridWidget*>(child)) {
            return grid;
        }
    }
    return nullptr;
}

GridWidget* GridHolding(const QWidget* cell) {
    GridWidget* grid = cell == nullptr ? nullptr : GridOf(cell->parentWidget());
    return grid != nullptr && grid->IndexOf(cell) >= 0 ? grid : nullptr;
}

}  // namespace detail

using namespace detail;

namespace {

// Which interface a widget of the toolkit gets, from what it is now: a window or a control of a
// window with a grid plays its part in the grid; before that, a label with a name makes the name
// from its text. Anything else (a control the grid came before, one never named) is left to Qt.
// Qt asks this first, whenever it makes an object's interface, and keeps what it made.
QAccessibleInterface* MakeAccessible(const QString& /*className*/, QObject* object) {
    if (!object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (auto* grid = dynamic_cast<GridWidget*>(widget)) {
        return NewGridAccessible(grid);
    }
    if (dynamic_cast<AnnouncerWidget*>(widget) != nullptr) {
        return NewAnnouncerAccessible(widget);
    }
    auto* mark = dynamic_cast<AccessibleMark*>(widget);
    if (mark == nullptr) {
        return nullptr;  // none of the toolkit's: a message box and its parts
    }
    mark->asked = true;
    if (dynamic_cast<WindowWidget*>(widget) != nullptr) {
        return GridOf(widget) != nullptr ? NewWindowAccessible(widget) : nullptr;
    }
    if (const GridWidget* grid = GridOf(widget->parentWidget())) {
        if (grid->IndexOf(widget) >= 0) {
            return NewCellAccessible(widget);
        }
        if (grid->IsOther(widget)) {
            const bool button = dynamic_cast<ButtonWidget*>(widget) != nullptr;
            return NewCoverableAccessible(widget,
                                          button ? QAccessible::Button : QAccessible::Client);
        }
    }
    if (const auto* label = dynamic_cast<LabelWidget*>(widget);
        label != nullptr && label->Named()) {
        return NewNamedLabelAccessible(widget);
    }
    return nullptr;
}

// Whether Qt may have made the widget's interface: once it has asked MakeAccessible, or at any
// time while a screen reader listens, when Qt may ask even for a widget still being made (and,
// the widget not yet being the toolkit's, make its own). With nobody listening, Qt asks only
// for widgets made whole: shown, or given a text.
bool MayHaveInterface(const QWidget* widget) {
    const auto* mark = dynamic_cast<const AccessibleMark*>(widget);
    return (mark != nullptr && mark->asked) || QAccessible::isActive();
}

// Drops the interface Qt made for the widget, if it has made one: the next ask makes it anew
// through MakeAccessible. One never asked for is made right when first asked.
void Forget(QWidget* widget) {
    if (!MayHaveInterface(widget)) {
        return;
    }
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    }
}

// A screen reader hears only what the accessibility bridge sends once it is connected, and it
// connects some time after start, sometimes after the window became active and took the focus.
// A reader that missed the activation takes no notice of the window at all, so both are told
// again when the bridge comes up: on the next pass of the loop, for Qt reports the bridge active
// before the bridge can send anything.
class ActivationRepeater : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        if (active) {
            QTimer::singleShot(0, [] {
                for (const WindowEntry& window : Kit().windows) {
                    RepeatActivation(window.widget);
                }
            });
        }
    }

  private:
    static void RepeatActivation(QWidget* window) {
        if (window == nullptr || !window->isActiveWindow()) {
            return;
        }
        QAccessible::State activated;
        activated.active = true;
        QAccessibleStateChangeEvent event(window, activated);
        QAccessible::updateAccessibility(&event);
        GridWidget* grid = GridOf(window);
        if (grid != nullptr && grid->hasFocus()) {
            QAccessibleEvent focus(grid, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
};

}  // namespace

void detail::InstallAccessibleFactory() {
    // Qt asks the factories installed last first, so this comes after Qt's own, made with the
    // application.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(MakeAccessible);
        installed = true;
    }
}

void detail::NameLabel(ControlRef label, std::string_view name) {
    auto* widget = static_cast<LabelWidget*>(WidgetOf(label));
    widget->SetReaderName(ToQString(name));
    // Qt's own interface, made before the label had a name, does not read it.
    if (MayHaveInterface(widget) && !NamesFromText(QAccessible::queryAccessibleInterface(widget))) {
        Forget(widget);
    }
}

void detail::NameControl(ControlRef ref, std::string_view name) {
    WidgetOf(ref)->setAccessibleName(ToQString(name));
}

void SetAccessibleGrid(ControlRef window, std::string_view name, std::span<const ControlRef> cells,
                       int columns) {
    QWidget* windowWidget = WidgetOf(ControlRef{window.window, 0});
    if (GridOf(windowWidget) != nullptr || columns <= 0) {
        return;
    }
    std::vector<QPointer<QWidget>> cellWidgets;
    QRect area;
    for (ControlRef cell : cells) {
        QWidget* widget = WidgetOf(cell);
        cellWidgets.emplace_back(widget);
        area = area.united(widget->geometry());
    }
    std::vector<QPointer<QWidget>> others;
    for (const ControlEntry& control : WindowOf(window).controls) {
        if (control.widget != nullptr && std::find(cellWidgets.begin(), cellWidgets.end(),
                                                   control.widget) == cellWidgets.end()) {
            others.emplace_back(control.widget);
        }
    }
    auto* grid = new GridWidget(windowWidget, ToQString(name), std::move(cellWidgets),
                                std::move(others), columns);
    grid->setGeometry(area);
    // Beneath the cells, not over them: with any widget above it, even one that paints nothing,
    // a cell is no longer repainted on its own but through the whole window's tree.
    for (QObject* child : windowWidget->children()) {
        if (grid->IndexOf(qobject_cast<QWidget*>(child)) >= 0) {
            grid->stackUnder(static_cast<QWidget*>(child));
            break;
        }
    }
    grid->show();
    // The window and its controls now play their parts in the grid: what Qt made of them before
    // is made again.
    Forget(windowWidget);
    for (const QPointer<QWidget>& cell : grid->cells) {
        Forget(cell);
    }
    for (const QPointer<QWidget>& other : grid->others) {
        Forget(other);
    }
    // The window's focus goes to the grid from now on, whoever asks for it.
    const bool hadFocus = windowWidget->hasFocus();
    windowWidget->setFocusProxy(grid);
    if (hadFocus) {
        grid->setFocus(Qt::OtherFocusReason);
    }
    static ActivationRepeater repeater;
    static bool observing = false;
    if (!observing) {
        QAccessible::installActivationObserver(&repeater);
        observing = true;
    }
}

void Announce(ControlRef window, std::string_view sentence) {
    QWidget* windowWidget = WidgetOf(ControlRef{window.window, 0});
    GridWidget* grid = GridOf(windowWidget);
    if (grid == nullptr) {
        return;
    }
    // What a reader hears on landing on the grid: the last sentence, the first game's at start.
    grid->lastSentence = ToQString(sentence);
    // With no screen reader listening, the notification would go to nobody.
    if (!windowWidget->isVisible() || !QAccessible::isActive()) {
        return;
    }
    // Qt 6.4 tells a screen reader of a changed name or description without the new text, so
    // neither is spoken. A notification that comes into view is: it is shown anew each time.
    if (grid->announcer == nullptr) {
        grid->announcer = new AnnouncerWidget(windowWidget);
    }
    grid->announcer->hide();
    grid->announcer->setAccessibleName(grid->lastSentence);
    grid->announcer->show();
}

}  // namespace tk
