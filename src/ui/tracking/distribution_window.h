// The distribution tracking window: up to 5000 particles unit by unit through the lattice, over many turns of a
// ring or once along a line, with the losses at the walls booked per unit.
#pragma once

#include <memory>

#include "core/tracking/distribution_run.h"
#include "ui/tracking/particle_window.h"

namespace kesta::ui {

class TDistributionWindow : public TParticleWindow {
public:
    TDistributionWindow(platform::Window& owner, Model& model, std::string_view title, ActionText code,
                        std::optional<GraphFamily> family);
    ~TDistributionWindow() override;

    void Setup() override;
    void Respond(GraphButton button) override;

    const DistributionProgress& Progress() const { return progress_; }

protected:
    int ViewSlot() const override;
    int PreviousSlot() const override;
    std::string PositionText() const override;
    long Turns() const override;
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
    DistributionSettings Settings() const;

    std::unique_ptr<DistributionTracker> tracker_;
    DistributionProgress progress_;
    TrackStart manual_{.X = {0.01, 0.004}, .Z = {0.01, 0.004}};
    int turnsPerRun_ = 1;
    std::filesystem::path savedLatticePath_;
};

/// The command of the ring and line windows: the window over `owner`, with the particles and losses cleared.
void OpenDistributionWindow(platform::Window& owner, Model& model);

}  // namespace kesta::ui
