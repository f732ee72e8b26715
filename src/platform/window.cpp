#include "platform/window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/detail/dispatch.h"
#include "platform/detail/native.h"
#include "platform/detail/owner_widget.h"
#include "platform/detail/window_widget.h"

namespace kesta::platform {

struct WindowAccess {
    static detail::WindowWidget* Widget(const Window& window) { return window.widget_; }
    static void Paint(Window& window, Canvas& canvas) { window.Paint(canvas); }
    static void Command(Window& window, int command) { window.Command(command); }
    static void KeyDown(Window& window, const KeyEvent& key) { window.KeyDown(key); }
    static void Mouse(Window& window, const MouseEvent& event) { window.Mouse(event); }
    static void Timer(Window& window, int id) { window.Timer(id); }
    static void CloseBox(Window& window) { window.CloseBox(); }
    static int LayoutWidth(const Window& window, int available) { return window.LayoutWidth(available); }
    static void Resized(Window& window) { window.Resized(); }
    static void Shown(Window& window) { window.Shown(); }
};

namespace detail {

struct PaneAccess {
    static void Paint(Pane& pane, Canvas& canvas) { pane.Paint(canvas); }
    static void Mouse(Pane& pane, const MouseEvent& event) { pane.Mouse(event); }
    static void Timer(Pane& pane, int id) { pane.Timer(id); }
    static Rect Inner(const Pane& pane)
    {
        const Rect& p = pane.place_;
        return pane.border_ ? Rect{p.Left + 1, p.Top + 1, p.Right - 1, p.Bottom - 1} : p;
    }
    static bool Border(const Pane& pane) { return pane.border_; }
};

namespace {

/// The program's windows, and what waits for the end of the running command.
struct Registry {
    std::vector<Window*> Open;                   // in the order they were opened
    std::vector<std::unique_ptr<Window>> Owned;  // those that `Open` and `RunModeWindow` keep
    std::map<Window*, QEventLoop*> Loops;        // the mode windows' event loops
    int Depth = 0;
    bool FlushScheduled = false;
    bool EndRequested = false;
    FrameWidget* Frame = nullptr;
    std::function<void()> StartHook;
    std::function<bool(Window&, int)> LookHook;
    std::string PrintingRedirection;
    /// The memory of the largest surface that went, kept for the next surface that it holds: a new image of a large
    /// screen costs more in the system's first touch of its memory than a whole figure takes to draw.
    SurfaceMemory SpareSurface;
};

Registry& Windows()
{
    static Registry registry;
    return registry;
}

void Flush();

/// Destroys the windows that have closed, those opened last first, so that owned windows go before their owners.
void Flush()
{
    Registry& r = Windows();
    r.FlushScheduled = false;
    if (r.Depth > 0) return;  // the end of the running command schedules it again
    for (std::size_t i = r.Owned.size(); i-- > 0;) {
        if (i >= r.Owned.size() || !r.Owned[i]->IsClosing()) continue;
        std::unique_ptr<Window> window = std::move(r.Owned[i]);
        r.Owned.erase(r.Owned.begin() + static_cast<std::ptrdiff_t>(i));
        if (r.Frame != nullptr && r.Frame->Current() == NativeWidget(window.get())) r.Frame->Freeze();
        const auto loop = r.Loops.find(window.get());
        if (loop != r.Loops.end()) {
            loop->second->quit();
            r.Loops.erase(loop);
        }
        window.reset();
        i = std::min(i, r.Owned.size());
    }
}

bool AnyClosing()
{
    const auto& open = Windows().Open;
    return std::any_of(open.begin(), open.end(), [](const Window* w) { return w->IsClosing(); });
}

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

QString Hex(Color c)
{
    return QStringLiteral("#%1%2%3")
        .arg(c.Red, 2, 16, QLatin1Char('0'))
        .arg(c.Green, 2, 16, QLatin1Char('0'))
        .arg(c.Blue, 2, 16, QLatin1Char('0'));
}

/// The menu bar's line on the program's screen.
constexpr int MenuBarHeight = 20;
/// The cell height of the table text, which dialogs take for theirs.
constexpr int DialogTextHeight = 18;

/// The area of the screen that a new top-level window may take: all that the desktop leaves, less the frame and
/// the title bar that the window system adds, where it adds them.
QRect AvailableArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, ScreenWidth, ScreenHeight);
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) available.adjust(4, 30, -4, -4);
    return available;
}

}  // namespace

