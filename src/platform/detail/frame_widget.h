// The one top-level window of the run, which holds the mode windows in turn.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/detail/window_widget.h"

namespace kesta::platform::detail {

/// The one top-level window of the run: it shows the mode window in force, with its title, and answers its close
/// box for it. A mode change swaps the contents and keeps the place, size and state of the window.
class FrameWidget : public QWidget {
    Q_OBJECT

public:
    /// The frame, made on first use as large as the screen allows.
    static FrameWidget& Get();
    static FrameWidget* Existing();
    ~FrameWidget() override;

    /// Shows `widget` in place of the last mode window, painted before it is seen.
    void Adopt(WindowWidget* widget);
    WindowWidget* Current() const { return current_; }
    /// Holds the last picture on show until the next mode window is in place.
    void Freeze();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FrameWidget();
    QPointer<WindowWidget> current_;
};

}  // namespace kesta::platform::detail
