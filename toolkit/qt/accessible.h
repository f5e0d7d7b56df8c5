// The screen-reader side of the Qt backend, shared by accessibility.cpp (what the toolkit offers)
// and accessible_objects.cpp (what a screen reader is handed for each widget). Internal to
// toolkit/qt/.
#pragma once

#include <QAccessible>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace tk::detail {

// Holds the keyboard focus in the window's place, so the focus a screen reader follows lands on
// the grid. It paints nothing and lets every mouse event through to the controls beneath; keys
// it leaves unhandled, and Qt hands them on to the window, whose handler acts on them as before.
class GridWidget : public QWidget {
  public:
    GridWidget(QWidget* window, QString name, std::vector<QPointer<QWidget>> cells,
               std::vector<QPointer<QWidget>> others, int columns)
        : QWidget(window),
          name(std::move(name)),
          cells(std::move(cells)),
          others(std::move(others)),
          columns(columns) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // Not a tab stop: with the window's focus handed here, Tab finds nowhere else to go.
        setFocusPolicy(Qt::ClickFocus);
    }

    const QString name;
    QString lastSentence;         // the description: a screen reader reads it on landing here
    QPointer<QWidget> announcer;  // made when first needed
    const std::vector<QPointer<QWidget>> cells;  // row by row
    // The window's other controls when the grid was made: each reads as not showing while
    // another covers it.
    const std::vector<QPointer<QWidget>> others;
    const int columns;

    int IndexOf(const QWidget* cell) const {
        const auto found = std::find(cells.begin(), cells.end(), cell);
        return found == cells.end() ? -1 : static_cast<int>(found - cells.begin());
    }
    bool IsOther(const QWidget* control) const {
        return std::find(others.begin(), others.end(), control) != others.end();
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

// The window's grid, if it has one, and the grid that holds a cell, if any (accessibility.cpp).
GridWidget* GridOf(const QWidget* window);
GridWidget* GridHolding(const QWidget* cell);

// What a screen reader is handed (accessible_objects.cpp):
// the window, whose children are its own but for the cells, which the grid holds;
QAccessibleInterface* NewWindowAccessible(QWidget* window);
// the grid, a table of its cells, named by its name and described by the last sentence;
QAccessibleInterface* NewGridAccessible(GridWidget* grid);
// a cell of the grid, which offers its name as text too;
QAccessibleInterface* NewCellAccessible(QWidget* cell);
// a label with an accessible name, which makes it from its text only when asked;
QAccessibleInterface* NewNamedLabelAccessible(QWidget* label);
// any other control, which reads as not showing while another covers it;
QAccessibleInterface* NewCoverableAccessible(QWidget* control, QAccessible::Role role);
// the announcer's notification, which no review of the screen reads.
QAccessibleInterface* NewAnnouncerAccessible(QWidget* announcer);
// Whether the interface is one of ours that makes a label's name from its text (a named label's,
// a cell's, a covered control's), rather than Qt's own.
bool NamesFromText(const QAccessibleInterface* interface);

}  // namespace tk::detail
