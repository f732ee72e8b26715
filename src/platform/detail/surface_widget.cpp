#include "platform/detail/surface_widget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/detail/dispatch.h"
#include "platform/detail/native.h"
#include "platform/detail/owner_widget.h"
#include "platform/detail/window_access.h"
#include "platform/detail/window_registry.h"
#include "platform/detail/window_widget.h"
#include "platform/pane.h"
#include "platform/scroll_bar.h"

namespace kesta::platform::detail {

namespace {

Key ToKey(int key)
{
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return Key::Enter;
        case Qt::Key_Escape: return Key::Escape;
        case Qt::Key_Tab: return Key::Tab;
        case Qt::Key_Backspace: return Key::Backspace;
        case Qt::Key_Delete: return Key::Delete;
        case Qt::Key_Insert: return Key::Insert;
        case Qt::Key_Left: return Key::Left;
        case Qt::Key_Right: return Key::Right;
        case Qt::Key_Up: return Key::Up;
        case Qt::Key_Down: return Key::Down;
        case Qt::Key_PageUp: return Key::PageUp;
        case Qt::Key_PageDown: return Key::PageDown;
        case Qt::Key_Home: return Key::Home;
        case Qt::Key_End: return Key::End;
        default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<Key>(static_cast<int>(Key::F1) + key - Qt::Key_F1);
    return Key::Other;
}

/// A page of memory as the processor's copy sees it, and how far past its source within one a target may lie before
/// the copy slows down (32 bytes, and twice that for the next processor).
constexpr std::size_t Page = 4096, NearTarget = 64;
/// The room that a picture keeps in its memory to move within a page.
constexpr std::size_t MaxShift = Page;

}  // namespace

void FreeSurfaceMemory::operator()(uchar* bytes) const
{
    std::free(bytes);
}

SurfaceMemory SurfaceMemory::Of(std::size_t size)
{
    // Whole large pages of 2 MiB, on their boundaries, so that the system can give every one of them as one page.
    constexpr std::size_t Page = std::size_t{2} << 20;
    const std::size_t whole = (size + Page - 1) / Page * Page;
    auto* bytes = static_cast<uchar*>(std::aligned_alloc(Page, whole));
    if (bytes == nullptr) throw std::bad_alloc();
#if defined(__linux__)
    // Only advice: where the system gives no large pages the memory is as good in small ones.
    (void)madvise(bytes, whole, MADV_HUGEPAGE);
#endif
    return SurfaceMemory{std::unique_ptr<uchar[], FreeSurfaceMemory>(bytes), whole};
}

SurfaceWidget::SurfaceWidget(Window& window, int height, QWidget* parent)
    : QWidget(parent), window_(window), height_(height)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
}

namespace {

/// How many spares are kept.
constexpr std::size_t KeptSpares = 2;

/// The smallest spare memory that holds `size` bytes, or none.
SurfaceMemory TakeSpare(std::size_t size)
{
    auto& spares = Windows().SpareSurfaces;
    auto best = spares.end();
    for (auto i = spares.begin(); i != spares.end(); ++i) {
        if (i->Size >= size && (best == spares.end() || i->Size < best->Size)) best = i;
    }
    if (best == spares.end()) return {};
    SurfaceMemory taken = std::move(*best);
    spares.erase(best);
    return taken;
}

/// Keeps the memory of a surface that went, unless larger ones are kept.
void KeepSpare(SurfaceMemory memory)
{
    auto& spares = Windows().SpareSurfaces;
    spares.push_back(std::move(memory));
    std::sort(spares.begin(), spares.end(), [](const auto& a, const auto& b) { return a.Size > b.Size; });
    if (spares.size() > KeptSpares) spares.resize(KeptSpares);
}

}  // namespace

SurfaceWidget::~SurfaceWidget()
{
    if (painter_.isActive()) painter_.end();
    image_ = QImage();
    if (memory_.Size > 0) KeepSpare(std::move(memory_));
}

void SurfaceWidget::PrepareSpare() const
{
    const auto& spares = Windows().SpareSurfaces;
    if (memory_.Size == 0 ||
        std::any_of(spares.begin(), spares.end(), [&](const auto& m) { return m.Size >= memory_.Size; }))
        return;
    SurfaceMemory memory = SurfaceMemory::Of(memory_.Size);
    // Touched now, as the window under it opens, rather than while the one that covers it is first drawn.
    for (std::size_t at = 0; at < memory.Size; at += Page) memory.Bytes[at] = 0;
    KeepSpare(std::move(memory));
}

