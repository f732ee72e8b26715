// The eddy-current field error of one magnet during a linear ramp: up to 25 moments of the ramp across the chamber,
// on the left, drawn one a tick after "Run", and the ramp with a mark at each moment, on the right.
#pragma once

#include <vector>

#include "core/aids/eddy_currents.h"
#include "ui/graphs/graph_window.h"

namespace kesta::ui {

/// The magnet and ramp that the window studies.
struct EddyStudy {
    int Unit = 0, Entry = 0;
    double RampFieldMin = 0.2, RampFieldMax = 1.2, RampTime = 1;  ///< [T], [T], [s]
    bool RampUp = true;
};

class TEddyFieldGraphWindow : public TGraphWindow {
public:
    static constexpr int CurveCount = 25;

    TEddyFieldGraphWindow(platform::Window& owner, Session& session, std::string_view title, ActionText code,
                          std::optional<GraphFamily> family, const EddyStudy& study);
    void Setup() override;
    void Respond(GraphButton button) override;

    bool Running() const { return running_; }
    /// The moments drawn: one curve each, as the timer or "Step+" added them.
    int CurvesShown() const { return stepIndex_ + 1; }
    double TimeOf(int step) const { return startTime_ + step * timeStep_; }

protected:
    void Paint(platform::Canvas& canvas) override;
    void DrawGraph(platform::Canvas& page, const PrinterMetrics& metrics) override;
    void Timer(int id) override;

private:
    struct Curve {
        EddyFieldProfile Profile;
        double Time = 0;
    };
    EddyFieldProfile ProfileAt(double t) const;
    /// The vertical scale of the field errors, from the error at the end of the ramp.
    void FitErrorScale();
    /// The time and field scales of the ramp.
    void FitRampScales();
    void PlotFieldError();
    void Run();
    void Step();
    void EditScales();
    void EditOptions();
    void EditRamp();
    void ResetTimes();
    /// The whole picture in the program's screen coordinates scaled by `scale` from `origin`.
    void DrawPicture(platform::Canvas& canvas, platform::Point origin, double scale, bool screen) const;

    EddyStudy study_;
    bool isDipole_ = true;
    bool pipeValid_ = false, yokeValid_ = false, solid_ = false;
    bool chamberOn_ = true, yokeOn_ = true;
    bool running_ = false;
    int stepIndex_ = 0;
    double startTime_ = 0, timeStep_ = 0.0002;
    double xMax_ = 0.1, yMax_ = 1, tMax_ = 1.2, bMax_ = 2;
    std::vector<Curve> curves_;
};

/// Asks for the ramp of the study's magnet; false if cancelled. The smaller field becomes the minimum. Equal fields
/// are refused with `equalCaption` over "Bmin=Bmax".
bool RunFieldRampDialog(platform::Owner owner, EddyStudy& study, std::string_view equalCaption = "NO ACTION!");

/// Opens the window for the magnet and ramp of `study`.
void OpenEddyFieldGraph(platform::Window& owner, Session& session, const EddyStudy& study);

}  // namespace kesta::ui
