// The surface that shows the program's drawing, scaled to the widget's size.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/detail/surface.h"
#include "platform/window.h"

class QKeyEvent;
class QScrollBar;
class QTimer;

namespace kesta::platform {
class Pane;
class ScrollBar;
}  // namespace kesta::platform

namespace kesta::platform::detail {

class WindowWidget;

/// The pixels behind a surface's image, which may be larger than the image.
struct FreeSurfaceMemory {
    void operator()(uchar* bytes) const;
};

/// Memory for a picture, in large pages where the system has them: a picture of a large screen touches tens of
/// megabytes, whose first touch in small pages costs more than drawing into it.
struct SurfaceMemory {
    static SurfaceMemory Of(std::size_t size);

    std::unique_ptr<uchar[], FreeSurfaceMemory> Bytes;
    std::size_t Size = 0;
    /// Where a picture begins in it: half a page in, which keeps its rows clear of those of Qt's own pictures as
    /// they lie in memory (see `SurfaceWidget::ClearOfTarget`), and where the last picture in it was moved to.
    std::size_t Shift = 2048;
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
    /// Makes memory ready for a window as large as this one, if none is kept: for a window that will cover it.
    void PrepareSpare() const;
    /// Asks the window for its layout width again; true when it changed.
    bool Rescale();

    /// A canvas on `area`, whose (0, 0) lies at (dx, dy); one given a background lays it over its area before
    /// anything is drawn that does not cover it all.
    Canvas MakeCanvas(const Rect& area, int dx, int dy, const Brush* background = nullptr);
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
    /// The device pixels of an area of the program's screen, within the surface.
    QRect DeviceArea(const Rect& area) const;
    void SchedulePaint();
    void BeginPainter();
    void EndPainter(const QRect& touched);
    /// The picture in `memory_`, from its shift on.
    void PlaceImage(int deviceWidth, int deviceHeight);
    /// Moves the picture within its memory if its rows lie just behind those that `painter` shows it in.
    void ClearOfTarget(const QPainter& painter);

    Window& window_;
    int height_;
    int width_ = ScreenWidth;
    SurfaceMemory memory_;
    QImage image_;        ///< in `memory_`, from its shift on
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
    CanvasState* owing_ = nullptr;  ///< the canvas that still owes its area a background
    Brush background_{.Colour = {0xc0, 0xc0, 0xc0}};
};

}  // namespace kesta::platform::detail
