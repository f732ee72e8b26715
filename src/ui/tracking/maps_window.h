// The phase-space and real-space maps window: particles at the map position of a ring, carried turn by turn through
// the condensed one-turn map of their momentum.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/tracking/phase_space_map.h"
#include "core/tracking/separatrices.h"
#include "ui/tracking/particle_window.h"

namespace kesta::ui {

class TMapsGraphWindow : public TParticleWindow {
public:
    TMapsGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                     std::optional<GraphFamily> family, int mapPositionUnit, bool distortedOrbitMap);
    ~TMapsGraphWindow() override;

    void Setup() override;
    void Respond(GraphButton button) override;

    long TurnCount() const { return turnCount_; }
    double MomentumRamp() const { return momentumRamp_; }

protected:
    int ViewSlot() const override;
    ActionText ViewCode() const override;
    std::string PositionText() const override;
    long Turns() const override { return turnCount_; }
    int TrackPoints() const override { return static_cast<int>(std::min<long>(turnCount_, MaxTrackPoints - 1)); }
    void CloseBox() override { GiveBack(); }

private:
    /// Turns of all particles; false when the run must stop.
    bool Step(int turns = 1);
    void Run(long turns);
    void RunTurns();
    void Ramp();
    void Reset();
    void Trace();
    void Save();
    void GiveBack();
    void Separatrices();
    void ShowSeparatrixOutput(const SeparatrixResult& result, const SeparatrixInput& input);
    void DrawSeparatrices(platform::Canvas& canvas) const;
    /// The separatrix points on show in the plots of the two phase planes, each given with its plane and whether it
    /// belongs to the spiral of the resonance.
    void ForEachSeparatrixDot(const PlotFrame& left, const PlotFrame& right,
                              const std::function<void(const Coordinate&, Plane, bool)>& dot) const;
    void Paint(platform::Canvas& canvas) override;
    void DrawOverParticles(platform::Canvas& canvas) override;
    void PrintOverParticles(platform::Canvas& page, const PrinterMetrics& metrics) override;
    EpsGraph MakeEpsGraph() override;
    MapQuestions Questions();

    int mapPositionUnit_;
    bool distortedOrbitMap_;
    std::unique_ptr<PhaseSpaceMap> map_;
    long turnCount_ = 0;
    bool traceOn_ = false;
    /// The places the particles have been while the trace is on: x, x′, z, z′ and the colour.
    struct TraceDot {
        Coordinate X, Z;
        std::uint32_t Colour;
    };
    std::vector<TraceDot> trace_;
    /// Enough for a long run of a few particles; beyond it the oldest dots stay and no new ones are kept.
    static constexpr std::size_t MostTraceDots = 500000;
    void KeepTrace();
    /// The dots of the trace from `first` on.
    void DrawTrace(platform::Canvas& canvas, std::size_t first) const;
    bool separatrixShown_ = false;
    int separatrixCount1_ = 0, separatrixCount2_ = 0;
    TrackStart manual_{.X = {0.01, 0.004}, .Z = {0.01, 0.004}};
};

/// "POINCARRE  MAP": the map position and the precision; none when cancelled.
struct PoincareMapChoice {
    int Unit = 1;
    bool HighPrecision = true;
};
std::optional<PoincareMapChoice> RunPoincareMapDialog(platform::Owner owner, const Model& model, int unit);

/// The ring window's maps command after its dialog: the condensed lattice, then the window. False, with message 618
/// shown, when the condensed lattice does not fit.
bool OpenMapsWindow(platform::Window& owner, Session& session, const PoincareMapChoice& choice);

}  // namespace kesta::ui
