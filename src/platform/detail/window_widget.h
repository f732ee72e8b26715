// The Qt widgets behind a window: the widget with its menu bar, the surface that shows the program's drawing,
// scaled to the widget's size, and the one top-level window of the run that holds the mode windows in turn.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/detail/surface.h"
#include "platform/window.h"

class QAction;
class QMenuBar;
class QKeyEvent;
class QScrollBar;
class QTimer;

namespace kesta::platform::detail {

class SurfaceWidget;

/// The pixels behind a surface's image, which may be larger than the image.
struct SurfaceMemory {
    std::unique_ptr<uchar[]> Bytes;
    std::size_t Size = 0;
};

class WindowWidget : public QWidget {
    Q_OBJECT

public:
    WindowWidget(Window& window, int height, QWidget* ownerWidget);
    ~WindowWidget() override;

    Window& Owner() const { return window_; }
    SurfaceWidget& Surface() const { return *surface_; }
    int LogicalHeight() const { return height_; }

    void SetMenu(const std::vector<MenuItem>& bar);
    void EnableCommand(int command, bool enabled);
    bool IsCommandEnabled(int command) const;
    void SetMenuColor(Color background, Color text);
    QMenuBar* MenuBar() const { return menuBar_; }
    /// The command whose key this is, or 0.
    int KeyCommand(const QKeyEvent& event) const;
    /// Runs a command unless it is greyed.
    void RunCommand(int command);

    /// The size at which the program's screen fits best into `available`.
    QSize FittingSize(const QRect& available) const;
    /// Scales the menu bar to the widget's size, and places it and the surface under it.
    void ScaleMenuBar();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddItems(QWidget* menu, const std::vector<MenuItem>& items);

    Window& window_;
    int height_;
    QMenuBar* menuBar_ = nullptr;
    SurfaceWidget* surface_ = nullptr;
    std::multimap<int, QAction*> actions_;  // by command: its menu items
    std::map<int, int> keys_;               // the command of each key, by its combination
    QString menuStyle_;
};

/// Draws the program's surface and turns Qt's mouse, key and timer events into the window's and panes' own.
class SurfaceWidget : public QWidget {
    Q_OBJECT

public:
    SurfaceWidget(Window& window, int height, QWidget* parent);
    ~SurfaceWidget() override;

    /// Device pixels per unit of the program's screen, and where its (0, 0) lies, in device pixels.
    double Scale() const { return scale_; }
    QPointF Origin() const { return origin_; }
    double PixelRatio() const;
    int LogicalHeight() const { return height_; }
    /// The width of the window's layout on the program's screen.
    int LogicalWidth() const { return width_; }
    /// Lays the surface out for its present size at once, as the next paint would.
    void Relayout();
    /// Asks the window for its layout width again; true when it changed.
    bool Rescale();

    Canvas MakeCanvas(const Rect& area, int dx, int dy);
    void InvalidateAll();
    void Invalidate(Pane* pane);
    /// Runs the paints that are due.
    void PaintDue();

    void AddPane(Pane* pane);
    void RemovePane(Pane* pane);
    void Capture(Pane* pane) { capture_ = pane; }
    void Release(Pane* pane);

    void AddScrollBar(ScrollBar* bar, QScrollBar* control);
    void RemoveScrollBar(ScrollBar* bar);
    void PlaceScrollBar(ScrollBar* bar, QScrollBar* control);
    void PlaceScrollBars();

    void StartTimer(void* target, int id, int milliseconds);
    void StopTimer(void* target, int id);
    void StopTimers(void* target);

    const TextRecord& Texts() const { return texts_; }
    /// The program's point under a widget position.
    QPointF ToProgram(QPointF widgetPosition) const;
    /// The widget position of a point of the program's screen.
    QPointF ToWidget(Point point) const;
    const std::vector<Pane*>& Panes() const { return panes_; }
    void SetBackground(const Brush& brush)
    {
        background_ = brush;
        InvalidateAll();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    WindowWidget& Keys() const;
    void Mouse(QMouseEvent* event, MouseAction action);
    void PaintPane(Pane* pane);
    void SchedulePaint();
    void BeginPainter();
    void EndPainter(const QRect& touched);

    Window& window_;
    int height_;
    int width_ = ScreenWidth;
    SurfaceMemory memory_;
    QImage image_;        ///< in `memory_`
    bool blank_ = false;  ///< not yet drawn on since it was laid out
    QPainter painter_;
    int painters_ = 0;
    double scale_ = 1;
    QPointF origin_;
    bool windowDue_ = true;
    std::vector<Pane*> due_;
    bool paintScheduled_ = false;
    std::vector<Pane*> panes_;
    std::vector<std::pair<ScrollBar*, QScrollBar*>> scrollBars_;
    Pane* capture_ = nullptr;
    Pane* pressed_ = nullptr;
    bool pressedOnWindow_ = false;
    std::map<std::pair<void*, int>, QTimer*> timers_;
    TextRecord texts_;
    Brush background_{.Colour = {0xc0, 0xc0, 0xc0}};
};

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
