// Windows scale the program's screen to their size sharply, map the mouse back, grey keys with their items,
// close after the command that closed them, and keep input back during a long run.
#include "platform/window.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/answers.h"
#include "platform/canvas.h"
#include "platform/detail/native.h"
#include "platform/long_run.h"
#include "platform/pane.h"
#include "platform/scroll_bar.h"

namespace kesta::platform {
namespace {

constexpr int Height = 690;

struct Recorder : Pane {
    using Pane::Pane;
    std::vector<MouseEvent> Events;
    void Mouse(const MouseEvent& event) override { Events.push_back(event); }
};

class TestWindow : public Window {
public:
    TestWindow() : Window("TEST", Height), pane(*this, PlaceAt(100, 200, 300, 100)) {}
    ~TestWindow() override { *destroyed = true; }

    Recorder pane;
    std::vector<int> commands;
    std::vector<KeyEvent> keys;
    int closeBoxes = 0;
    std::shared_ptr<bool> destroyed = std::make_shared<bool>(false);
    bool closeOnCommand = false;
    bool aliveAfterClose = false;

protected:
    void Command(int command) override
    {
        commands.push_back(command);
        if (closeOnCommand) {
            Close();
            aliveAfterClose = !*destroyed;
        }
    }
    void KeyDown(const KeyEvent& key) override { keys.push_back(key); }
    void CloseBox() override { ++closeBoxes; }
};

QWidget* Widget(Window& window)
{
    return detail::NativeWidget(&window);
}

QWidget* Surface(Window& window)
{
    return detail::MapToWidget(window, Point{0, 0}).Target;
}

/// Shows the window at a size and lets it paint.
void ShowAt(Window& window, int width, int height)
{
    Widget(window)->setGeometry(0, 0, width, height);
    Widget(window)->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

TEST(Window, MapsTheMouseBackAtEverySize)
{
    TestWindow window;
    const QSize sizes[] = {{1366, 768}, {1920, 1080}, {3840, 2160}, {1024, 690}, {500, 900}, {1111, 333}};
    for (const QSize size : sizes) {
        ShowAt(window, size.width(), size.height());
        // The program's screen fills the window as far as it can without distortion, centred in it to the device
        // pixel; under a desktop scale factor each of the widget's pixels is `ratio` device pixels.
        const double ratio = Widget(window)->devicePixelRatioF();
        const double width = std::lround(size.width() * ratio), height = std::lround(size.height() * ratio);
        const double scale = std::min(width / 1024.0, height / double(Height));
        const double left = std::floor((width - 1024 * scale) / 2);
        const double top = std::floor((height - Height * scale) / 2);
        window.pane.Events.clear();
        const QPointF at((left + 150.5 * scale) / ratio, (top + 250.5 * scale) / ratio);
        QMouseEvent press(QEvent::MouseButtonPress, at, Surface(window)->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(window), &press);
        ASSERT_EQ(window.pane.Events.size(), 1U) << size.width() << "x" << size.height();
        EXPECT_EQ(window.pane.Events[0].X, 50) << size.width() << "x" << size.height();
        EXPECT_EQ(window.pane.Events[0].Y, 50) << size.width() << "x" << size.height();
        QMouseEvent release(QEvent::MouseButtonRelease, at, Surface(window)->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(window), &release);
    }
}

TEST(Window, KeepsThePressedPaneUntilTheButtonIsReleased)
{
    TestWindow window;
    ShowAt(window, 1024, Height);
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, Surface(window)->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(Surface(window), &event);
    };
    send(QEvent::MouseButtonPress, {110, 210}, Qt::LeftButton);
    send(QEvent::MouseMove, {50, 150}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {50, 150}, Qt::NoButton);
    ASSERT_EQ(window.pane.Events.size(), 3U);
    EXPECT_EQ(window.pane.Events[1].X, -50) << "left of the pane while it holds the mouse";
    EXPECT_EQ(window.pane.Events[2].Action, MouseAction::Release);
}

TEST(Window, DrawsSharplyAtTheRealResolution)
{
    TestWindow window;
    for (const QSize size : {QSize(1366, 768), QSize(3840, 2160)}) {
        ShowAt(window, size.width(), size.height());
        {
            Canvas canvas = window.Draw();
            canvas.Fill(window.Bounds(), Brush{Rgb(0xffffff)});
            canvas.Select(Pen{Rgb(0x000000)});
            canvas.Line(Point{0, 300}, Point{1024, 300});
        }
        QCoreApplication::processEvents();
        // Under a desktop scale factor the widget's pixels are the desktop's, each of `ratio` device pixels.
        const double ratio = Widget(window)->devicePixelRatioF();
        const QImage shot = Widget(window)->grab().toImage();
        const QSize device(static_cast<int>(std::lround(size.width() * ratio)),
                           static_cast<int>(std::lround(size.height() * ratio)));
        ASSERT_EQ(shot.size(), device) << "shown pixel for device pixel";
        // A line one pixel of the program's screen wide is a band of whole device pixels: black or white, no grey.
        const double scale = std::min(device.width() / 1024.0, device.height() / double(Height));
        const int top = static_cast<int>(std::floor((device.height() - Height * scale) / 2));
        const int x = device.width() / 2;
        int black = 0;
        for (int y = top + static_cast<int>(295 * scale); y < top + static_cast<int>(305 * scale); ++y) {
            const QRgb pixel = shot.pixel(x, y);
            EXPECT_TRUE(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255)) << "grey at y " << y;
            black += pixel == qRgb(0, 0, 0);
        }
        EXPECT_EQ(black, std::max(1L, std::lround(scale)));
    }
}

/// A curve in a wide pen on a large screen keeps the round ends and joins of a round-capped stroke: ink all round a
/// sharp turn and beyond its ends within half the pen's width, none where a square end would reach.
TEST(Window, AWideCurveHasRoundEndsAndJoins)
{
    TestWindow window;
    const QSize size(3840, 2160);
    ShowAt(window, size.width(), size.height());
    constexpr int PenWidth = 3;
    const Point a{200, 300}, b{300, 200}, c{400, 300};
    {
        Canvas canvas = window.Draw();
        canvas.Fill(window.Bounds(), Brush{Rgb(0xffffff)});
        canvas.Select(Pen{Rgb(0x0000ff), PenWidth});
        const Point curve[] = {a, b, c};
        canvas.Polyline(curve);
    }
    QCoreApplication::processEvents();
    const double ratio = Widget(window)->devicePixelRatioF();
    const QImage shot = Widget(window)->grab().toImage();
    const double width = size.width() * ratio, height = size.height() * ratio;
    const double scale = std::min(width / 1024.0, height / double(Height));
    const QPointF origin(std::floor((width - 1024 * scale) / 2), std::floor((height - Height * scale) / 2));
    const double radius = std::lround(PenWidth * scale) / 2.0;  // in device pixels
    // The pixel at `offset` device pixels from the program's point p.
    const auto inked = [&](Point p, QPointF offset) {
        const QPointF at = origin + QPointF(p.X, p.Y) * scale + offset;
        const QRgb pixel = shot.pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
        return qBlue(pixel) > 200 && qRed(pixel) < 100;
    };
    const double s = std::sqrt(0.5);
    // Straight above the peak, outside both segments' flat ends.
    EXPECT_TRUE(inked(b, {0, -0.6 * radius}));
    EXPECT_FALSE(inked(b, {0, -1.6 * radius}));
    // Beyond the first point, against the direction of the first segment, (s, -s).
    EXPECT_TRUE(inked(a, {-0.6 * radius * s, 0.6 * radius * s}));
    EXPECT_FALSE(inked(a, {-1.6 * radius * s, 1.6 * radius * s}));
    // Where the corner of a square end would be: 0.9 r back along the segment and 0.9 r across it.
    EXPECT_FALSE(inked(a, {0, 1.8 * radius * s}));
    EXPECT_TRUE(inked(c, {0.6 * radius * s, 0.6 * radius * s}));
}

TEST(Window, NarrowsATextUntilItFitsItsBox)
{
    TestWindow window;
    ShowAt(window, 2048, 2 * Height);
    const Rect box = PlaceAt(100, 100, 60, 20);
    {
        Canvas canvas = window.Draw();
        canvas.Fill(window.Bounds(), Brush{Rgb(0xffffff)});
        canvas.Select(Font{Typeface::Times, 18});
        ASSERT_GT(canvas.TextWidth("A rather long caption"), 60);
        canvas.SetTextColor(Rgb(0x000000));
        canvas.Text(box, "A rather long caption", Align::Centre);
    }
    QCoreApplication::processEvents();
    const QImage shot = Widget(window)->grab().toImage();
    int left = shot.width(), right = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (qGray(shot.pixel(x, y)) < 128) left = std::min(left, x), right = std::max(right, x);
        }
    }
    // At scale 2 the box runs from 200 to 320 device pixels: the ink stays inside and nearly fills it.
    EXPECT_GE(left, 200);
    EXPECT_LT(right, 320);
    EXPECT_GT(right - left, 100);
    const auto texts = detail::PaintedTexts(window);
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0].Text.toStdString(), "A rather long caption");
}

