/*
 * Wraps a Qt scroll bar, a child of the window's surface, and passes its moves to the program's
 * callback. Value changes arrive at one handler, connected in the constructor. SetRange and
 * SetPosition raise `Programmatic` around their Qt calls to silence that handler, while Step
 * leaves it down so that the callback runs.
 */
#include "platform/scroll_bar.h"

#include <QScrollBar>

#include "platform/detail/dispatch.h"
#include "platform/detail/surface.h"
#include "platform/detail/surface_widget.h"
#include "platform/detail/window_widget.h"
#include "platform/window.h"

namespace kesta::platform {

struct ScrollBar::Control {
    QScrollBar* Bar = nullptr;
    bool Programmatic = false;
    std::function<void()> Changed;
};

ScrollBar::ScrollBar(Window& window, Orientation orientation, const Rect& place, std::function<void()> changed)
    : window_(window), place_(place), control_(std::make_unique<Control>())
{
    auto& surface = window_.widget_->Surface();
    control_->Bar = new QScrollBar(orientation == Orientation::Horizontal ? Qt::Horizontal : Qt::Vertical, &surface);
    control_->Bar->setFocusPolicy(Qt::NoFocus);
    control_->Bar->setProperty(detail::PlacedScrollBar, true);
    control_->Changed = std::move(changed);
    Control* control = control_.get();
    // Qt calls this from within setValue and setRange, so the flag is still up when it is tested.
    // The bar is also the connection's context: deleting it ends the connection, and with it the
    // use of the raw `control`.
    QObject::connect(control->Bar, &QScrollBar::valueChanged, control->Bar, [control, &window](int) {
        if (control->Programmatic || window.IsClosing() || !control->Changed) return;
        detail::Dispatch dispatch;
        control->Changed();
    });
    surface.AddScrollBar(this, control_->Bar);
}

ScrollBar::~ScrollBar()
{
    window_.widget_->Surface().RemoveScrollBar(this);
    delete control_->Bar;
}

void ScrollBar::SetPlace(const Rect& place)
{
    place_ = place;
    window_.widget_->Surface().PlaceScrollBar(this, control_->Bar);
}

// Qt pulls the position into the new range: from 80, a change to 0..50 leaves it at 50, without a
// call of `changed`.
void ScrollBar::SetRange(int minimum, int maximum)
{
    control_->Programmatic = true;
    control_->Bar->setRange(minimum, maximum);
    control_->Programmatic = false;
}

void ScrollBar::SetSteps(int line, int page)
{
    control_->Bar->setSingleStep(line);
    control_->Bar->setPageStep(page);
}

int ScrollBar::Position() const
{
    return control_->Bar->value();
}

void ScrollBar::SetPosition(int position)
{
    control_->Programmatic = true;
    control_->Bar->setValue(position);
    control_->Programmatic = false;
}

// `step` indexes the table, which must keep the order of ScrollStep: PageBack is 2 and gives
// SliderPageStepSub.
void ScrollBar::Step(ScrollStep step)
{
    constexpr QAbstractSlider::SliderAction actions[] = {
        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepSub,
        QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum,
    };
    control_->Bar->triggerAction(actions[static_cast<int>(step)]);
}

}  // namespace kesta::platform