void ScheduleFlush()
{
    Registry& r = Windows();
    if (r.FlushScheduled) return;
    r.FlushScheduled = true;
    QMetaObject::invokeMethod(qApp, &Flush, Qt::QueuedConnection);
}

Dispatch::Dispatch()
{
    ++Windows().Depth;
}

Dispatch::~Dispatch()
{
    if (--Windows().Depth == 0 && AnyClosing()) ScheduleFlush();
}

int DispatchDepth()
{
    return Windows().Depth;
}

// ---------------------------------------------------------------------------------------------------------------

WindowWidget::WindowWidget(Window& window, int height, QWidget* ownerWidget)
    : QWidget(ownerWidget, Qt::Window), window_(window), height_(height)
{
    if (ownerWidget != nullptr) setWindowModality(Qt::WindowModal);
    // The menu bar and the surface are placed by hand (`ScaleMenuBar`), so that a resize gives the surface its
    // final size at once: a layout would place it under the bar's old height first, and paint it twice.
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(false);
    menuBar_->hide();
    surface_ = new SurfaceWidget(window, height, this);
    SetMenuColor({0xe0, 0xe0, 0xe0}, {0, 0, 0});
}

WindowWidget::~WindowWidget() = default;

QSize WindowWidget::FittingSize(const QRect& available) const
{
    const int logicalHeight = height_ + (menuBar_->isHidden() ? 0 : MenuBarHeight);
    const double scale = std::min(available.width() / double(ScreenWidth), available.height() / double(logicalHeight));
    return {static_cast<int>(std::floor(ScreenWidth * scale)), static_cast<int>(std::floor(logicalHeight * scale))};
}

void WindowWidget::AddItems(QWidget* menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        const QString text = FromWindows1252(item.Text);
        if (!item.Items.empty()) {
            auto* popup = new QMenu(text, menu);
            AddItems(popup, item.Items);
            if (auto* bar = qobject_cast<QMenuBar*>(menu)) {
                bar->addMenu(popup);
            } else {
                qobject_cast<QMenu*>(menu)->addMenu(popup);
            }
            continue;
        }
        if (item.Command == 0) {
            if (auto* popup = qobject_cast<QMenu*>(menu)) popup->addSeparator();
            continue;
        }
        const int command = item.Command;
        auto choose = [this, command] { RunCommand(command); };
        auto* action = new QAction(text, menu);
        menu->addAction(action);
        connect(action, &QAction::triggered, this, choose);
        actions_.emplace(command, action);
        if (!item.Key.empty()) {
            // The key belongs to the window rather than to the menu, so that it may differ from the text shown.
            const QKeySequence key(QString::fromStdString(item.Key), QKeySequence::PortableText);
            if (!key.isEmpty()) keys_[key[0].toCombined()] = command;
        }
    }
}

void WindowWidget::RunCommand(int command)
{
    if (!IsCommandEnabled(command) || window_.IsClosing()) return;
    Dispatch dispatch;
    WindowAccess::Command(window_, command);
}

int WindowWidget::KeyCommand(const QKeyEvent& event) const
{
    const QKeyCombination combination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
    const auto found = keys_.find(combination.toCombined());
    return found == keys_.end() ? 0 : found->second;
}

void WindowWidget::SetMenu(const std::vector<MenuItem>& bar)
{
    keys_.clear();
    actions_.clear();
    menuBar_->clear();
    AddItems(menuBar_, bar);
    menuBar_->setVisible(!bar.empty());
    ScaleMenuBar();
}