double SurfaceWidget::PixelRatio() const
{
    return devicePixelRatioF();
}

void SurfaceWidget::Relayout()
{
    const double ratio = PixelRatio();
    const int deviceWidth = std::max(1, static_cast<int>(std::lround(width() * ratio)));
    const int deviceHeight = std::max(1, static_cast<int>(std::lround(height() * ratio)));
    if (painters_ > 0) return;  // a canvas is drawing; the next paint comes back here
    if (image_.width() == deviceWidth && image_.height() == deviceHeight) return;
    // The memory holds the largest picture of the window so far, and at least its screen's, so that neither a
    // resize nor the next window needs new memory, whose first touch costs more than drawing into it.
    const auto bytes = [](QSize size) { return std::size_t(size.width()) * std::size_t(size.height()) * 4; };
    const std::size_t needed = bytes(QSize(deviceWidth, deviceHeight)) + MaxShift;
    if (memory_.Size < needed) {
        image_ = QImage();
        if (memory_.Size > 0) KeepSpare(std::move(memory_));
        memory_ = TakeSpare(needed);
        if (memory_.Size == 0) {
            const QScreen* shown = screen();
            const std::size_t screenBytes =
                shown != nullptr ? bytes(shown->geometry().size() * shown->devicePixelRatio()) + MaxShift : 0;
            memory_ = SurfaceMemory::Of(std::max(needed, screenBytes));
        }
    }
    PlaceImage(deviceWidth, deviceHeight);
    // Shown as the background until it is drawn on: the window's paint, which is due, fills it anyway.
    blank_ = true;
    Rescale();
    PlaceScrollBars();
    InvalidateAll();
}

void SurfaceWidget::PlaceImage(int deviceWidth, int deviceHeight)
{
    image_ =
        QImage(memory_.Bytes.get() + memory_.Shift, deviceWidth, deviceHeight, deviceWidth * 4, QImage::Format_RGB32);
}

void SurfaceWidget::ClearOfTarget(const QPainter& painter)
{
    // Some processors copy a row several times slower where its target lies a few bytes past its source, counted
    // within a page of 4 KiB: the backing store of a window of Qt's begins 16 bytes into its pages, and a picture
    // at the start of its own, shown at the window's top, lay exactly so. A picture begins half a page into its
    // memory, clear of that; one that lies so all the same is moved once, and its memory keeps the place.
    if (painters_ > 0) return;
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->paintDevice() == nullptr || engine->paintDevice()->devType() != QInternal::Image)
        return;
    const auto* target = static_cast<const QImage*>(engine->paintDevice());
    // Rows of other lengths than the target's come and go past one another: no place keeps clear of all of them.
    if ((target->bytesPerLine() - image_.bytesPerLine()) % Page != 0) return;
    const QPointF corner = painter.deviceTransform().map(QPointF(0, 0));
    const auto x = static_cast<qsizetype>(std::lround(corner.x())), y = static_cast<qsizetype>(std::lround(corner.y()));
    if (x < 0 || y < 0 || y >= target->height() || x >= target->width()) return;
    const auto to = reinterpret_cast<std::uintptr_t>(target->constBits() + y * target->bytesPerLine() + x * 4);
    const auto from = reinterpret_cast<std::uintptr_t>(image_.constBits());
    const std::size_t past = (to - from) % Page;
    if (past == 0 || past >= NearTarget) return;
    // Half a page away from it.
    const std::size_t shift = (memory_.Shift + past + Page / 2) % Page / NearTarget * NearTarget;
    uchar* base = memory_.Bytes.get();
    std::memmove(base + shift, base + memory_.Shift, std::size_t(image_.sizeInBytes()));
    memory_.Shift = shift;
    PlaceImage(image_.width(), image_.height());
}