TEST(Window, ForgetsTextsThatArePaintedOver)
{
    TestWindow window;
    ShowAt(window, 1024, Height);
    Canvas canvas = window.Draw();
    canvas.Select(Font{});
    canvas.Text(PlaceAt(10, 10, 100, 20), "first");
    canvas.Text(PlaceAt(10, 40, 100, 20), "second");
    canvas.Fill(PlaceAt(0, 0, 200, 35), Brush{Rgb(0xc0c0c0)});
    const auto texts = detail::PaintedTexts(window);
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0].Text.toStdString(), "second");
}

/// A pane that covers all of its area in its first drawing shows that alone; one that paints less shows the window's
/// background in the rest, not what it painted before, and forgets the texts that it no longer paints.
TEST(Window, APaneShowsTheBackgroundWhereItNoLongerPaints)
{
    struct Painted : Pane {
        using Pane::Pane;
        int Round = 0;
        void Paint(Canvas& canvas) override
        {
            if (Round == 0) {
                canvas.Fill(canvas.Bounds(), Brush{Rgb(0xff0000)});
                canvas.Select(Font{});
                canvas.Text(PlaceAt(10, 10, 100, 20), "before");
            } else {
                canvas.Fill(PlaceAt(0, 0, 20, 20), Brush{Rgb(0x0000ff)});
            }
        }
    };
    Window window("TEST", Height);
    Painted pane(window, PlaceAt(100, 200, 300, 100));
    ShowAt(window, 1024, Height);
    const auto colour = [&](int x, int y) {
        const detail::WidgetPoint at = detail::MapToWidget(window, Point{double(x), double(y)});
        return at.Target->grab().toImage().pixel(at.X, at.Y) & 0xffffff;
    };
    EXPECT_EQ(colour(350, 280), 0xff0000U);
    ASSERT_EQ(detail::PaintedTexts(window).size(), 1U);
    pane.Round = 1;
    pane.Invalidate();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(colour(105, 205), 0x0000ffU);
    EXPECT_EQ(colour(350, 280), 0xc0c0c0U);
    EXPECT_TRUE(detail::PaintedTexts(window).empty());
}

