// The steps of the mode windows with the 5000-unit ring, on small and very large screens: a mode window taking its
// place in the program's one window (a mode change: built, laid out, painted and shown), the whole of it painted
// again (a table chosen, the window uncovered), and a table chosen from its menu. Arguments: the window's width and
// height in pixels.
#include <QCoreApplication>
#include <QWidget>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "core/model/state.h"
#include "core/studies/study_entry.h"
#include "platform/detail/frame_widget.h"
#include "platform/detail/native.h"
#include "platform/detail/window_widget.h"
#include "platform/window.h"
#include "qt_application.h"
#include "support/lattices.h"
#include "support/scripted_dialogs.h"
#include "ui/common/commands.h"
#include "ui/common/session.h"
#include "ui/modes/edit/edit_window.h"
#include "ui/modes/main/main_window.h"
#include "ui/modes/studies/study_window.h"
#include "ui/tables/table_view.h"

namespace {

using namespace kesta;

void Settle()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

/// The 5000-unit ring as the ring window finds it once the user has entered it, and where its table stands then.
struct EnteredCase {
    kesta::Model Model;
    ui::TableView View;
};

EnteredCase& EnteredRing()
{
    static EnteredCase ring = [] {
        EnteredCase entered{.Model = test::LoadExample("big5000")};
        test::ScriptedDialogs dialogs{entered.Model};
        const StudyFollowUp entry = EnterRingMode(entered.Model, dialogs);
        if (entry.Outcome != StudyOutcome::Entered) throw std::runtime_error{"the ring is not entered"};
        ui::ApplyTableReset(entered.View, entry.Table);
        return entered;
    }();
    return ring;
}

/// A mode window that the user leaves as soon as it is on show.
template <class W>
class Passing : public W {
public:
    using W::W;

protected:
    void Shown() override
    {
        Settle();
        this->Close();
    }
};

/// The program's one window at the size of the case.
void SizeFrame(const benchmark::State& state)
{
    auto& frame = platform::detail::FrameWidget::Get();
    frame.setGeometry(0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    frame.show();
    Settle();
}

template <class W>
void ModeChange(benchmark::State& state, W* /*kind*/, std::string_view title)
{
    bench::Application();
    EnteredCase& ring = EnteredRing();
    ui::Session session{.Model = ring.Model, .FirstStart = false, .View = ring.View};
    SizeFrame(state);
    for (auto _ : state) {
        if (!platform::RunModeWindow(std::make_unique<Passing<W>>(session, title))) state.SkipWithError("ended");
        Settle();
    }
}

/// The ring window of the case, open in the program's window.
class OpenRingWindow {
public:
    explicit OpenRingWindow(const benchmark::State& state)
        : session_{.Model = EnteredRing().Model, .FirstStart = false, .View = EnteredRing().View}
    {
        bench::Application();
        SizeFrame(state);
        window_ = std::make_unique<ui::TStudyWindow>(session_, "RINGS AND MATCHED SECTIONS");
        platform::detail::FrameWidget::Get().Adopt(&Widget());
        Settle();
    }
    platform::detail::WindowWidget& Widget() const
    {
        return *static_cast<platform::detail::WindowWidget*>(platform::detail::NativeWidget(window_.get()));
    }
    ui::TStudyWindow* operator->() const { return window_.get(); }

private:
    ui::Session session_;
    std::unique_ptr<ui::TStudyWindow> window_;
};

void RingWindowRepaint(benchmark::State& state)
{
    OpenRingWindow window{state};
    for (auto _ : state) {
        window->Invalidate();
        Settle();
    }
}

/// The Twiss table and the lattice table in turn, as the menu chooses them.
void RingWindowTables(benchmark::State& state)
{
    OpenRingWindow window{state};
    for (auto _ : state) {
        window.Widget().RunCommand(static_cast<int>(ui::Command::TableTwiss));
        Settle();
        window.Widget().RunCommand(static_cast<int>(ui::Command::TableLatticeElements));
        Settle();
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({1366, 768})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(ModeChange, main, static_cast<ui::TMainWindow*>(nullptr), "MAIN WINDOW")->Apply(Sizes);
BENCHMARK_CAPTURE(ModeChange, ring, static_cast<ui::TStudyWindow*>(nullptr), "RINGS AND MATCHED SECTIONS")
    ->Apply(Sizes);
BENCHMARK_CAPTURE(ModeChange, editor, static_cast<ui::TLatticeEditWindow*>(nullptr), "LATTICE EDITING")->Apply(Sizes);
BENCHMARK(RingWindowRepaint)->Apply(Sizes);
BENCHMARK(RingWindowTables)->Apply(Sizes);

}  // namespace
