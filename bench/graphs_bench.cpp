// Painting the Twiss graph of a ring on small and very large screens, alone, with a button of its bar pressed, and as
// its window and the normalised dispersion's open over a mode window, the first of a run and later ones: the cost
// should grow with the pixels.
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "core/model/state.h"
#include "platform/detail/frame_widget.h"
#include "platform/detail/native.h"
#include "platform/detail/window_registry.h"
#include "platform/detail/window_widget.h"
#include "qt_application.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "ui/common/layout_steps.h"
#include "ui/graphs/dispersion_graph.h"
#include "ui/graphs/graph_buttons.h"
#include "ui/graphs/twiss_graph.h"

namespace {

using namespace kesta;
using ui::GraphFamily;

class Owner : public platform::Window {
public:
    Owner() : Window("OWNER", ui::ModeWindowHeight) {}
};

/// The window as its opener makes it, painted on demand.
class TwissWindow : public ui::TTwissGraphWindow {
public:
    using TTwissGraphWindow::TTwissGraphWindow;
    void PaintNow()
    {
        platform::Canvas canvas = Draw();
        Paint(canvas);
    }
};

Model& Ring(const std::string& example)
{
    static std::map<std::string, Model> rings;
    auto found = rings.find(example);
    if (found == rings.end()) {
        Model model = test::LoadExample(example);
        test::ComputeRingOptics(model);
        found = rings.emplace(example, std::move(model)).first;
    }
    return found->second;
}

/// Arguments: the window's width and height in pixels.
void TwissGraph(benchmark::State& state, const std::string& example)
{
    kesta::bench::Application();
    Model& model = Ring(example);
    ui::Session session{.Model = model};
    Owner owner;
    SetActionCode(model.State, "GT");
    TwissWindow window{owner, session, "TWISS PLOTS", "GT", GraphFamily::Twiss};
    window.Setup();
    QWidget* widget = platform::detail::NativeWidget(&window);
    widget->setGeometry(0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    widget->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    for (auto _ : state) window.PaintNow();
}
/// Opening the window at a size until Qt has shown it, then resizing it to another and back; the window goes at
/// the end of each round. Arguments: the two sizes, in pixels.
void TwissGraphOpenAndResize(benchmark::State& state, const std::string& example)
{
    kesta::bench::Application();
    Model& model = Ring(example);
    ui::Session session{.Model = model};
    Owner owner;
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    const QSize first(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QSize second(static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
    for (auto _ : state) {
        session.Graphs[GraphFamily::Twiss].clear();
        SetActionCode(model.State, "GT");
        TwissWindow window{owner, session, "TWISS PLOTS", "GT", GraphFamily::Twiss};
        window.Setup();
        QWidget* widget = platform::detail::NativeWidget(&window);
        widget->setGeometry(QRect(QPoint(0, 0), first));
        widget->show();
        settle();
        widget->resize(second);
        settle();
        widget->resize(first);
        settle();
    }
}

/// An owner shown in the program's one window at the size of the case, as a mode window is, over which graph windows
/// open. Arguments: its width and height in pixels.
class ShownOwner : public Owner {
public:
    explicit ShownOwner(const benchmark::State& state)
    {
        auto& frame = platform::detail::FrameWidget::Get();
        frame.setGeometry(0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        frame.show();
        frame.Adopt(static_cast<platform::detail::WindowWidget*>(platform::detail::NativeWidget(this)));
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

/// A graph window opened over its owner until Qt has shown it, and closed again, as the menu and Back do.
template <class W>
void GraphOpening(benchmark::State& state, W& (*open)(platform::Window&, ui::Session&))
{
    kesta::bench::Application();
    Model& model = Ring("big5000");
    ui::Session session{.Model = model};
    ShownOwner owner{state};
    for (auto _ : state) {
        session.Graphs[GraphFamily::Twiss].clear();
        W& window = open(owner, session);
        ShownOwner::Settle();
        window.Close();
        ShownOwner::Settle();
    }
}

/// The first graph window of a run: each round starts with no memory kept from windows that went, opens the owner as
/// the program opens its first mode window, and times the opening of the graph over it until Qt has shown it.
template <class W>
void FirstGraphOpening(benchmark::State& state, W& (*open)(platform::Window&, ui::Session&))
{
    kesta::bench::Application();
    Model& model = Ring("big5000");
    ui::Session session{.Model = model};
    for (auto _ : state) {
        state.PauseTiming();
        platform::detail::Windows().SpareSurfaces.clear();
        auto owner = std::make_unique<ShownOwner>(state);
        session.Graphs[GraphFamily::Twiss].clear();
        state.ResumeTiming();
        W& window = open(*owner, session);
        ShownOwner::Settle();
        state.PauseTiming();
        window.Close();
        ShownOwner::Settle();
        owner.reset();
        state.ResumeTiming();
    }
}

ui::TTwissGraphWindow& OpenTwiss(platform::Window& owner, ui::Session& session)
{
    return ui::OpenGraphWindow<ui::TTwissGraphWindow>(owner, session, "TWISS PLOTS", "GT", GraphFamily::Twiss);
}

ui::TNormDispersionGraphWindow& OpenDispersion(platform::Window& owner, ui::Session& session)
{
    return ui::OpenGraphWindow<ui::TNormDispersionGraphWindow>(owner, session, "NORMALISED DISPERSION PLOTS", "DP",
                                                               GraphFamily::Twiss);
}

/// Off(V), On V and On HV pressed in turn on the Twiss graph's bar, each painted and shown.
void TwissGraphButtons(benchmark::State& state)
{
    kesta::bench::Application();
    Model& model = Ring("big5000");
    ui::Session session{.Model = model};
    ShownOwner owner{state};
    session.Graphs[GraphFamily::Twiss].clear();
    ui::TTwissGraphWindow& window = OpenTwiss(owner, session);
    ShownOwner::Settle();
    for (auto _ : state) {
        window.Respond(ui::GraphButton::B3);
        ShownOwner::Settle();
    }
    window.Close();
    ShownOwner::Settle();
}

BENCHMARK_CAPTURE(TwissGraph, big5000, std::string("big5000"))
    ->Args({1366, 768})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TwissGraph, fodo, std::string("fodo"))
    ->Args({1366, 768})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(GraphOpening, twiss, &OpenTwiss)
    ->Args({1366, 768})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GraphOpening, dispersion, &OpenDispersion)
    ->Args({1366, 768})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstGraphOpening, twiss, &OpenTwiss)
    ->Args({1366, 768})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TwissGraphButtons)->Args({1366, 768})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(TwissGraphOpenAndResize, big5000, std::string("big5000"))
    ->Args({1366, 768, 1100, 620})
    ->Args({3840, 2160, 3000, 1700})
    ->Unit(benchmark::kMillisecond);

}  // namespace