TEST(Window, AGreyedItemsKeyDoesNothing)
{
    TestWindow window;
    window.SetMenu({Popup("&File", {MenuItem{.Command = 7, .Text = "&Open\tCtrl+K", .Key = "Ctrl+K"}})});
    ShowAt(window, 1024, Height + 20);
    Widget(window)->activateWindow();
    QTest::keyClick(Surface(window), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window.commands, std::vector<int>{7});
    window.EnableCommand(7, false);
    EXPECT_FALSE(window.IsCommandEnabled(7));
    QTest::keyClick(Surface(window), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(window.commands, std::vector<int>{7});
}

TEST(Window, TakesTheCharactersThatTheModelsTextHoldsAndRefusesOthers)
{
    TestWindow window;
    ShowAt(window, 1024, Height);
    // As an input method delivers them: é and € have bytes of their own; Ω and the face have none, and a box names
    // each once its key has been handled.
    testing::Answers answers{{testing::Pressing("OK"), testing::Pressing("OK")}};
    for (const char* typed : {"\u00e9", "\u03a9", "\u20ac", "\U0001F600"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(typed));
        QApplication::sendEvent(Surface(window), &press);
    }
    ASSERT_EQ(answers.Captions(), (std::vector<std::string>{"NOTICE", "NOTICE"}));
    EXPECT_TRUE(answers.Texts()[0].starts_with("The character \u201c\u03a9\u201d (U+03A9)")) << answers.Texts()[0];
    ASSERT_EQ(window.keys.size(), 4U);
    EXPECT_EQ(window.keys[0].Character, '\xE9');
    EXPECT_EQ(window.keys[1].Character, 0) << "not a question mark that the user never typed";
    EXPECT_EQ(window.keys[2].Character, '\x80');
    EXPECT_EQ(window.keys[3].Character, 0);
}

TEST(Window, ClosesOnlyOnceTheCommandHasEnded)
{
    auto owned = std::make_unique<TestWindow>();
    TestWindow& window = *owned;
    const auto destroyed = window.destroyed;
    window.closeOnCommand = true;
    window.SetMenu({Popup("&File", {MenuItem{.Command = 9, .Text = "&Close\tCtrl+W", .Key = "Ctrl+W"}})});
    OpenWindow(std::move(owned));
    QCoreApplication::processEvents();
    QTest::keyClick(Surface(window), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(window.aliveAfterClose);
    for (int i = 0; i < 3 && !*destroyed; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(*destroyed);
}

TEST(Window, TheCloseBoxAsksTheWindow)
{
    TestWindow window;
    ShowAt(window, 1024, Height);
    Widget(window)->close();
    EXPECT_EQ(window.closeBoxes, 1);
    EXPECT_TRUE(Widget(window)->isVisible()) << "the window decides what the close box does";
}

TEST(Window, AnOwnedWindowBlocksItsOwnerWhileItIsOpen)
{
    auto ownerWindow = std::make_unique<TestWindow>();
    TestWindow& owner = *ownerWindow;
    OpenWindow(std::move(ownerWindow));
    QCoreApplication::processEvents();
    const auto destroyed = owner.destroyed;
    struct Graph : Window {
        explicit Graph(Window& owner) : Window("GRAPH", 740, &owner) {}
    };
    // A click as the window system delivers it, which modality may stop.
    const auto click = [&] {
        const detail::WidgetPoint target = detail::MapToWidget(owner, Point{150, 250});
        const QPoint at = target.Target->mapTo(Widget(owner), QPoint(target.X, target.Y));
        QTest::mouseClick(Widget(owner)->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    };
    click();
    ASSERT_FALSE(owner.pane.Events.empty()) << "a click reaches the window before";
    owner.pane.Events.clear();
    Graph& graph = Open(std::make_unique<Graph>(owner));
    QCoreApplication::processEvents();
    click();
    EXPECT_TRUE(owner.pane.Events.empty()) << "the owner is blocked";
    graph.Close();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    click();
    EXPECT_FALSE(owner.pane.Events.empty()) << "and free again once the owned window has closed";
    owner.Close();
    for (int i = 0; i < 3 && !*destroyed; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(*destroyed);
}

/// Counts the times that Qt shows a widget's surface, each a copy of its pixels to the screen.
struct PaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST(Window, AnOwnedWindowIsShownOnceAsItOpensAndItsOwnerNotAgainAsItComesAndGoes)
{
    // On a large screen each showing of a whole surface costs frames; the focus that moves between the windows
    // changes nothing on either.
    auto ownerWindow = std::make_unique<TestWindow>();
    TestWindow& owner = *ownerWindow;
    OpenWindow(std::move(ownerWindow));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const auto destroyed = owner.destroyed;
    struct Graph : Window {
        explicit Graph(Window& owner) : Window("GRAPH", 740, &owner) {}
    };
    PaintCounter ownerPaints, graphPaints;
    Surface(owner)->installEventFilter(&ownerPaints);
    Graph& graph = Open(std::make_unique<Graph>(owner));
    Surface(graph)->installEventFilter(&graphPaints);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(graphPaints.Paints, 1) << "the owned window is shown once, drawn";
    graph.Close();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(ownerPaints.Paints, 0) << "nothing changed on the owner";
    owner.Close();
    for (int i = 0; i < 3 && !*destroyed; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(*destroyed);
}

TEST(Window, ModeWindowsFollowOneAnotherInOneTopLevelWindowThatKeepsItsPlaceSizeAndState)
{
    // The user moves, resizes and maximises the window of the first mode; the next mode shows in that same window.
    struct Seen {
        QWidget* Top = nullptr;
        QWidget* Contents = nullptr;
        QRect Geometry;
        bool Maximised = false;
        QString Title;
        QSize ContentsSize;
    };
    Seen first, second;
    const auto look = [](TestWindow& window, Seen& seen) {
        QWidget* top = Widget(window)->window();
        seen = {top, Widget(window), top->geometry(), top->isMaximized(), top->windowTitle(), Widget(window)->size()};
    };
    auto opened = std::make_unique<TestWindow>();
    TestWindow* running = opened.get();
    QTimer::singleShot(0, [&, running] {
        QWidget* top = Widget(*running)->window();
        top->setGeometry(37, 21, 900, 640);
        top->showMaximized();
        running->SetTitle("FIRST");
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        look(*running, first);
        running->Close();
    });
    EXPECT_TRUE(RunModeWindow(std::move(opened)));
    opened = std::make_unique<TestWindow>();
    opened->SetTitle("SECOND");
    running = opened.get();
    QTimer::singleShot(0, [&, running] {
        look(*running, second);
        running->Close();
    });
    EXPECT_TRUE(RunModeWindow(std::move(opened)));
    ASSERT_NE(first.Top, nullptr);
    EXPECT_EQ(second.Top, first.Top);
    EXPECT_NE(second.Top, second.Contents) << "the mode window is the contents, not the top-level window";
    EXPECT_EQ(second.Geometry, first.Geometry);
    EXPECT_EQ(second.Maximised, first.Maximised);
    EXPECT_EQ(first.Title, "FIRST");
    EXPECT_EQ(second.Title, "SECOND");
    EXPECT_TRUE(second.Maximised);
    EXPECT_EQ(second.ContentsSize, second.Geometry.size()) << "the mode window fills the top-level window";
}

TEST(Window, AWindowThatAModeWindowOwnsCoversItInTheProgramsOneWindowAndGivesItBackAsItWas)
{
    // While it is open the owned window is what the top-level window shows, with its title and close box; the
    // mode window then comes back with its picture, which nothing draws again.
    struct Graph : Window {
        explicit Graph(Window& owner) : Window("GRAPH", 740, &owner) {}
        int paints = 0, closeBoxes = 0;
        void Paint(Canvas& canvas) override
        {
            ++paints;
            canvas.Fill(canvas.Bounds(), Brush{.Colour = {200, 30, 30}});
        }
        void CloseBox() override { ++closeBoxes; }
    };
    struct Mode : TestWindow {
        int paints = 0;
        void Paint(Canvas& canvas) override
        {
            ++paints;
            canvas.Fill(PlaceAt(40, 40, 300, 200), Brush{.Colour = {20, 120, 40}});
        }
    };
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    auto opened = std::make_unique<Mode>();
    Mode& mode = *opened;
    QTimer::singleShot(0, [&] {
        settle();
        QWidget* top = Widget(mode)->window();
        const int modePaints = mode.paints;
        PaintCounter shown;
        Graph& graph = Open(std::make_unique<Graph>(mode));
        Surface(graph)->installEventFilter(&shown);
        settle();
        EXPECT_EQ(Widget(graph)->window(), top);
        EXPECT_EQ(top->windowTitle(), "GRAPH");
        EXPECT_EQ(Widget(graph)->size(), top->size());
        EXPECT_FALSE(Widget(mode)->isVisible());
        EXPECT_EQ(graph.paints, 1);
        EXPECT_EQ(shown.Paints, 1) << "shown once, drawn";
        EXPECT_EQ(top->grab().toImage().pixelColor(top->width() / 2, top->height() / 2), QColor(200, 30, 30));
        top->close();
        EXPECT_EQ(graph.closeBoxes, 1) << "the close box is the owned window's";
        EXPECT_EQ(mode.closeBoxes, 0);
        graph.Close();
        settle();
        EXPECT_TRUE(Widget(mode)->isVisible());
        EXPECT_EQ(top->windowTitle(), "TEST");
        EXPECT_EQ(mode.paints, modePaints) << "the mode window is not drawn again";
        const detail::WidgetPoint inside = detail::MapToWidget(mode, Point{190, 140});
        EXPECT_EQ(top->grab().toImage().pixelColor(inside.Target->mapTo(top, QPoint(inside.X, inside.Y))),
                  QColor(20, 120, 40))
            << "its picture is back";
        mode.Close();
    });
    EXPECT_TRUE(RunModeWindow(std::move(opened)));
}

/// A window that takes whatever width its shape offers, as a table or a plot along the distance does.
class WideWindow : public TestWindow {
public:
    int resizes = 0;

protected:
    int LayoutWidth(int available) const override { return available; }
    void Resized() override { ++resizes; }
};

TEST(Window, AWideShapeGivesItsWidthToAWindowThatTakesItAndCentresOneThatDoesNot)
{
    // 690 high at scale 1: a shape of 2048 × 690 leaves 2048 of the program's screen beside the height.
    WideWindow wide;
    ShowAt(wide, 2048, Height);
    EXPECT_EQ(wide.Width(), 2048);
    EXPECT_EQ(wide.Bounds(), (Rect{0, 0, 2048, Height}));
    EXPECT_EQ(wide.resizes, 1);
    // Mouse positions past 1024 come back as they are, on the window's own pane and beyond it.
    const auto pressAt = [](Window& window, QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, Surface(window)->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(window), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Surface(window)->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Surface(window), &release);
    };
    wide.pane.SetPlace(PlaceAt(1600, 200, 300, 100));
    pressAt(wide, {1650.5, 250.5});
    ASSERT_FALSE(wide.pane.Events.empty());
    EXPECT_EQ(wide.pane.Events[0].X, 50);
    EXPECT_EQ(wide.pane.Events[0].Y, 50);

    // The same shape shows a window of 1024 in the middle, at the same scale.
    TestWindow narrow;
    ShowAt(narrow, 2048, Height);
    EXPECT_EQ(narrow.Width(), ScreenWidth);
    pressAt(narrow, {512 + 150.5, 250.5});
    ASSERT_FALSE(narrow.pane.Events.empty());
    EXPECT_EQ(narrow.pane.Events[0].X, 50);

    // A shape narrower than the program's screen scales it down by the width; the wide window is 1024 again.
    ShowAt(wide, 800, Height);
    EXPECT_EQ(wide.Width(), ScreenWidth);
    EXPECT_EQ(wide.resizes, 2);
}

/// A window of whole cells, which asks for more width than it may have.
class CellWindow : public TestWindow {
protected:
    int LayoutWidth(int available) const override { return WidestLayout(available) + 100; }
};

TEST(Window, AWindowWiderThanItsHeightLeavesIsDrawnSmallerCentredInItsHeight)
{
    CellWindow window;
    ShowAt(window, 2048, Height);
    // The shape leaves 2048 beside the height; the window may take an eighth more, and no further.
    ASSERT_EQ(window.Width(), 2048 + 2048 / 7);
    const double scale = 2048.0 / window.Width();
    const double top = std::floor((Height - Height * scale) / 2);
    EXPECT_GT(top, 40) << "the height left over lies above and below";
    const QPointF at(1900.5 * scale, top + 250.5 * scale);
    window.pane.SetPlace(PlaceAt(1850, 200, 300, 100));
    QMouseEvent press(QEvent::MouseButtonPress, at, Surface(window)->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Surface(window), &press);
    ASSERT_EQ(window.pane.Events.size(), 1U);
    EXPECT_EQ(window.pane.Events[0].X, 50);
    EXPECT_EQ(window.pane.Events[0].Y, 50);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Surface(window)->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(Surface(window), &release);
}

TEST(Window, ScrollBarsGrowWithTheScaleAndKeepTheirArrowsInProportion)
{
    TestWindow window;
    ScrollBar bar(window, Orientation::Horizontal, PlaceAt(100, 600, 400, 20), nullptr);
    bar.SetRange(0, 10);
    const auto arrow = [&] {
        auto* control = Surface(window)->findChild<QScrollBar*>();
        QStyleOptionSlider option;
        option.initFrom(control);
        option.orientation = Qt::Horizontal;
        option.minimum = 0;
        option.maximum = 10;
        option.rect = control->rect();
        return control->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, control);
    };
    ShowAt(window, 1024, Height);
    const QRect small = arrow();
    ShowAt(window, 3072, 3 * Height);
    const QRect large = arrow();
    EXPECT_EQ(small.height(), 20);
    EXPECT_EQ(large.height(), 60);
    EXPECT_EQ(small.width(), small.height()) << "a square arrow button at every scale";
    EXPECT_EQ(large.width(), large.height());
}

TEST(LongRun, StopsAtARightButtonPressAndKeepsOtherInputForLater)
{
    TestWindow window;
    ShowAt(window, 1024, Height);
    {
        LongRun run(window);
        EXPECT_FALSE(run.StopRequested());
        QCoreApplication::postEvent(Surface(window), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
        const QPointF at(500, 300);
        QCoreApplication::postEvent(Surface(window),
                                    new QMouseEvent(QEvent::MouseButtonPress, at, Surface(window)->mapToGlobal(at),
                                                    Qt::RightButton, Qt::RightButton, Qt::NoModifier));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the look reads the queue 30 times a second
        EXPECT_TRUE(run.StopRequested());
        EXPECT_TRUE(window.keys.empty()) << "no input is handled during the run";
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(window.keys.size(), 1U);
    EXPECT_EQ(window.keys[0].Code, Key::Down);
}

TEST(LongRun, CountsItsLooksForTheScenarioDriversStop)
{
    TestWindow window;
    ShowAt(window, 1024, Height);
    // The driver's "stop 3": the right button goes down at the third look, and that look sees it at once.
    detail::SetLookHook([](Window& running, int look) {
        if (look != 3) return false;
        QWidget* surface = Surface(running);
        const QPointF at(500, 300);
        QCoreApplication::postEvent(surface, new QMouseEvent(QEvent::MouseButtonPress, at, surface->mapToGlobal(at),
                                                             Qt::RightButton, Qt::RightButton, Qt::NoModifier));
        return true;
    });
    LongRun run(window);
    EXPECT_FALSE(run.StopRequested());
    EXPECT_FALSE(run.StopRequested());
    EXPECT_TRUE(run.StopRequested());
    detail::SetLookHook({});
}

}  // namespace
}  // namespace kesta::platform