void WindowWidget::EnableCommand(int command, bool enabled)
{
    const auto [first, last] = actions_.equal_range(command);
    for (auto i = first; i != last; ++i) i->second->setEnabled(enabled);
}

bool WindowWidget::IsCommandEnabled(int command) const
{
    const auto found = actions_.find(command);
    return found != actions_.end() && found->second->isEnabled();
}

void WindowWidget::SetMenuColor(Color background, Color text)
{
    menuStyle_ = QStringLiteral(
                     "QMenuBar { background-color: %1; color: %2; font-family: 'Liberation Sans'; font-size: %3px; }"
                     "QMenuBar::item { background: transparent; padding: 0px %4px; }"
                     "QMenuBar::item:selected { background-color: #ffffff; color: #000000; }"
                     "QMenuBar::item:disabled { color: #a0a0a0; }")
                     .arg(Hex(background), Hex(text));
    ScaleMenuBar();
}

void WindowWidget::ScaleMenuBar()
{
    if (menuBar_->isHidden()) {
        surface_->setGeometry(rect());
        return;
    }
    const int logicalHeight = height_ + MenuBarHeight;
    const double scale = std::max(0.25, std::min(width() / double(ScreenWidth), height() / double(logicalHeight)));
    const int barHeight = std::min(height(), std::max(8, static_cast<int>(std::lround(MenuBarHeight * scale))));
    menuBar_->setFixedHeight(barHeight);  // a bar outside a layout keeps to its height hint otherwise
    menuBar_->setGeometry(0, 0, width(), barHeight);
    surface_->setGeometry(0, barHeight, width(), height() - barHeight);
    const int fontSize = std::max(6, static_cast<int>(std::lround(14 * scale)));
    // A new style sheet polishes the bar and its menus afresh, which a resize need not wait for at every step.
    const QString style = menuStyle_.arg(fontSize).arg(static_cast<int>(std::lround(8 * scale)));
    if (style != menuBar_->styleSheet()) menuBar_->setStyleSheet(style);
    // The popups keep to the same size of text.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(fontSize);
    for (QMenu* popup : menuBar_->findChildren<QMenu*>()) popup->setFont(font);
}

void WindowWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (window_.IsClosing()) return;
    Dispatch dispatch;
    WindowAccess::CloseBox(window_);
}

void WindowWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ScaleMenuBar();
}

// ---------------------------------------------------------------------------------------------------------------

SurfaceWidget::SurfaceWidget(Window& window, int height, QWidget* parent)
    : QWidget(parent), window_(window), height_(height)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
}

