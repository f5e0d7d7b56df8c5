// What a screen reader sees of a window on Qt: a grid of controls as one focused table whose
// description carries the game's spoken sentences and whose cells a review of the screen reads as
// they are now, and controls that others cover kept from it.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "toolkit/qt/registry.h"

namespace tk {

using namespace detail;

namespace {

// Holds the keyboard focus in the window's place, so the focus a screen reader follows lands on
// the grid. It paints nothing and lets every mouse event through to the controls beneath; keys
// it leaves unhandled, and Qt hands them on to the window, whose handler acts on them as before.
class GridWidget : public QWidget {
  public:
    GridWidget(QWidget* window, QString name, std::vector<QPointer<QWidget>> cells, int columns)
        : QWidget(window), name(std::move(name)), cells(std::move(cells)), columns(columns) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // Not a tab stop: with the window's focus handed here, Tab finds nowhere else to go.
        setFocusPolicy(Qt::ClickFocus);
    }

    const QString name;
    QString lastSentence;         // the description: a screen reader reads it on landing here
    QPointer<QWidget> announcer;  // made when first needed
    const std::vector<QPointer<QWidget>> cells;  // row by row
    const int columns;

    int IndexOf(const QWidget* cell) const {
        const auto found = std::find(cells.begin(), cells.end(), cell);
        return found == cells.end() ? -1 : static_cast<int>(found - cells.begin());
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
    void keyReleaseEvent(QKeyEvent* event) override { event->ignore(); }
};

// Speaks for the window: a screen reader speaks a notification that comes into view. It has no
// size, so nobody sees it and no review of the screen reads it.
class AnnouncerWidget : public QWidget {
  public:
    explicit AnnouncerWidget(QWidget* window) : QWidget(window) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 0, 0);
    }
};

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

// A control that a sibling above it hides completely is not showing, whatever Qt's own flags
// say: only siblings that paint every pixel of their area count.
bool IsCovered(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (parent == nullptr || widget->isWindow()) {
        return false;
    }
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(widget) + 1; i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings[i]);
        if (above != nullptr && above->isVisible() &&
            (above->testAttribute(Qt::WA_OpaquePaintEvent) || above->autoFillBackground()) &&
            above->geometry().contains(widget->geometry())) {
            return true;
        }
    }
    return false;
}

// A control of the program. A label with an accessible name makes it from its text only when a
// screen reader asks.
class ControlAccessible : public QAccessibleWidget {
  public:
    ControlAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name) {
            if (const auto* label = dynamic_cast<const LabelWidget*>(widget())) {
                if (QString name = label->AccessibleName(); !name.isEmpty()) {
                    return name;
                }
            }
        }
        return QAccessibleWidget::text(type);
    }
};

// The window: its children as Qt lists them, except the cells, which the grid holds.
class WindowAccessible : public QAccessibleWidget {
  public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> children = Children();
        return index >= 0 && index < static_cast<int>(children.size())
                   ? QAccessible::queryAccessibleInterface(children[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> children = Children();
        const auto found = std::find(children.begin(), children.end(), child->object());
        return found == children.end() ? -1 : static_cast<int>(found - children.begin());
    }

  private:
    std::vector<QWidget*> Children() const {
        std::vector<QWidget*> children;
        const GridWidget* grid = GridOf(widget());
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child != nullptr && !child->isWindow() &&
                (grid == nullptr || grid->IndexOf(child) < 0)) {
                children.push_back(child);
            }
        }
        return children;
    }
};

