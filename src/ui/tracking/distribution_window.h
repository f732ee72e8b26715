// The distribution tracking window: up to 5000 particles unit by unit through the lattice, over many turns of a
// ring or once along a line, with the losses at the walls booked per unit.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/tracking/distribution_run.h"
#include "ui/tracking/particle_window.h"

namespace kesta::ui {

class TDistributionWindow : public TParticleWindow {
public:
    TDistributionWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                        std::optional<GraphFamily> family);
    ~TDistributionWindow() override;

    void Setup() override;
    void Respond(GraphButton button) override;

    const DistributionProgress& Progress() const { return progress_; }

protected:
    int ViewSlot() const override;
    ActionText ViewCode() const override;
    int PreviousSlot() const override;
    std::string PositionText() const override;
    long Turns() const override;
    bool ScatteredBeam() const override { return model_.Options.ScatterersInBeam; }
    std::optional<double> MacroParticleCurrent() const override
    {
        return spaceChargeOn_ ? std::optional{macroParticleCurrent_} : std::nullopt;
    }
    void CloseBox() override { GiveBack(); }

private:
    void Step();
    /// Steps until stopped, or for `turns` turns when it is above 0.
    void RunContinuously(long turns);
    void RunTurns();
    void Reset();
    void GoTo();
    void Beam();
    void GiveBack();
    /// The ramp and bumper dialog; false when cancelled.
    bool Ramp();
    /// The kicks of the bumpers for the step about to be made, from the second turn on.
    void RampBumpers();
    /// Takes the bumpers' kicks out of the kicks in memory.
    void ClearBumperKicks();
    void Paint(platform::Canvas& canvas) override;
    void Inject();
    void SpaceCharge();
    void ShowLosses(bool shown);
    /// Where the two loss plots stand, on the screen or on the page, and how they are drawn.
    struct LossesLayout {
        bool Printed = false;
        int Left = 0, Width = 0;
        std::array<int, 2> CentreY{};
        int Half = 0;      ///< of a plot's height
        int Row = 0;       ///< the height of a line of text
        int LeastBar = 1;  ///< the narrowest bar
        platform::Font Font;
        platform::Color TextColour;
        platform::Pen GridPen, AxisPen;
        BarStyle Units;  ///< the sketch of the lattice along the axis
        platform::Color Positive, Negative;
    };
    /// The scale of the loss plots [particles]: 10, or the most lost at one unit and side.
    double LossScale() const;
    void PaintLosses(platform::Canvas& canvas, const LossesLayout& layout) const;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;
    /// Cuts the lattice so that its step figure of merit is below `target`; answers the figure then.
    double Subdivide(platform::Owner owner, double target);
    void DrawRampPanels(platform::Canvas& canvas, int rampX, int rampY, int bumperX, int bumperY) const;
    /// Adds what each full turn made since the last call gave to the net dp/p of the ramp panel.
    void CreditTurns();
    /// The picture of the two modes of injection, its rows centred under x from about y − 230 to y + 250.
    void DrawInjectionModes(platform::Canvas& canvas, int x, int y) const;
    DistributionSettings Settings() const;

    struct Bumper {
        int Unit = 0;                         ///< 0: none
        double StartKick = 0, FinalKick = 0;  ///< [rad]
        int Turns = 0;
    };
    std::array<Bumper, 4> bumpers_{};
    Plane bumperPlane_ = Plane::Horizontal;
    double fieldRamp_ = 0;
    /// The full turns over which the ramps have given `netMomentum_`.
    long creditedTurns_ = 0;
    bool multiTurnInjectionOn_ = false;
    /// While an injection is set up, until its first turn is made, the window shows the picture of its modes.
    bool injectionPictureShown_ = false;
    int septumUnit_ = 1, injectionTurns_ = 2;
    double momentumSpread_ = 0, linacRamp_ = 0;
    bool spaceChargeOn_ = false;
    bool lossesView_ = false;
    double lossScale_ = 10;            ///< [particles], of the loss plots
    double macroParticleCurrent_ = 0;  ///< [A]
    std::function<void(platform::Owner)> currentAid_;
    /// The lattice as the window found it, to give back after it has been cut; the first slice of each of its
    /// units then.
    std::optional<LatticeSnapshot> undivided_;
    std::vector<int> firstSlices_;

public:
    void SetCurrentAid(std::function<void(platform::Owner)> aid) { currentAid_ = std::move(aid); }

    std::unique_ptr<DistributionTracker> tracker_;
    DistributionProgress progress_;
    TrackStart manual_{.X = {0.01, 0.004}, .Z = {0.01, 0.004}};
    std::filesystem::path savedLatticePath_;
};

/// The command of the ring and line windows: the window over `owner`, with the particles and losses cleared.
/// `currentAid` converts a number of particles into a beam current, for the space-charge dialog.
void OpenDistributionWindow(platform::Window& owner, Session& session, std::function<void(platform::Owner)> currentAid);

}  // namespace kesta::ui