SurfaceWidget::~SurfaceWidget()
{
    if (painter_.isActive()) painter_.end();
    image_ = QImage();
    SurfaceMemory& spare = Windows().SpareSurface;
    if (memory_.Size > spare.Size) spare = std::move(memory_);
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
    const std::size_t needed = bytes(QSize(deviceWidth, deviceHeight));
    if (memory_.Size < needed) {
        image_ = QImage();
        SurfaceMemory& spare = Windows().SpareSurface;
        if (spare.Size >= needed) {
            memory_ = std::exchange(spare, SurfaceMemory{});
        } else {
            const QScreen* shown = screen();
            const std::size_t size =
                std::max(needed, shown != nullptr ? bytes(shown->geometry().size() * shown->devicePixelRatio()) : 0);
            memory_ = SurfaceMemory{std::make_unique_for_overwrite<uchar[]>(size), size};
        }
    }
    image_ = QImage(memory_.Bytes.get(), deviceWidth, deviceHeight, deviceWidth * 4, QImage::Format_RGB32);
    // Shown as the background until it is drawn on: the window's paint, which is due, fills it anyway.
    blank_ = true;
    Rescale();
    PlaceScrollBars();
    InvalidateAll();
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

Canvas SurfaceWidget::MakeCanvas(const Rect& area, int dx, int dy)
{
    if (image_.isNull()) Relayout();
    BeginPainter();
    auto state = std::make_unique<CanvasState>();
    state->Painter = &painter_;
    state->Scale = scale_;
    state->Origin = origin_ + QPointF(dx * scale_, dy * scale_);
    state->Bounds = area.Moved(-dx, -dy);
    const auto left = std::lround(origin_.x() + area.Left * scale_);
    const auto top = std::lround(origin_.y() + area.Top * scale_);
    const auto right = std::lround(origin_.x() + area.Right * scale_);
    const auto bottom = std::lround(origin_.y() + area.Bottom * scale_);
    state->DeviceClip = QRect(int(left), int(top), int(right - left), int(bottom - top)) & image_.rect();
    state->Record = &texts_;
    state->RecordDx = dx;
    state->RecordDy = dy;
    state->Done = [this](const QRect& touched) { EndPainter(touched); };
    return Canvas(std::move(state));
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
            painter_.fillRect(image_.rect(), ToQColor(background_.Colour));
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
        Canvas canvas = MakeCanvas(inner, inner.Left, inner.Top);
        canvas.Fill(canvas.Bounds(), background_);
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
    // The surface has the widget's size in device pixels, so it is shown pixel for pixel, never stretched.
    const double ratio = PixelRatio();
    const QRectF target = QRectF(event->rect());
    const QRectF source(target.x() * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio);
    painter.drawImage(target, image_, source);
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

// ---------------------------------------------------------------------------------------------------------------

QWidget* NativeWidget(const Window* window)
{
    return window == nullptr ? nullptr : WindowAccess::Widget(*window);
}

std::vector<PaintedText> PaintedTexts(const Window& window)
{
    std::vector<PaintedText> result;
    for (const auto& entry : WindowAccess::Widget(window)->Surface().Texts().Texts()) {
        result.push_back({entry.Text, entry.Box});
    }
    return result;
}

std::vector<Window*> OpenWindows()
{
    return Windows().Open;
}

Window* WindowOf(const QWidget* widget)
{
    // A dialog's parent may be a window's widget; the dialog is not part of that window. A mode window lies
    // inside the frame, which stands for the mode window that it shows.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const auto* found = qobject_cast<const WindowWidget*>(w)) return &found->Owner();
        if (w->isWindow()) {
            const auto* frame = qobject_cast<const FrameWidget*>(w);
            return frame != nullptr && frame->Current() != nullptr ? &frame->Current()->Owner() : nullptr;
        }
    }
    return nullptr;
}

WidgetPoint MapToWidget(const Window& window, Point point)
{
    SurfaceWidget& surface = WindowAccess::Widget(window)->Surface();
    // The middle of the program's pixel, which maps back to the same pixel at any scale of 1 or more.
    const QPointF middle = surface.ToWidget(Point{point.X + 0.5, point.Y + 0.5});
    const QPoint at(static_cast<int>(std::floor(middle.x())), static_cast<int>(std::floor(middle.y())));
    QWidget* target = surface.childAt(at);
    if (target == nullptr) return {&surface, at.x(), at.y()};
    const QPoint local = target->mapFrom(&surface, at);
    return {target, local.x(), local.y()};
}

double WidgetScale(const Window* window)
{
    // A box shown before its window is, such as one about the command line, has the scale that the window will
    // take, as large as the screen allows; never less than 1.
    if (window == nullptr || !WindowAccess::Widget(*window)->window()->isVisible()) {
        const QRect area = AvailableArea();
        return std::max(
            1.0, std::min(area.width() / double(ScreenWidth), area.height() / double(ScreenHeight + MenuBarHeight)));
    }
    const SurfaceWidget& surface = WindowAccess::Widget(*window)->Surface();
    return surface.Scale() / surface.PixelRatio();
}

double TakeOwnersScale(QWidget* box, const Owner& owner)
{
    // The table text of the canvas: "Times", a cell of 18 of the program's pixels, at the window's scale. It is
    // hinted as controls' texts are, for the sake of small sizes.
    // A box that a dialog opens is at the dialog's scale.
    const Dialog* dialog = owner.OwnerDialog();
    return TakeScale(box, dialog != nullptr ? DialogScale(*dialog) : WidgetScale(owner.OwnerWindow()));
}

double TakeScale(QWidget* box, double scale)
{
    scale = std::max(0.75, scale);
    QFont font = DeviceFont(Font{.Face = Typeface::Times, .Height = DialogTextHeight}, DialogTextHeight * scale);
    font.setHintingPreference(QFont::PreferDefaultHinting);
    box->setFont(font);
    return scale;
}

void SetStartHook(std::function<void()> hook)
{
    Windows().StartHook = std::move(hook);
}

void RunStartHook()
{
    if (Windows().StartHook) Windows().StartHook();
}

void SetLookHook(std::function<bool(Window&, int)> hook)
{
    Windows().LookHook = std::move(hook);
}

bool RunLookHook(Window& window, int look)
{
    return Windows().LookHook && Windows().LookHook(window, look);
}

namespace {

/// Closes what is open, again and again, until the mode loop has ended: a command that was running when its
/// dialog closed may still open another.
void CloseEverything()
{
    Registry& r = Windows();
    if (!r.EndRequested || qApp == nullptr) return;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (WindowOf(modal) == nullptr || qobject_cast<WindowWidget*>(modal) == nullptr) modal->close();
    }
    for (Window* window : r.Open) window->Close();
    if (!r.Open.empty() || QApplication::activeModalWidget() != nullptr) QTimer::singleShot(1, qApp, &CloseEverything);
}

}  // namespace

