// Forms become widgets: the window and its controls made from their form (the core's forms.cpp
// binds the handlers and runs the steps around it), and copies of a control.
#include <algorithm>

#include "toolkit/qt/backend.h"
#include "toolkit/qt/screen_geometry.h"

namespace tk {

using namespace detail;

namespace {

QWidget* CreateControl(WindowWidget* window, const ControlForm& form,
                       const EventHandlers& handlers) {
    QWidget* widget = nullptr;
    if (form.kind == ControlKind::kLabel) {
        auto* label = new LabelWidget(window, handlers);
        label->text = ToQString(form.text);
        label->textColour = form.textColour;
        label->backColour = form.backColour;
        label->alignment = ToQtAlignment(form.horizontal, form.vertical);
        label->wordWrap = form.wordWrap;
        if (form.font) {
            label->setFont(ToQFont(*form.font));
        }
        widget = label;
    } else {
        auto* button = new ButtonWidget(window, handlers);
        button->setText(ToQString(form.text));
        if (form.font) {
            button->setFont(ToQFont(*form.font));
        }
        widget = button;
    }
    widget->setGeometry(form.left, form.top, std::max(form.width, 0), std::max(form.height, 0));
    widget->setVisible(form.visible);
    return widget;
}

}  // namespace

bool detail::ToolkitStarted() {
    return Kit().app != nullptr;
}

ControlRef detail::CreateFormWindow(const WindowForm& form, int left, int top,
                                    const EventHandlers& handlers,
                                    std::span<const EventHandlers> controls) {
    Toolkit& kit = Kit();
    auto* widget = new WindowWidget(form, handlers);
    widget->id = kit.nextWindowId++;
    widget->setWindowTitle(ToQString(form.caption));
    widget->SetSize(QSize(std::max(form.width, 0), std::max(form.height, 0)));
    widget->move(QPoint(left, top) + ScreenOrigin());

    WindowEntry entry{.id = widget->id, .widget = widget, .controls = {}};
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
        const ControlForm& control = form.controls[i];
        QWidget* made = CreateControl(widget, control, controls[i]);
        entry.controls.push_back({made, control.kind, std::string(control.name)});
    }
    // The form lists the top of the stacking order first.
    for (const ControlEntry& control : entry.controls) {
        control.widget->lower();
    }
    kit.windows.push_back(std::move(entry));
    // The native window is made when first asked for (its handle, in the creation handler) or
    // shown, so it goes to the display server once, in the place the creation handler gives it.
    // Made first and moved after, on X it would be reported moved and measured anew, four round
    // trips to the server before the first frame.
    return ControlRef{widget->id, 0};
}

void detail::ShowLoadedWindow(ControlRef window) {
    WidgetOf(window)->show();
}

// Nothing waits for the first frame on Qt: the accessibility bridge comes up on its own.
void detail::WindowLoaded(ControlRef /*window*/) {}

bool CopyControl(ControlRef templateRef, ControlRef& copy) {
    ControlKind kind = ControlKind::kLabel;
    QWidget* source = WidgetOf(templateRef, &kind);
    if (templateRef.control == 0) {
        Fail("a window cannot be copied as a control", templateRef);
    }
    WindowEntry& window = WindowOf(templateRef);
    QWidget* widget = nullptr;
    if (kind == ControlKind::kLabel) {
        const auto* from = static_cast<LabelWidget*>(source);
        auto* label = new LabelWidget(window.widget, from->handlers);
        label->text = from->text;
        label->textColour = from->textColour;
        label->backColour = from->backColour;
        label->alignment = from->alignment;
        label->wordWrap = from->wordWrap;
        widget = label;
    } else {
        const auto* from = static_cast<ButtonWidget*>(source);
        auto* button = new ButtonWidget(window.widget, from->handlers);
        button->setText(from->text());
        widget = button;
    }
    widget->setFont(source->font());
    widget->setGeometry(source->geometry());
    widget->hide();
    widget->stackUnder(source);
    window.controls.push_back({widget, kind, std::string()});
    copy = ControlRef{templateRef.window, static_cast<std::int32_t>(window.controls.size())};
    return true;
}

}  // namespace tk
