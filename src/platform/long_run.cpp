#include "platform/long_run.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/detail/dispatch.h"
#include "platform/detail/native.h"
#include "platform/window.h"

namespace kesta::platform {
namespace {

bool IsInput(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: return true;
        default: return false;
    }
}

/// Keeps the user's input back while the run looks at the queue, and notes a press of the right button.
class InputHold : public QObject {
public:
    explicit InputHold(Window& window) : window_(window) {}

    ~InputHold() override
    {
        // What was held back goes to its receivers once the run has ended.
        for (auto& [receiver, event] : held_) {
            if (receiver) {
                QCoreApplication::postEvent(receiver, event.release());
            }
        }
    }

    bool Stopped() const { return stopped_; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Timer) return true;  // timers tick again after the run
        if (!IsInput(event->type())) return false;
        const bool rightButton =
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
             event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        if (rightButton && InWindow(receiver)) {
            // The press that stops the run, and its release, are spent on it: they reach no window afterwards,
            // where the run's result may by then have opened a window that blocks this one.
            stopped_ = stopped_ || event->type() == QEvent::MouseButtonPress;
            return true;
        }
        held_.emplace_back(receiver, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    bool InWindow(QObject* receiver) const
    {
        // A mode window lies inside the frame, whose top-level widget is that of the window system.
        const QWidget* own = detail::NativeWidget(&window_);
        if (own != nullptr) own = own->window();
        if (auto* widget = qobject_cast<QWidget*>(receiver)) return widget->window() == own;
        if (auto* window = qobject_cast<QWindow*>(receiver)) return own != nullptr && own->windowHandle() == window;
        return false;
    }

    Window& window_;
    bool stopped_ = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace

namespace {
int runningLongRuns = 0;
}  // namespace

bool detail::LongRunActive()
{
    return runningLongRuns > 0;
}

struct LongRun::Impl {
    Window& Running;
    InputHold Hold;
    QElapsedTimer SinceShown;
    int Looks = 0;
    explicit Impl(Window& window) : Running(window), Hold(window) {}
};

LongRun::LongRun(Window& window) : impl_(std::make_unique<Impl>(window))
{
    impl_->SinceShown.start();
    ++runningLongRuns;
}

LongRun::~LongRun()
{
    --runningLongRuns;
}

bool LongRun::StopRequested()
{
    Impl& run = *impl_;
    ++run.Looks;
    const bool posted = detail::RunLookHook(run.Running, run.Looks);
    // A program that is asked to end stops its run as a right-button press would.
    if (run.Hold.Stopped() || detail::EndRequested()) return true;
    if (!posted && run.SinceShown.elapsed() < 33) return false;
    run.SinceShown.restart();
    // Only the drawing is shown and the queue read; input is kept for later.
    qApp->installEventFilter(&run.Hold);
    {
        detail::Dispatch dispatch;  // no window is destroyed meanwhile
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    qApp->removeEventFilter(&run.Hold);
    return run.Hold.Stopped();
}

}  // namespace kesta::platform
