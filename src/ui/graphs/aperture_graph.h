// The beam at one point of the lattice at a time, inside the vacuum chamber of that point, walking along the lattice
// by hand or on a timer. In real space ("GA") the chamber's cross-section holds the beam's, a rectangle or, for a
// beam whose planes are correlated, an ellipse; in phase space ("GP") the walls stand across x-x′ and z-z′ with the
// beam's ellipse of each plane. Where the momentum spread widens the beam along the dispersion, the beam is drawn
// twice more, shifted either way along it, and the two copies are joined.
//
// The window keeps no graphs: it works out the beam at every point once, as it opens, and draws from that.
#pragma once

#include <vector>

#include "ui/graphs/graph_window.h"
#include "ui/graphs/phase_ellipses.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {

/// The beam at one display point, in metres and radians.
struct ApertureBeam {
    int Unit = 1;              ///< the lattice unit of the point, in whichever turn it lies
    platform::Point Centre;    ///< (x, z): the beam's centre, with no angle
    platform::Point Half;      ///< the betatron half-widths
    platform::Point Momentum;  ///< the shifted copies stand at Centre ± Momentum, along the dispersion of each plane
    /// The phase ellipses of the two planes about their centres; none where β is not positive.
    std::optional<EllipseAxes> EllipseX, EllipseZ;

    bool OffMomentum() const { return Momentum.X != 0 || Momentum.Y != 0; }
};

/// The beam at a display point from the envelopes in memory and, if they were put on it, the track.
ApertureBeam ApertureBeamAt(const Model& model, int point);

/// The shape of a beam's cross-section about its centre, closed: an ellipse in the box of the half-widths, or the box.
std::vector<platform::Point> BeamCrossSection(platform::Point centre, platform::Point half, bool elliptical);

class TApertureGraphWindow : public TGraphWindow {
public:
    TApertureGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                         std::optional<GraphFamily> family);

    void Setup() override;
    void Respond(GraphButton button) override;

    /// One beat of the timer: the next point while the walk runs.
    void Tick();

    bool Running() const { return running_; }
    const ApertureBeam& Beam(int point) const { return beams_[point - 1]; }

    /// The real-space beam is an ellipse (a KV beam, whose planes are correlated) rather than a rectangle.
    bool KVBeam = true;

protected:
    void Paint(platform::Canvas& canvas) override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;
    void Timer(int id) override;

private:
    struct Pens {
        platform::Pen Aperture, Beam, Dispersion;
    };

    void Run();
    void StepBy(int step);
    void ScaleViews();
    void BeamShape();
    void SwitchView();
    void Reset();
    void GoTo();
    void Stop();

    void DrawRealSpace(platform::Canvas& canvas, const Pens& pens, const PlotFrame& frame) const;
    void DrawPhaseSpace(platform::Canvas& canvas, const Pens& pens, const PlotFrame& left,
                        const PlotFrame& right) const;
    void DrawUnitValues(platform::Canvas& canvas, int x, int y) const;
    std::string Note() const;

    std::vector<ApertureBeam> beams_;
    bool running_ = false;
    int start_ = 1;
};

/// "Apertures and envelopes" of the ring and line windows' Graphs menus.
void OpenApertureGraph(platform::Window& owner, Session& session);

}  // namespace kesta::ui
