// What a screen reader is handed for each widget of a window on Qt: the window, the grid as a
// table whose cells a review of the screen reads as they are now, and controls that others cover
// kept from it.
#include <QAccessibleWidget>

#include "toolkit/qt/accessible.h"
#include "toolkit/qt/widgets.h"

namespace tk::detail {
namespace {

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
    QString columnDescription(int /*column*/) const override { return {}; }
    QString rowDescription(int /*row*/) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Grid()->columns; }
    int rowCount() const override {
        return Grid()->columns > 0 ? childCount() / Grid()->columns : 0;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int /*column*/) const override { return false; }
    bool isRowSelected(int /*row*/) const override { return false; }
    bool selectRow(int /*row*/) override { return false; }
    bool selectColumn(int /*column*/) override { return false; }
    bool unselectRow(int /*row*/) override { return false; }
    bool unselectColumn(int /*column*/) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* /*event*/) override {}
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
    QRect characterRect(int /*offset*/) const override { return rect(); }
    int offsetAtPoint(const QPoint& point) const override {
        return rect().contains(point) ? 0 : -1;
    }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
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

}  // namespace

QAccessibleInterface* NewWindowAccessible(QWidget* window) {
    return new WindowAccessible(window);
}

QAccessibleInterface* NewGridAccessible(GridWidget* grid) {
    return new GridAccessible(grid);
}

QAccessibleInterface* NewCellAccessible(QWidget* cell) {
    return new CellAccessible(cell);
}

QAccessibleInterface* NewNamedLabelAccessible(QWidget* label) {
    return new ControlAccessible(label, QAccessible::Client);
}

QAccessibleInterface* NewCoverableAccessible(QWidget* control, QAccessible::Role role) {
    return new CoverableAccessible(control, role);
}

QAccessibleInterface* NewAnnouncerAccessible(QWidget* announcer) {
    return new AnnouncerAccessible(announcer);
}

bool NamesFromText(const QAccessibleInterface* interface) {
    return dynamic_cast<const ControlAccessible*>(interface) != nullptr;
}

}  // namespace tk::detail
