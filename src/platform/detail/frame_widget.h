// The one top-level window of the run, which holds the mode windows in turn.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/detail/window_widget.h"

namespace kesta::platform::detail {

/// The one top-level window of the run: it shows the mode window in force, or a window that covers it, with its
/// title, and answers its close box for it. A mode change swaps the contents and keeps the place, size and state of
/// the window.
class FrameWidget : public QWidget {
    Q_OBJECT

public:
    /// The frame, made on first use as large as the screen allows.
    static FrameWidget& Get();
    static FrameWidget* Existing();
    ~FrameWidget() override;

    /// Shows `widget` in place of the last mode window, painted before it is seen.
    void Adopt(WindowWidget* widget);
    /// The mode window in force.
    WindowWidget* Current() const { return current_; }
    /// Shows `widget`, a window owned by the one on show, over it until it closes: painted before it is seen, in
    /// the same place, size and state, and drawn through the same pixels, which a window of its own would have to
    /// be given afresh.
    void Cover(WindowWidget* widget);
    /// Takes away a window that covers others, and shows again the one that it covered, as it was.
    void Uncover(WindowWidget* widget);
    bool Covers(const WindowWidget* widget) const;
    /// The window on show: the last that covers the mode window, or the mode window.
    WindowWidget* Top() const;
    /// Holds the last picture on show until the next mode window is in place.
    void Freeze();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FrameWidget();
    /// Brings `widget`, in the stack already, on show at the frame's size.
    void ShowOnTop(WindowWidget* widget);

    QPointer<WindowWidget> current_;
    std::vector<QPointer<WindowWidget>> covering_;  // in the order they opened
};

}  // namespace kesta::platform::detail
