/*
 * Presents the beam envelopes of both planes as two plots against the distance, on the screen and
 * on the printed page. The inherited driver calls the overrides: a captured graph gets its
 * envelope centres added, Describe states the texts, legends and sketch, and DrawCurves draws a
 * graph into the frames of the layout. Both plots open on one common scale, and the numbers beside
 * the axes come from the same Upper and Lower records that map the curves.
 */
#include "ui/graphs/envelope_graph.h"

#include "core/model/plot_limits.h"
#include "ui/common/drawing_objects.h"
#include "ui/graphs/graph_capture.h"
#include "ui/graphs/graph_series.h"

namespace kesta::ui {

StoredGraph TEnvelopeGraphWindow::CaptureNewGraph()
{
    StoredGraph graph = CaptureGraph(model_, GraphFamily::Envelopes, PointCount + 1);
    PutEnvelopeCentres(graph, model_);
    return graph;
}

void TEnvelopeGraphWindow::Setup()
{
    TGraphWindow::Setup();
    SetCaption(GraphButton::B3, "Off(V)");
    const auto shown = ShownGraphs();
    // With no graph shown, back() would be undefined, so the scales stay as the base Setup left
    // them; otherwise the last shown graph alone decides the scale.
    if (shown.empty()) return;
    // One scale for both plots.
    Upper.Scale = Lower.Scale = OpeningScale(EnvelopeExtent(*shown.back().Graph, model_.Lattice.UnitCount));
}

void TEnvelopeGraphWindow::Respond(GraphButton button)
{
    // This button is handled here and does not reach the base class, which gets the others.
    if (button == GraphButton::B3) return CyclePlanes(4, 5);
    TGraphWindow::Respond(button);
}

std::string EnvelopeNote(const Model& model)
{
    const bool onTrack = model.Orbit.EnvelopeOnTrack;
    // Rotation planes or coupled optics decide first, and then EnvelopeOnTrack alone picks the
    // wording. Without them a linear orbit gives the plain linear note even when the envelope is
    // on the track.
    if (model.Options.RotationPlanesOn || model.Options.CoupledOpticsOn) {
        return onTrack ? "Note: Track by nonlinear optics, beam widths added by coupled optics"
                       : "Note: Coupled linear optics";
    }
    return model.Orbit.LinearOpticsOrbit || !onTrack
               ? "Note: Linear optics"
               : "Note: Track by nonlinear optics, beam widths added by linear optics";
}

DistanceFigure TEnvelopeGraphWindow::Describe() const
{
    DistanceFigure f;
    f.UpperShown = PlotFlag(1) && PlotFlag(4);
    f.LowerShown = PlotFlag(2) && PlotFlag(5);
    f.UpperTexts = {"[m]", AxisNumber(Upper.Scale, 12), AxisNumber(-Upper.Scale)};
    f.LowerTexts = {"[m]", AxisNumber(Lower.Scale, 12), AxisNumber(-Lower.Scale)};
    f.UpperTitle = "Horizontal Beam Envelopes";
    f.LowerTitle = "Vertical Beam Envelopes";
    f.SelectorLabel = "Beam ";
    f.SelectorStyle = 1;
    const GraphLayout& g = Layout;
    if (f.UpperShown) f.Legends.push_back({{"Horizontal", "beam", "envelope"}, g.UpperCentreY - g.PlotHalfHeight});
    if (f.LowerShown) f.Legends.push_back({{"Vertical", "beam", "envelope"}, g.LowerCentreY - g.PlotHalfHeight});
    f.SketchOwnPlane(session_.SketchedUnits);
    f.ShadeTurns = true;
    f.Walls = WallsShown;
    f.RotationBands = model_.Options.RotationPlanesOn;
    f.Note = EnvelopeNote(model_);
    return f;
}

void TEnvelopeGraphWindow::DrawCurves(platform::Canvas& canvas, const DistanceLayout& layout, const DistanceAxis& axis,
                                      const ShownGraph& graph)
{
    const Clip clip{graph.Graph->ClipFirst, graph.Graph->ClipLast};
    const int units = model_.Lattice.UnitCount;
    canvas.Select(GraphCurvePen(layout, graph.Number));
    for (const Plane plane : BothPlanes) {
        const bool horizontal = plane == Plane::Horizontal;
        if (!(horizontal ? PlotFlag(1) : PlotFlag(2))) continue;
        const PlotFrame frame = horizontal ? layout.UpperFrame(Upper) : layout.LowerFrame(Lower);
        const EnvelopeCurves c = MakeEnvelopeCurves(*graph.Graph, plane, units);
        // All five curves of a plane share the pen selected above, so the pen tells graphs apart
        // and not kinds of curve.
        for (const Series* s : {&c.Top, &c.Bottom, &c.MomentumTop, &c.MomentumBottom, &c.Centre}) {
            DrawDistanceCurve(canvas, axis, *s, clip, frame);
        }
    }
}

void OpenEnvelopeGraph(platform::Window& owner, Session& session)
{
    Model& model = session.Model;
    const char* title =
        model.Beam.MomentumSpread == 0 ? "EMITTANCE ENVELOPE PLOTS" : "EMITTANCE AND MOMENTUM ENVELOPE PLOTS";
    OpenGraphWindow<TEnvelopeGraphWindow>(owner, session, title, "GE", GraphFamily::Envelopes);
}

}  // namespace kesta::ui