class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
  public:
    explicit GridAccessible(GridWidget* grid) : QAccessibleWidget(grid, QAccessible::Table) {}

    GridWidget* Grid() const { return static_cast<GridWidget*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override {
        switch (type) {
            case QAccessible::Name:
                return Grid()->name;
            case QAccessible::Description:
                return Grid()->lastSentence;
            default:
                return QAccessibleWidget::text(type);
        }
    }
    int childCount() const override { return static_cast<int>(Grid()->cells.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount()
                   ? QAccessible::queryAccessibleInterface(Grid()->cells[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return Grid()->IndexOf(qobject_cast<const QWidget*>(child->object()));
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* cell = child(i);
            if (cell != nullptr && cell->rect().contains(x, y)) {
                return cell;
            }
        }
        return nullptr;
    }

    // The table interface: a fixed grid in which nothing is ever selected.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return row >= 0 && row < rowCount() && column >= 0 && column < columnCount()
                   ? child(row * columnCount() + column)
                   : nullptr;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Grid()->columns; }
    int rowCount() const override {
        return Grid()->columns > 0 ? childCount() / Grid()->columns : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}
};

// A cell's text is its name padded with spaces to this length. A review of the screen (Orca's
// flat review) takes in where each text ends once and reads the text live up to there from then
// on, so every name a cell takes must fit: "row 4, column 4: " leaves 15 characters for a value.
constexpr int kCellTextLength = 32;

// A cell also offers its name as text: a review of the screen reads text anew each time, while
// it keeps a plain name as it was when the review began, and so would read the board as it was.
class CellAccessible : public ControlAccessible,
                       public QAccessibleTableCellInterface,
                       public QAccessibleTextInterface {
  public:
    explicit CellAccessible(QWidget* cell) : ControlAccessible(cell, QAccessible::Cell) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return ControlAccessible::interface_cast(type);
    }

    QAccessibleInterface* parent() const override { return table(); }
    QAccessibleInterface* table() const override {
        GridWidget* grid = GridHolding(widget());
        return grid != nullptr ? QAccessible::queryAccessibleInterface(grid) : nullptr;
    }
    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int rowIndex() const override { return Index() / Columns(); }
    int columnIndex() const override { return Index() % Columns(); }
    int rowExtent() const override { return 1; }
    int columnExtent() const override { return 1; }

    // The text interface: read-only text without a caret or selection, every character of which
    // covers the whole cell.
    using ControlAccessible::text;
    QString text(int startOffset, int endOffset) const override {
        const QString all = Text();
        const auto start = std::clamp<qsizetype>(startOffset, 0, all.size());
        const auto end =
            endOffset < 0 ? all.size() : std::clamp<qsizetype>(endOffset, start, all.size());
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint& point) const override {
        return rect().contains(point) ? 0 : -1;
    }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

  private:
    QString Text() const { return text(QAccessible::Name).leftJustified(kCellTextLength, u' '); }
    int Index() const {
        GridWidget* grid = GridHolding(widget());
        return grid != nullptr ? std::max(grid->IndexOf(widget()), 0) : 0;
    }
    int Columns() const {
        GridWidget* grid = GridHolding(widget());
        return grid != nullptr && grid->columns > 0 ? grid->columns : 1;
    }
};

// Any other control keeps Qt's own interface, but reads as not showing while it is covered.
class CoverableAccessible : public ControlAccessible {
  public:
    CoverableAccessible(QWidget* widget, QAccessible::Role role)
        : ControlAccessible(widget, role) {}

    QAccessible::State state() const override {
        QAccessible::State state = ControlAccessible::state();
        if (IsCovered(widget())) {
            state.invisible = true;
        }
        return state;
    }
};

// The notification is news, not part of the screen: a review of the screen never reads it.
class AnnouncerAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncerAccessible(QWidget* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// Qt keeps one interface per object, made on first demand. Ours replace whatever it made before
// the grid existed.
void Replace(QWidget* widget, QAccessibleInterface* replacement) {
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    }
    QAccessible::registerAccessibleInterface(replacement);
}

void SendFocus(QWidget* grid) {
    if (grid->hasFocus()) {
        QAccessibleEvent focus(grid, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

// A screen reader hears only what the accessibility bridge sends once it is connected, and it
// connects some time after start, sometimes after the window took the focus. So the focus is
// told again whenever the bridge comes up.
class FocusRepeater : public QAccessible::ActivationObserver {
  public:
    void accessibilityActiveChanged(bool active) override {
        if (!active) {
            return;
        }
        for (const WindowEntry& window : Kit().windows) {
            if (GridWidget* grid = GridOf(window.widget)) {
                SendFocus(grid);
            }
        }
    }
};

}  // namespace

void SetAccessibleName(ControlRef ref, std::string_view name) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* widget = WidgetOf(ref, &kind);
    if (ref.control == 0 || kind != ControlKind::kLabel) {
        widget->setAccessibleName(ToQString(name));
        return;
    }
    static_cast<LabelWidget*>(widget)->SetAccessiblePrefix(ToQString(name));
    if (dynamic_cast<ControlAccessible*>(QAccessible::queryAccessibleInterface(widget)) ==
        nullptr) {
        Replace(widget, new ControlAccessible(widget, QAccessible::Client));
    }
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
    auto* grid = new GridWidget(windowWidget, ToQString(name), std::move(cellWidgets), columns);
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
    Replace(windowWidget, new WindowAccessible(windowWidget));
    Replace(grid, new GridAccessible(grid));
    for (const QPointer<QWidget>& cell : grid->cells) {
        Replace(cell, new CellAccessible(cell));
    }
    for (const ControlEntry& control : WindowOf(window).controls) {
        if (control.widget != nullptr && GridHolding(control.widget) == nullptr) {
            const QAccessible::Role role =
                control.kind == ControlKind::kButton ? QAccessible::Button : QAccessible::Client;
            Replace(control.widget, new CoverableAccessible(control.widget, role));
        }
    }
    // The window's focus goes to the grid from now on, whoever asks for it.
    const bool hadFocus = windowWidget->hasFocus();
    windowWidget->setFocusProxy(grid);
    if (hadFocus) {
        grid->setFocus(Qt::OtherFocusReason);
    }
    static FocusRepeater repeater;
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
        Replace(grid->announcer, new AnnouncerAccessible(grid->announcer));
    }
    grid->announcer->hide();
    grid->announcer->setAccessibleName(grid->lastSentence);
    grid->announcer->show();
}

}  // namespace tk