bool SurfaceWidget::Rescale()
{
    const double ratio = PixelRatio();
    const double deviceWidth = std::max(1L, std::lround(width() * ratio));
    const double deviceHeight = std::max(1L, std::lround(height() * ratio));
    // The height sets the scale, unless the shape is narrower than the program's screen, or the window takes more
    // width than the height leaves; then the width does.
    const double available = deviceWidth * height_ / deviceHeight;
    int width = ScreenWidth;
    if (available >= ScreenWidth + 1) {
        const int beside = static_cast<int>(std::floor(available));
        width = std::clamp(WindowAccess::LayoutWidth(window_, beside), ScreenWidth, WidestLayout(beside));
    }
    scale_ = std::min(deviceWidth / width, deviceHeight / height_);
    origin_ =
        QPointF(std::floor((deviceWidth - width * scale_) / 2), std::floor((deviceHeight - height_ * scale_) / 2));
    if (width == width_) return false;
    width_ = width;
    Dispatch dispatch;
    WindowAccess::Resized(window_);
    return true;
}

void SurfaceWidget::PlaceScrollBars()
{
    for (auto& [bar, control] : scrollBars_) PlaceScrollBar(bar, control);
}

void SurfaceWidget::PlaceScrollBar(ScrollBar* bar, QScrollBar* control)
{
    const Rect& r = bar->place_;
    const QPointF a = ToWidget(Point{double(r.Left), double(r.Top)});
    const QPointF b = ToWidget(Point{double(r.Right), double(r.Bottom)});
    control->setGeometry(QRectF(a, b).toAlignedRect());
}

QPointF SurfaceWidget::ToProgram(QPointF position) const
{
    const double ratio = PixelRatio();
    return {(position.x() * ratio - origin_.x()) / scale_, (position.y() * ratio - origin_.y()) / scale_};
}

QPointF SurfaceWidget::ToWidget(Point point) const
{
    const double ratio = PixelRatio();
    return {(origin_.x() + point.X * scale_) / ratio, (origin_.y() + point.Y * scale_) / ratio};
}

void SurfaceWidget::BeginPainter()
{
    if (painters_++ != 0) return;
    painter_.begin(&image_);
    if (blank_) painter_.fillRect(image_.rect(), ToQColor(background_.Colour));
    blank_ = false;
}

void SurfaceWidget::EndPainter(const QRect& touched)
{
    if (!touched.isEmpty()) {
        const double ratio = PixelRatio();
        update(QRectF(touched.x() / ratio, touched.y() / ratio, touched.width() / ratio, touched.height() / ratio)
                   .toAlignedRect());
    }
    if (--painters_ == 0) {
        painter_.end();
        if (image_.size() != (size() * PixelRatio())) Relayout();
    }
}

Canvas SurfaceWidget::MakeCanvas(const Rect& area, int dx, int dy, const Brush* background)
{
    if (image_.isNull()) Relayout();
    // What a new canvas draws goes over the background that another still owes.
    if (owing_ != nullptr) LayBackground(*owing_);
    BeginPainter();
    auto state = std::make_unique<CanvasState>();
    state->Painter = &painter_;
    state->Scale = scale_;
    state->Origin = origin_ + QPointF(dx * scale_, dy * scale_);
    state->Bounds = area.Moved(-dx, -dy);
    state->DeviceClip = DeviceArea(area);
    state->Record = &texts_;
    state->RecordDx = dx;
    state->RecordDy = dy;
    state->Done = [this](const QRect& touched) { EndPainter(touched); };
    if (background != nullptr) {
        state->BackgroundDue = true;
        state->Background = *background;
        state->Owing = &owing_;
        owing_ = state.get();
    }
    return Canvas(std::move(state));
}

QRect SurfaceWidget::DeviceArea(const Rect& area) const
{
    const auto left = std::lround(origin_.x() + area.Left * scale_);
    const auto top = std::lround(origin_.y() + area.Top * scale_);
    const auto right = std::lround(origin_.x() + area.Right * scale_);
    const auto bottom = std::lround(origin_.y() + area.Bottom * scale_);
    return QRect(int(left), int(top), int(right - left), int(bottom - top)) & image_.rect();
}

void SurfaceWidget::SchedulePaint()
{
    if (paintScheduled_) return;
    paintScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            paintScheduled_ = false;
            PaintDue();
        },
        Qt::QueuedConnection);
}

void SurfaceWidget::InvalidateAll()
{
    windowDue_ = true;
    SchedulePaint();
}