void EndProgram()
{
    Windows().EndRequested = true;
    QTimer::singleShot(0, qApp, &CloseEverything);
}

bool EndRequested()
{
    return Windows().EndRequested;
}

void ResetEndRequest()
{
    Windows().EndRequested = false;
}

// ---------------------------------------------------------------------------------------------------------------

FrameWidget::FrameWidget() : QWidget(nullptr, Qt::Window)
{
    auto* layout = new QStackedLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

FrameWidget::~FrameWidget()
{
    Windows().Frame = nullptr;
}

FrameWidget* FrameWidget::Existing()
{
    return Windows().Frame;
}

FrameWidget& FrameWidget::Get()
{
    Registry& r = Windows();
    if (r.Frame == nullptr) {
        r.Frame = new FrameWidget;
        // Widgets must go before the application does; a run that starts afresh makes its own frame.
        qAddPostRoutine([] { delete Windows().Frame; });
    }
    return *r.Frame;
}

void FrameWidget::Freeze()
{
    setUpdatesEnabled(false);
}

void FrameWidget::Adopt(WindowWidget* widget)
{
    QPointer<WindowWidget> old = current_;
    auto* stack = static_cast<QStackedLayout*>(layout());
    widget->setParent(this, Qt::Widget);
    stack->addWidget(widget);
    current_ = widget;
    setWindowTitle(widget->windowTitle());
    if (!isVisible()) {
        // As large as the screen allows; a screen taller than the program's shape leaves its height free.
        const QRect available = AvailableArea();
        const int logicalHeight = widget->FittingSize(QRect(0, 0, ScreenWidth, ScreenWidth)).height();
        const int height = std::min(available.height(), available.width() * logicalHeight / ScreenWidth);
        setGeometry(QRect(available.topLeft(), QSize(available.width(), height)));
    }
    // The new contents are laid out and painted before they are seen, so that no blank frame shows between modes.
    widget->setGeometry(rect());
    stack->setCurrentWidget(widget);
    widget->Surface().Relayout();
    widget->Surface().PaintDue();
    if (old != nullptr && old != widget) old->hide();
    setUpdatesEnabled(true);
    if (!isVisible()) show();
    raise();
    activateWindow();
    widget->Surface().setFocus();
}

void FrameWidget::closeEvent(QCloseEvent* event)
{
    if (current_ == nullptr || current_->Owner().IsClosing()) {
        if (Windows().EndRequested) return event->accept();
        return event->ignore();
    }
    event->ignore();
    Dispatch dispatch;
    WindowAccess::CloseBox(current_->Owner());
}

void RedirectPrinting(const std::string& pdfPath)
{
    Windows().PrintingRedirection = pdfPath;
}

const std::string& PrintingRedirection()
{
    return Windows().PrintingRedirection;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------------

Window::Window(std::string_view title, int height, Window* owner)
    : owner_(owner), widget_(new detail::WindowWidget(*this, height, owner ? owner->widget_ : nullptr))
{
    SetTitle(title);
    detail::Windows().Open.push_back(this);
}

Window::~Window()
{
    auto& r = detail::Windows();
    // Owned windows go first: their widgets are children of this one's.
    for (std::size_t i = r.Owned.size(); i-- > 0;) {
        if (i < r.Owned.size() && r.Owned[i]->Owner() == this) {
            std::unique_ptr<Window> owned = std::move(r.Owned[i]);
            r.Owned.erase(r.Owned.begin() + static_cast<std::ptrdiff_t>(i));
            owned.reset();
            i = std::min(i, r.Owned.size());
        }
    }
    std::erase(r.Open, this);
    delete widget_;
}

void Window::SetTitle(std::string_view title)
{
    SetTitle(title, {}, {});
}

void Window::SetTitle(std::string_view before, const std::filesystem::path& fileName, std::string_view after)
{
    const QString title = detail::FromWindows1252(before) + detail::FromPath(fileName) + detail::FromWindows1252(after);
    widget_->setWindowTitle(title);
    if (auto* frame = detail::FrameWidget::Existing(); frame != nullptr && frame->Current() == widget_) {
        frame->setWindowTitle(title);
    }
}

std::string Window::Title() const
{
    return detail::ToWindows1252(widget_->windowTitle());
}

Rect Window::Bounds() const
{
    return {0, 0, Width(), widget_->LogicalHeight()};
}

int Window::Width() const
{
    return widget_->Surface().LogicalWidth();
}

void Window::SetMenu(const std::vector<MenuItem>& bar)
{
    widget_->SetMenu(bar);
}

void Window::EnableCommand(int command, bool enabled)
{
    widget_->EnableCommand(command, enabled);
}

bool Window::IsCommandEnabled(int command) const
{
    return widget_->IsCommandEnabled(command);
}

void Window::SetMenuColor(Color background, Color text)
{
    widget_->SetMenuColor(background, text);
}

Canvas Window::Draw()
{
    return widget_->Surface().MakeCanvas(Bounds(), 0, 0);
}

void Window::Invalidate()
{
    widget_->Surface().InvalidateAll();
}

void Window::LayoutChanged()
{
    detail::SurfaceWidget& surface = widget_->Surface();
    if (!surface.Rescale()) return;
    surface.PlaceScrollBars();
    surface.InvalidateAll();
}

void Window::SetBackground(const Brush& brush)
{
    widget_->Surface().SetBackground(brush);
}

void Window::StartTimer(int id, int milliseconds)
{
    widget_->Surface().StartTimer(this, id, milliseconds);
}

void Window::StopTimer(int id)
{
    widget_->Surface().StopTimer(this, id);
}

void Window::Close()
{
    if (closing_) return;
    closing_ = true;
    for (Window* window : detail::OpenWindows()) {
        if (window->owner_ == this) window->Close();
    }
    widget_->Surface().StopTimers(this);
    for (Pane* pane : widget_->Surface().Panes()) widget_->Surface().StopTimers(pane);
    // A mode window stays on show in the frame until the next one takes its place.
    auto* frame = detail::FrameWidget::Existing();
    if (frame == nullptr || frame->Current() != widget_) widget_->hide();
    if (owner_ != nullptr && !owner_->closing_) owner_->OwnedWindowClosed();
    if (detail::DispatchDepth() == 0) detail::ScheduleFlush();
}

// ---------------------------------------------------------------------------------------------------------------

Pane::Pane(Window& window, const Rect& place, bool border) : window_(window), place_(place), border_(border)
{
    window_.widget_->Surface().AddPane(this);
}

Pane::~Pane()
{
    window_.widget_->Surface().RemovePane(this);
}

void Pane::SetPlace(const Rect& place)
{
    if (place == place_) return;
    place_ = place;
    window_.widget_->Surface().InvalidateAll();
}

Rect Pane::Bounds() const
{
    const Rect inner = detail::PaneAccess::Inner(*this);
    return {0, 0, inner.Width(), inner.Height()};
}

Canvas Pane::Draw()
{
    const Rect inner = detail::PaneAccess::Inner(*this);
    return window_.widget_->Surface().MakeCanvas(inner, inner.Left, inner.Top);
}

void Pane::Invalidate()
{
    window_.widget_->Surface().Invalidate(this);
}

void Pane::CaptureMouse()
{
    window_.widget_->Surface().Capture(this);
}

void Pane::ReleaseMouse()
{
    window_.widget_->Surface().Release(this);
}

void Pane::StartTimer(int id, int milliseconds)
{
    window_.widget_->Surface().StartTimer(this, id, milliseconds);
}

void Pane::StopTimer(int id)
{
    window_.widget_->Surface().StopTimer(this, id);
}

// ---------------------------------------------------------------------------------------------------------------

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

void ScrollBar::Step(ScrollStep step)
{
    constexpr QAbstractSlider::SliderAction actions[] = {
        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepSub,
        QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum,
    };
    control_->Bar->triggerAction(actions[static_cast<int>(step)]);
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

void Show(Window& window)
{
    auto* widget = static_cast<detail::WindowWidget*>(detail::NativeWidget(&window));
    if (window.Owner() != nullptr) {
        // Over the top-level window that holds the owner, at its size and in its state.
        const QWidget* over = detail::NativeWidget(window.Owner())->window();
        widget->setGeometry(over->geometry());
        if (over->isFullScreen()) {
            widget->showFullScreen();
        } else if (over->isMaximized()) {
            widget->showMaximized();
        } else {
            widget->show();
        }
    } else {
        const QRect available = detail::AvailableArea();
        widget->setGeometry(QRect(available.topLeft(), widget->FittingSize(available)));
        widget->show();
    }
    widget->raise();
    widget->activateWindow();
    widget->Surface().setFocus();
}

/// Tells the window that it is on the screen, once the events that showing it brought have been handled.
void TellShown(Window& window)
{
    QPointer<QWidget> widget = detail::NativeWidget(&window);
    QMetaObject::invokeMethod(
        widget,
        [&window, widget] {
            if (widget == nullptr || window.IsClosing()) return;
            detail::Dispatch dispatch;
            WindowAccess::Shown(window);
        },
        Qt::QueuedConnection);
}

}  // namespace

void OpenWindow(std::unique_ptr<Window> window)
{
    Window& opened = *window;
    detail::Windows().Owned.push_back(std::move(window));
    if (opened.IsClosing()) {
        detail::ScheduleFlush();
        return;
    }
    Show(opened);
    TellShown(opened);
}

bool RunModeWindow(std::unique_ptr<Window> window)
{
    Window* running = window.get();
    auto& r = detail::Windows();
    QEventLoop loop;
    r.Loops[running] = &loop;
    r.Owned.push_back(std::move(window));
    if (running->IsClosing()) {
        detail::ScheduleFlush();
    } else {
        detail::FrameWidget::Get().Adopt(WindowAccess::Widget(*running));
        TellShown(*running);
    }
    if (r.Loops.contains(running)) loop.exec();
    return !r.EndRequested;
}

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

}  // namespace kesta::platform
