// What the two windows of particle tracking share: the particles of the store drawn as dots over the chamber of a
// unit, in real space (x, z) or in the two phase planes, real or normalised; the information panel; and the commands
// that fill, fit and save the store. The maps window and the distribution window derive from it and add the run.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/tracking/beam_generation.h"
#include "core/tracking/distribution_moments.h"
#include "ui/graphs/graph_window.h"
#include "ui/graphs/plotting.h"
#include "ui/tracking/beamlet_dialogs.h"

namespace kesta::ui {

class TParticleWindow : public TGraphWindow {
public:
    using TGraphWindow::TGraphWindow;

    bool Running() const { return running_; }

protected:
    /// The slot whose Twiss values normalise the coordinates, and whose walls are drawn and tested.
    virtual int ViewSlot() const = 0;
    /// The rows of the information panel: the unit and the turns.
    virtual std::string PositionText() const = 0;
    virtual long Turns() const = 0;
    /// The last unit that was shown, whose cross-section is drawn beside the present one; 0 for none.
    virtual int PreviousSlot() const { return 0; }
    /// [A] carried by one particle while space charge is on, when the panel counts the beam as a current; none
    /// otherwise.
    virtual std::optional<double> MacroParticleCurrent() const { return std::nullopt; }

    /// The beam's emittances [π mm mrad] along a line of scatterers, unit by unit, when they stand for those of the
    /// lattice's beam.
    virtual bool ScatteredBeam() const { return false; }

    /// The window's code for the view on show, which the EPS file follows: real space, phase space or normalised.
    virtual ActionText ViewCode() const = 0;

    /// The points of a single particle's track that the printout and EPS file draw.
    virtual int TrackPoints() const { return 0; }

    void Paint(platform::Canvas& canvas) override;
    /// What a window draws over the particles in its plots, before the texts of the axes go over everything: on the
    /// screen, and on the printed page.
    virtual void DrawOverParticles(platform::Canvas&) {}
    virtual void PrintOverParticles(platform::Canvas&, const PrinterMetrics&) {}
    EpsGraph MakeEpsGraph() override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;

    // The shared commands.
    void ScaleAxes();
    void AddPoints(TrackStart& manual);
    /// The beam dialogs and the beamlets at the view slot, in their form for an injection; what was made, or none
    /// when cancelled.
    std::optional<BeamletRequest> AddBeam(Coordinate offsetX, Coordinate offsetZ, RandomGenerator& random,
                                          bool injection = false);
    /// "Run #": the turns of the next run, which it remembers; none when cancelled.
    std::optional<int> AskTurnsPerRun();
    void FitSigma();
    void ToggleWalls();
    void SwitchView();
    void ToggleNormalised();
    void SaveParticles();
    void FitEllipses();
    void EllipseStatistics();
    /// Step, Run and Reset take the ellipses away; true if any was on show.
    bool ClearEllipses();
    /// What "Reset" does in every tracker: the ellipses, the momentum ramp and what it gave, and the particles go.
    void ResetTracking();
    /// The ellipses' values as the window opens or a beam is made: the emittances of the beam and its sigmas, and
    /// the custom ellipse from the Twiss values of the view slot.
    void StartEllipses(bool customToo);

    /// "No beam" in a box of that caption, which differs between the commands; false when there are no live
    /// particles (no particles at all with `anyParticle`).
    bool HasBeam(std::string_view caption, bool anyParticle = false);

    /// A panel of yellow labels with their values black on grey beside them, a row each, from (x, y).
    void DrawValuePanel(platform::Canvas& canvas, int x, int y, const std::vector<std::string>& labels,
                        const std::vector<std::string>& values) const;
    /// The ramp panel: the momentum and field ramps per turn [1/turn], the net momentum deviation that they have
    /// made and the tune shifts that it makes through the chromaticities.
    void DrawRampPanel(platform::Canvas& canvas, int x, int y, double momentumRamp, double fieldRamp, double net) const;

    /// The information panel at its place in the view on show; its values alone, over the last ones, to refresh it.
    void DrawPanel(platform::Canvas& canvas, bool labels = true) const;
    void DrawPanel(platform::Canvas& canvas, int x, int y, bool labels) const;

    /// The plots of the two views, about their centres: on the screen, and on the printed page.
    PlotFrame RealSpaceFrame() const;
    std::array<PlotFrame, 2> PhaseFrames() const;
    PlotFrame PrintedRealSpaceFrame(const PrinterMetrics& metrics) const;
    std::array<PlotFrame, 2> PrintedPhaseFrames(const PrinterMetrics& metrics) const;

    /// The texts of a phase plane's position and angle axes, on the screen and on paper.
    std::array<std::string_view, 2> PhaseAxisNames(Plane plane) const;
    /// Coordinates as the view shows them: normalised at the view slot when it is.
    Coordinate AsShown(const Coordinate& real, Plane plane) const;

    bool running_ = false;
    double momentumRamp_ = 0;  ///< [1/turn]
    /// What the ramps have given the particles' dp/p since "Reset", each turn as the ramps stood in it.
    double netMomentum_ = 0;
    int turnsPerRun_ = 1;
    int beamletCount_ = 1;
    BeamDistributionKind beamKind_ = BeamDistributionKind::UniformCorrelated;
    int colourCode_ = 1;
    double paintingEndZ_ = 0;        ///< z [m] of the last injected turn's centre
    BeamletPosition lastPosition_;   ///< the beamlet centre entered last, which the position dialog offers
    SegmentCorners segmentCorners_;  ///< the slow-extracted segment entered last
    TwissPoint beamTwiss_;           ///< the Twiss values of the last beam, as the dialog gave them

    /// The beam ellipses of the two planes: Twiss values, 1-σ emittance [π mm mrad] and centre.
    struct PlaneBeam {
        double Beta = 1, Alpha = 0, Emittance = 1;
        Coordinate Centre;
    };
    struct EllipseOverlay {
        bool On = false;
        PlaneBeam H, V;
    };
    EllipseOverlay fitted_, matched_, custom_;
    double ellipseSigmasH_ = 2, ellipseSigmasV_ = 2;
    double beamEmittanceH_ = 1, beamEmittanceV_ = 1;

private:
    /// Fits the ellipses to the particles and takes the matched ones from the view slot.
    void UpdateEllipses();
    void DrawEllipses(platform::Canvas& canvas, const PlotFrame& left, const PlotFrame& right,
                      const std::array<platform::Pen, 3>& pens) const;
    void DrawParticles(platform::Canvas& canvas, const PlotFrame& left, const PlotFrame* right, int dot) const;
};

/// The colour of a particle as the screen draws it.
platform::Color ParticleScreenColour(std::uint32_t rgb);
/// The colour that a particle prints in: black for yellow, blue for cyan, orange for white; all black in black and
/// white.
platform::Color ParticlePrintedColour(std::uint32_t rgb, bool monochrome);

}  // namespace kesta::ui