void SurfaceWidget::Invalidate(Pane* pane)
{
    if (std::find(due_.begin(), due_.end(), pane) == due_.end()) due_.push_back(pane);
    SchedulePaint();
}

void SurfaceWidget::PaintDue()
{
    if (window_.IsClosing()) return;
    Dispatch dispatch;
    if (image_.isNull() || image_.size() != size() * PixelRatio()) Relayout();
    if (windowDue_) {
        windowDue_ = false;
        due_ = panes_;
        blank_ = false;  // filled here
        {
            Canvas canvas = MakeCanvas(window_.Bounds(), 0, 0);
            painter_.setClipping(false);
            // The background, but under the panes, which fill their own as they paint; a mode window's tables
            // cover most of it. A pixel's margin is filled too, as a pane's canvas may round its edges the other way.
            QRegion uncovered(image_.rect());
            for (Pane* pane : panes_) uncovered -= DeviceArea(PaneAccess::Inner(*pane)).adjusted(1, 1, -1, -1);
            for (const QRect& part : uncovered) painter_.fillRect(part, ToQColor(background_.Colour));
            texts_.Clear();
            canvas.Select(background_);
            WindowAccess::Paint(window_, canvas);
        }
        update();
    }
    // A pane may invalidate others while it paints.
    while (!due_.empty()) {
        Pane* pane = due_.front();
        due_.erase(due_.begin());
        PaintPane(pane);
    }
}

void SurfaceWidget::PaintPane(Pane* pane)
{
    const Rect inner = PaneAccess::Inner(*pane);
    {
        // The pane's background, unless what it paints first covers it all, as a table does.
        Canvas canvas = MakeCanvas(inner, inner.Left, inner.Top, &background_);
        PaneAccess::Paint(*pane, canvas);
    }
    if (PaneAccess::Border(*pane)) {
        Canvas frame = MakeCanvas(pane->Place(), 0, 0);
        frame.Select(Pen{.Colour = {0, 0, 0}});
        frame.Select(HollowBrush);
        frame.Rectangle(pane->Place());
    }
}

void SurfaceWidget::AddPane(Pane* pane)
{
    panes_.push_back(pane);
    Invalidate(pane);
}

void SurfaceWidget::RemovePane(Pane* pane)
{
    std::erase(panes_, pane);
    std::erase(due_, pane);
    if (capture_ == pane) capture_ = nullptr;
    if (pressed_ == pane) pressed_ = nullptr;
    StopTimers(pane);
}

void SurfaceWidget::Release(Pane* pane)
{
    if (capture_ == pane) capture_ = nullptr;
}

void SurfaceWidget::AddScrollBar(ScrollBar* bar, QScrollBar* control)
{
    scrollBars_.emplace_back(bar, control);
    PlaceScrollBar(bar, control);
    control->show();
}

void SurfaceWidget::RemoveScrollBar(ScrollBar* bar)
{
    std::erase_if(scrollBars_, [bar](const auto& entry) { return entry.first == bar; });
}

void SurfaceWidget::StartTimer(void* target, int id, int milliseconds)
{
    QTimer*& timer = timers_[{target, id}];
    if (timer == nullptr) {
        timer = new QTimer(this);
        const bool onWindow = target == &window_;
        connect(timer, &QTimer::timeout, this, [this, target, id, onWindow] {
            if (window_.IsClosing()) return;
            Dispatch dispatch;
            if (onWindow) {
                WindowAccess::Timer(window_, id);
            } else {
                PaneAccess::Timer(*static_cast<Pane*>(target), id);
            }
        });
    }
    timer->start(milliseconds);
}

void SurfaceWidget::StopTimer(void* target, int id)
{
    const auto found = timers_.find({target, id});
    if (found == timers_.end()) return;
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

void SurfaceWidget::StopTimers(void* target)
{
    for (auto i = timers_.begin(); i != timers_.end();) {
        if (i->first.first == target) {
            i->second->stop();
            i->second->deleteLater();
            i = timers_.erase(i);
        } else {
            ++i;
        }
    }
}

void SurfaceWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (image_.isNull() || blank_) {
        painter.fillRect(event->rect(), ToQColor(background_.Colour));
        return;
    }
    // The surface has the widget's size in device pixels, so it is shown pixel for pixel, never stretched. Only the
    // parts asked for are copied: those under the scroll bars, as they are shown, lie far apart on a large screen.
    ClearOfTarget(painter);
    const double ratio = PixelRatio();
    for (const QRect& part : event->region()) {
        const QRectF target(part);
        const QRectF source(target.x() * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio);
        painter.drawImage(target, image_, source);
    }
}

void SurfaceWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

// The surface shows no focus of its own, so the focus coming or going leaves it as it is; Qt's own handlers would
// copy the whole of a large surface to the screen again, also when a window that covers it opens or closes.
void SurfaceWidget::focusInEvent(QFocusEvent* event)
{
    event->accept();
}

void SurfaceWidget::focusOutEvent(QFocusEvent* event)
{
    event->accept();
}

void SurfaceWidget::Mouse(QMouseEvent* event, MouseAction action)
{
    if (window_.IsClosing()) return;
    const QPointF at = ToProgram(event->position());
    MouseEvent mouse{.Action = action,
                     .Control = (event->modifiers() & Qt::ControlModifier) != 0,
                     .Shift = (event->modifiers() & Qt::ShiftModifier) != 0};
    if (action != MouseAction::Move) {
        mouse.Button = event->button() == Qt::RightButton  ? MouseButton::Right
                       : event->button() == Qt::LeftButton ? MouseButton::Left
                                                           : MouseButton::None;
        if (mouse.Button == MouseButton::None) return;
    }
    const int x = static_cast<int>(std::floor(at.x())), y = static_cast<int>(std::floor(at.y()));

    Pane* target = capture_;
    bool onWindow = false;
    const bool held = event->buttons() != Qt::NoButton;
    if (target == nullptr && (action == MouseAction::Move || action == MouseAction::Release) &&
        (pressed_ != nullptr || pressedOnWindow_)) {
        target = pressed_;
        onWindow = pressedOnWindow_;
    }
    if (target == nullptr && !onWindow) {
        for (auto i = panes_.rbegin(); i != panes_.rend(); ++i) {
            if ((*i)->Place().Contains(x, y)) {
                target = *i;
                break;
            }
        }
        onWindow = target == nullptr;
    }
    if (action == MouseAction::Press || action == MouseAction::DoubleClick) {
        pressed_ = target;
        pressedOnWindow_ = onWindow;
    } else if (!held) {
        pressed_ = nullptr;
        pressedOnWindow_ = false;
    }

    Dispatch dispatch;
    if (target != nullptr) {
        const Rect inner = PaneAccess::Inner(*target);
        mouse.X = x - inner.Left;
        mouse.Y = y - inner.Top;
        PaneAccess::Mouse(*target, mouse);
    } else {
        mouse.X = x;
        mouse.Y = y;
        WindowAccess::Mouse(window_, mouse);
    }
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event)
{
    Mouse(event, MouseAction::Press);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    Mouse(event, MouseAction::Release);
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    Mouse(event, MouseAction::DoubleClick);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event)
{
    Mouse(event, MouseAction::Move);
}

bool SurfaceWidget::event(QEvent* event)
{
    // The menu's keys are the window's own: they come here as keys, not through Qt's shortcuts.
    if (event->type() == QEvent::ShortcutOverride && Keys().KeyCommand(*static_cast<QKeyEvent*>(event)) != 0) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

WindowWidget& SurfaceWidget::Keys() const
{
    return *static_cast<WindowWidget*>(parentWidget());
}

void SurfaceWidget::keyPressEvent(QKeyEvent* event)
{
    if (window_.IsClosing()) return;
    // A greyed item's key does nothing at all.
    if (const int command = Keys().KeyCommand(*event); command != 0) return Keys().RunCommand(command);
    KeyEvent key{.Code = ToKey(event->key()),
                 .Control = (event->modifiers() & Qt::ControlModifier) != 0,
                 .Shift = (event->modifiers() & Qt::ShiftModifier) != 0};
    // A character that the model's text cannot hold is refused with a word, as in a dialog's fields.
    const std::string typed = AcceptTyped(event->text()) ? ToWindows1252(event->text()) : std::string{};
    if (typed.size() == 1 && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7f) key.Character = typed[0];
    {
        Dispatch dispatch;
        WindowAccess::KeyDown(window_, key);
    }
    NoticeRefused(this, WidgetScale(&window_));
}

}  // namespace kesta::platform::detail
