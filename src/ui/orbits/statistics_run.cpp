/*
 * Runs one kind of statistics behind a progress box and turns its outcome into messages and a yes
 * or no. RunStatistics sets the orbit display to one turn and hands RunWithProgress a closure
 * round MakeStatistics. RunWithProgress supplies the random generator and a callback that draws
 * the bar and passes a stop request on as false. The result travels back to RunStatistics, which
 * asks for a repaint before it shows any message.
 */
#include "ui/orbits/statistics_run.h"

#include <cmath>

#include "base/text.h"
#include "core/orbits/correction_units.h"
#include "core/orbits/statistics_runs.h"
#include "platform/busy_cursor.h"
#include "platform/clock.h"
#include "platform/long_run.h"
#include "platform/message_box.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"
#include "ui/common/messages.h"

namespace kesta::ui {
namespace {

std::string_view ProgressTitle(StatisticsKind kind)
{
    // Corrected orbits have no title of their own and share the default one with closed orbits.
    switch (kind) {
        case StatisticsKind::Trajectories: return "Generating random trajectories";
        case StatisticsKind::LineModulation: return "Generating random gradient lines";
        case StatisticsKind::RingModulation: return "Generating random gradient machines";
        case StatisticsKind::Coupling: return "Generating random coupling machines";
        default: return "Generating random closed orbits";
    }
}

// The plane and the equipment must come from the same value: for Plane::Vertical the units are
// collected from model.Correction.V.
CorrectionStatisticsSettings CorrectionOf(const Model& model)
{
    const StatisticsData& data = model.Statistics;
    const Plane plane = data.CorrectionPlane;
    const PlaneEquipment& equipment = InPlane(plane, model.Correction.H, model.Correction.V);
    return {.Plane = plane,
            .Units = CollectCorrectionUnits(model.Lattice, equipment, true, true),
            .MaxCorrectors = data.StatisticsMaxCorrectors,
            .Method = data.CorrectionWithSvd ? CorrectionMethod::Svd : CorrectionMethod::GaussJordan};
}

}  // namespace

StatisticsRun RunWithProgress(platform::Window& window, StatisticsKind kind,
                              const std::function<StatisticsRun(RandomGenerator&, const StatisticsProgress&)>& make)
{
    const auto& s = Steps;
    const int x = 3 * s.S100, y = 3 * s.S100, barLength = s.S100 + s.S200;
    platform::LongRun look{window};
    const platform::BusyCursor busy;
    {
        // This canvas is gone before the run starts, because the callback opens its own for each
        // stretch of the bar.
        platform::Canvas canvas = window.Draw();
        DrawProgressBox(canvas, ProgressTitle(kind), true, 0, 0, x, y);
    }
    int drawn = 0;
    const auto progress = [&](int done, int total) {
        // The stop is looked at before any drawing, so a stopped run leaves the bar as it stands.
        if (look.StopRequested()) return false;
        // With 50 of 200 machines done, the bar is a quarter of barLength; a total of 0 is divided
        // as 1.
        const int bar = static_cast<int>(std::lround(double(done) * barLength / std::max(total, 1)));
        if (bar > drawn) {
            platform::Canvas canvas = window.Draw();
            DrawProgressBox(canvas, ProgressTitle(kind), false, drawn, bar, x, y);
            drawn = bar;
        }
        return true;
    };
    RandomGenerator random{platform::ClockSeed()};
    return make(random, progress);
}

bool RunStatistics(platform::Window& window, Model& model, StatisticsKind kind)
{
    // Each machine's orbit or modulation fills the arrays once, over one turn.
    model.Orbit.MultiTurnDisplay = false;
    model.Orbit.DisplayTurnCount = 1;
    const StatisticsRun run = RunWithProgress(window, kind, [&](RandomGenerator& random, const StatisticsProgress& p) {
        // Correction settings are collected from the lattice only for corrected orbits; the other
        // kinds pass the defaults.
        return MakeStatistics(
            model, kind, random, p,
            kind == StatisticsKind::CorrectedOrbits ? CorrectionOf(model) : CorrectionStatisticsSettings{});
    });
    // The progress box was drawn straight onto the window, outside its Paint, so a repaint is
    // needed to remove it.
    window.Invalidate();
    // This is shown after a successful run too, since the data set then lacks the rejected
    // machines.
    if (kind == StatisticsKind::RingModulation && run.RejectedCount > 0) {
        platform::ShowMessage(window, PadLeft(std::to_string(run.RejectedCount), 3) + " machines unstable",
                              "The working point is too close to the edge of stable region.  Change tune values.",
                              platform::Icon::Information);
    }
    if (run.Outcome == Status::Ok) return true;
    if (run.Message == NoRandomErrors) {
        platform::ShowMessage(window, "ABORT", run.Message, platform::Icon::Stop);
    } else if (run.Outcome == Status::Unstable || (kind == StatisticsKind::CorrectedOrbits && run.RejectedCount > 0)) {
        // An integer tune has no closed orbit, the equipment cannot correct, or no correction lowered the orbit.
        ShowMessageCode(window, 0);
    }
    // A failure that matches neither test above ends here without a further message.
    return false;
}

}  // namespace kesta::ui
