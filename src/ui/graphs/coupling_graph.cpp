/*
 * Draws the coupling coefficients C and K as vectors in two complex planes and, after a corrector
 * fit, the chain of contributions that starts at the tip of each. Setup copies the model's
 * FitSettings into shown_; stepping, tags and drawing work on that copy, and WriteEps and
 * BackToTable store it back. ChainsOf builds the links for the opening scale, the window, the page
 * and the EPS drawing, so that these agree. WriteCouplingEps stands outside the window and reads
 * the model, so shown_ must be stored before it runs.
 */
#include "ui/graphs/coupling_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/model/plot_limits.h"
#include "platform/dialog.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/input.h"
#include "ui/graphs/eps/distance_eps.h"

namespace kesta::ui {

using platform::Align;
using platform::Canvas;
using platform::Point;
using platform::Rect;
using Complex = std::complex<double>;

namespace {

constexpr std::array<std::string_view, 6> CouplingCodes{"JA", "JR", "FA", "FJ", "EA", "EJ"};
// Indexed by Link::Index, which counts from 0: contribution 0 carries the tag "1".
constexpr std::array<std::string_view, 6> TagTexts{"1", "2", "3", "4", "5", "6"};

/// One link of a chain: the contribution `index` (0 to 5) laid on the tip of the ones before it.
struct Link {
    int Index;
    Complex From, To;
};

/// The contributions that the fits have left, in their order: on the C diagram 1 and 2 of a difference fit, 3 and 4
/// of a fit of both resonances and 5 and 6 of a fit with tunes; on the K diagram 1 to 4 and 5 and 6 likewise.
struct Chains {
    std::vector<Link> C, K;
};

// Lays the contributions tip to tail, beginning at the coefficient itself, so the end of a chain
// is what remains of the coupling after them. Without any of the three flags both chains are
// empty.
Chains ChainsOf(const kesta::Coupling& coupling, const CouplingFitSettings& fit)
{
    Chains chains;
    Complex c = fit.C, k = fit.K;
    // The tip is taken by reference, so a later call for the same chain goes on where the last one
    // ended. From C = 3 with the parts -1+i and -1-i, the links run 3 to 2+i and 2+i to 1.
    const auto add = [](std::vector<Link>& chain, Complex& tip, const auto& parts, int first, int last) {
        for (int i = first; i <= last; ++i) {
            const Complex next = tip + parts[i];
            chain.push_back({i, tip, next});
            tip = next;
        }
    };
    if (coupling.CouplingCorrectorShown[0]) add(chains.C, c, fit.CorrectorContributionC, 0, 1);
    if (coupling.CouplingCorrectorShown[1]) {
        // The contributions to C are added in pairs, one pair for each flag, whereas K takes its
        // first four together under this flag. The first flag adds nothing to K.
        add(chains.C, c, fit.CorrectorContributionC, 2, 3);
        add(chains.K, k, fit.CorrectorContributionK, 0, 3);
    }
    if (coupling.CouplingCorrectorShown[2]) {
        add(chains.C, c, fit.CorrectorContributionC, 4, 5);
        add(chains.K, k, fit.CorrectorContributionK, 4, 5);
    }
    return chains;
}

Point Midpoint(Point a, Point b)
{
    // Truncated to whole coordinates: 10 and 13 give 11.
    return {std::trunc((a.X + b.X) / 2), std::trunc((a.Y + b.Y) / 2)};
}

/// The part of the segment a–b inside the square of half side `half` about `centre`; none if it misses the square.
/// A scale set small lets the vectors leave their diagram, which they may not cross.
std::optional<std::pair<Point, Point>> InSquare(Point a, Point b, Point centre, double half)
{
    // The segment is a + t · d with t from 0 to 1, and each side of the square narrows that range.
    // With half = 10 about the origin, a = (0, 0) and b = (20, 5), the right side has p = 20 and q
    // = 10, so t1 falls to 0.5 and the segment ends at (10, 2.5).
    double t0 = 0, t1 = 1;
    const double d[] = {b.X - a.X, b.Y - a.Y};
    const double lowFar[] = {a.X - (centre.X - half), a.Y - (centre.Y - half)};
    const double highFar[] = {centre.X + half - a.X, centre.Y + half - a.Y};
    for (int axis = 0; axis < 2; ++axis) {
        for (const auto& [p, q] : {std::pair{-d[axis], lowFar[axis]}, std::pair{d[axis], highFar[axis]}}) {
            // The segment runs parallel to this side: it lies wholly outside when q is negative,
            // and otherwise the side sets no limit. The test also avoids a division by zero, and
            // lets a segment of no length through if its point is inside.
            if (p == 0) {
                if (q < 0) return std::nullopt;
                continue;
            }
            const double t = q / p;
            // A negative p means that the segment is entering across this side, which can raise
            // the start; a positive p means that it is leaving, which can lower the end.
            if (p < 0) t0 = std::max(t0, t);
            if (p > 0) t1 = std::min(t1, t);
        }
    }
    // Equal values are kept: a segment that just touches the square comes back as a single point.
    if (t0 > t1) return std::nullopt;
    const auto at = [&](double t) { return Point{a.X + t * d[0], a.Y + t * d[1]}; };
    return std::pair{at(t0), at(t1)};
}

}  // namespace

bool IsCouplingGraphCode(std::string_view code)
{
    return std::ranges::find(CouplingCodes, code) != CouplingCodes.end();
}

// Looks at the first two flags; the third on its own does not make this a fit's window. The answer
// decides which buttons work and how far the opening scale reaches.
bool TCouplingGraphWindow::FitShown() const
{
    const Coupling& coupling = model_.Coupling;
    return coupling.CouplingCorrectorShown[0] || coupling.CouplingCorrectorShown[1];
}

void TCouplingGraphWindow::Setup()
{
    TGraphWindow::Setup();
    DistanceView = false;
    for (const GraphButtonSpec& spec : GraphButtonTable) {
        using B = GraphButton;
        const GraphButton b = spec.Button;
        // Blanks the captions the base class has set, apart from those of the five buttons that
        // keep their use here. It has to come before the three captions below, which fill some of
        // the blanks again.
        if (b != B::B1 && b != B::B14L && b != B::B15 && b != B::B15L && b != B::B16) SetCaption(b, "");
    }
    const bool fit = FitShown();
    // Stepping and GoTo replace C and K by those of another unit, to which the contributions of a
    // fit would not belong, so a fit offers tags instead. The handlers check FitShown themselves
    // as well, so a blank button does nothing.
    SetCaption(GraphButton::B2, fit ? "" : "Step");
    SetCaption(GraphButton::B8, fit ? "" : "GoTo");
    SetCaption(GraphButton::B4, fit ? "Tag" : "");

    shown_ = model_.Coupling.FitSettings;
    // Tags start hidden whatever the stored settings say, in step with the caption "Tag" set
    // above.
    shown_.TagsShown = false;
    // Twice the larger coefficient with a fit's chains, which cancel them, and far enough for every link of the
    // chains: contributions that work against one another reach beyond.
    double largest = std::max(std::abs(shown_.C), std::abs(shown_.K));
    // With |C| = 0.02 and |K| = 0.01 the reach is 0.02, doubled to 0.04 by a fit; a link that ends
    // at 0.05 then raises it to 0.05. Looking at To is enough, since a link starts at the
    // coefficient or at the end of the link before it.
    if (fit) largest *= 2;
    const Chains chains = ChainsOf(model_.Coupling, shown_);
    for (const std::vector<Link>* chain : {&chains.C, &chains.K}) {
        for (const Link& link : *chain) largest = std::max(largest, std::abs(link.To));
    }
    const double s = NiceScaleLimit(largest);
    // One scale for both diagrams at the opening, so that C and K can be compared by length. Upper
    // belongs to the left diagram and Lower to the right.
    Upper = Lower = PlotRecord{0, s, s};
}

void TCouplingGraphWindow::Respond(GraphButton button)
{
    switch (button) {
        case GraphButton::B1: return ScaleDiagrams();
        case GraphButton::B2: return StepObserver();
        case GraphButton::B4: return ToggleTags();
        case GraphButton::B8: return GoToObserver();
        case GraphButton::B14L:
        case GraphButton::B15: return TGraphWindow::Respond(button);
        case GraphButton::B15L: return WriteEps();
        // Goes through BackToTable and not straight to the base class, so that shown_ reaches the
        // model before the window closes.
        case GraphButton::B16: return BackToTable();
        default: return;  // the other buttons mean nothing here
    }
}

void TCouplingGraphWindow::ScaleDiagrams()
{
    Dialog dialog{"GRAPH  SCALES",
                  {platform::Edit{101, "Maximum for left graph, both scales", platform::AsFixed(Upper.Scale, 4), 12},
                   platform::Edit{102, "Maximum for right graph, both scales", platform::AsFixed(Lower.Scale, 4), 12}}};
    const auto scales = AskUntilValid(*this, dialog, [](Input& in) {
        const auto [left, right] = in.Reals("Scale", 101, 102);
        // Both must be positive because DrawVectors divides by them.
        in.RequirePositive("Scale", left, right);
        return std::pair{left, right};
    });
    if (!scales) return;
    // One number serves both axes of a diagram; different ones would distort the angles between
    // the vectors.
    Upper = PlotRecord{0, scales->first, scales->first};
    Lower = PlotRecord{0, scales->second, scales->second};
    Invalidate();
}

// Changes shown_ alone, not the model. The unit indexes the coefficients directly and is not
// checked here, so the callers have to bring it into range.
void TCouplingGraphWindow::ObserveAt(int unit)
{
    // The coefficients that the coupling command computed over the ring.
    shown_.ObserverUnit = unit;
    shown_.C = model_.Coupling.Coefficients[unit].C;
    shown_.K = model_.Coupling.Coefficients[unit].K;
    Invalidate();
}

void TCouplingGraphWindow::StepObserver()
{
    if (FitShown()) return;
    const int n = model_.Lattice.UnitCount;
    // Wraps after the last unit and also recovers from an observer outside the ring. With 50
    // units, 49 goes to 50, and 50 and 0 both go to 1.
    const int next = shown_.ObserverUnit >= 1 && shown_.ObserverUnit < n ? shown_.ObserverUnit + 1 : 1;
    ObserveAt(next);
}

void TCouplingGraphWindow::GoToObserver()
{
    if (FitShown()) return;
    Dialog dialog{"GO  TO  LINE / ELEMENT",
                  {platform::Edit{101, "Enter line/element number", "1", 6, 4, platform::Holds::WholeNumber}}};
    dialog.Focus(101);
    const auto line = AskUntilValid(*this, dialog, [](Input& in) { return in.Integer("line #", 101); });
    if (!line) return;
    // A number beyond the ring goes to its nearest end. The inner max keeps the bounds in order,
    // as std::clamp requires, when the lattice is empty.
    ObserveAt(std::clamp(*line, 1, std::max(model_.Lattice.UnitCount, 1)));
}

void TCouplingGraphWindow::ToggleTags()
{
    if (!FitShown()) return;
    shown_.TagsShown = !shown_.TagsShown;
    // The caption names what the next press will do, so it reads "NoTag" while the tags are shown.
    SetCaption(GraphButton::B4, shown_.TagsShown ? "NoTag" : "Tag");
    Invalidate();
}

void TCouplingGraphWindow::WriteEps()
{
    // WriteCouplingEps takes C, K and the tag setting from the model, so without this step the
    // drawing would show the settings from before the window's changes.
    model_.Coupling.FitSettings = shown_;
    Write();
}

void TCouplingGraphWindow::BackToTable()
{
    // A second press while the window is already closing does nothing.
    if (IsClosing()) return;
    // Stored before Close, so that the observer and its coefficients chosen here are in the model
    // for whatever is shown next.
    model_.Coupling.FitSettings = shown_;
    Close();
}

SquareFigure TCouplingGraphWindow::Describe() const
{
    // The two are independent: C may be summed over several modes while K is of a single one, so
    // each side picks its own texts.
    const bool summedC = model_.Coupling.SummedCoupling, summedK = model_.Coupling.SummedSumCoupling;
    SquareFigure f;
    f.LeftNames = {summedC ? "Re. CA" : "Re. C", summedC ? "Im. CA" : "Im. C"};
    f.RightNames = {summedK ? "Re. KA" : "Re. K", summedK ? "Im. KA" : "Im. K"};
    f.LeftTitle = summedC ? "CA-real v CA-imag" : "C-real v C-imag";
    f.RightTitle = summedK ? "KA-real v KA-imag" : "K-real v K-imag";
    f.LeftLegend = {f.LeftTitle, summedC ? "Dif. res. (multiple mode)" : "Dif. res. (single mode)"};
    f.RightLegend = {f.RightTitle, summedK ? "Sum res. (multiple mode)" : "Sum res. (single mode)"};
    // The vectors come from shown_ and the window is opened without a graph family, so there are
    // no stored graphs to select.
    f.SelectorShown = false;
    f.ScreenDecimals = 5;
    return f;
}

void TCouplingGraphWindow::DrawVectors(Canvas& canvas, const SquareLayout& layout) const
{
    const PlotFrame left = layout.LeftFrame(Upper), right = layout.RightFrame(Lower);
    // The segment from one value to another, within its diagram.
    // Mapped unclamped, so that a segment cut at its frame keeps its direction.
    const auto clipped = [](const PlotFrame& frame, Complex from,
                            Complex to) -> std::optional<std::pair<Point, Point>> {
        // Zero lies at the centre of the frame. The imaginary part is subtracted because Y grows
        // downwards on the canvas. With a width of 200 and RangeHigh = 0.05, a real part of 0.1
        // lands 400 to the right, outside the frame, for InSquare to cut.
        const auto map = [&](Complex z) {
            return Point{frame.Left + frame.Width * z.real() / frame.RangeHigh,
                         frame.Base - frame.Height * z.imag() / frame.Scale};
        };
        const Point a = map(from), b = map(to);
        // One test for four numbers: a NaN or an infinity in any of them makes the sum not finite.
        // InSquare would not stop a NaN, since its comparisons are then false.
        if (!std::isfinite(a.X + a.Y + b.X + b.Y)) return std::nullopt;
        // The width serves as the half side in both directions, which relies on the frame being
        // square.
        return InSquare(a, b, {frame.Left, frame.Base}, frame.Width);
    };
    const auto line = [&](const PlotFrame& frame, Complex from, Complex to) {
        if (const auto ends = clipped(frame, from, to)) canvas.Line(ends->first, ends->second);
    };

    // The screen's colours; a printed layout replaces all four, with black for the chains on a
    // monochrome printer.
    platform::Pen vector = WidePens.Red, chainC = ThinPens.Cyan, chainK = ThinPens.Green;
    platform::Color tags = Rgb(0xffff00);
    if (layout.Printed) {
        vector = layout.Monochrome ? layout.PrinterPens[0] : layout.PrinterPens[4];
        chainC = layout.Monochrome ? ThinPens.Black : ThinPens.Navy;
        chainK = layout.Monochrome ? ThinPens.Black : ThinPens.Green;
        tags = Rgb(0x000000);
    }
    canvas.Select(vector);
    line(left, 0, shown_.C);
    line(right, 0, shown_.K);

    const Chains chains = ChainsOf(model_.Coupling, shown_);
    canvas.Select(layout.LabelFont);
    canvas.SetTextColor(tags);
    canvas.SetTransparentText();
    const auto chain = [&](const PlotFrame& frame, const std::vector<Link>& links, const platform::Pen& pen) {
        canvas.Select(pen);
        for (const Link& link : links) {
            const auto ends = clipped(frame, link.From, link.To);
            // A link outside the diagram is skipped by itself. The next one has its own From and
            // is still drawn in the right place.
            if (!ends) continue;
            canvas.Line(ends->first, ends->second);
            // The tag sits at the middle of the part that is left after cutting, not of the whole
            // link, so it stays inside the diagram.
            if (shown_.TagsShown) canvas.Text(Midpoint(ends->first, ends->second), TagTexts[link.Index]);
        }
    };
    chain(left, chains.C, chainC);
    chain(right, chains.K, chainK);
}

void TCouplingGraphWindow::DrawLegends(Canvas& canvas) const
{
    const GraphLayout& g = Layout;
    const int y0 = g.UpperBaseY + g.SquareHalfSize + LayoutStep10;
    const int rowHeight = LayoutStep20, boxWidth = LayoutStep100 + LayoutStep40, boxHeight = LayoutStep100;
    // A frame open to the right, around rows of yellow text, and the grey box of their values beside it.
    const auto legend = [&](int x0, const std::vector<std::string>& lines, const std::vector<std::string>& values,
                            int indent) {
        const int box = x0 + LayoutStep100 + LayoutStep40;
        canvas.Select(ThinPens.Silver);
        // Drawn as an open line from the top right over the left side to the bottom right; the
        // value box closes the fourth side.
        const Point frame[] = {{double(box), double(y0)},
                               {double(x0 - LayoutStep4), double(y0)},
                               {double(x0 - LayoutStep4), double(y0 + boxHeight)},
                               {double(box), double(y0 + boxHeight)}};
        canvas.Polyline(frame);
        canvas.Select(ScreenFont2);
        canvas.SetTransparentText();
        canvas.SetTextColor(Rgb(0xffff00));
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const int top = y0 + static_cast<int>(k) * rowHeight;
            canvas.Text(Rect{x0, top, box - LayoutStep4, top + rowHeight}, lines[k]);
        }
        // The bevel is drawn before the box is filled and reaches two steps beyond it on each
        // side, so its rim stays visible.
        DrawBevel(canvas, box - LayoutStep2, y0 - LayoutStep2, boxWidth + LayoutStep4, boxHeight + LayoutStep4, true);
        canvas.Fill(Rect{box, y0, box + boxWidth, y0 + boxHeight}, SilverBrush);
        canvas.SetTextColor(Rgb(0x000000));
        for (std::size_t k = 0; k < values.size(); ++k) {
            // The values begin one row lower than the lines, because the first line is a heading
            // without a value: values[0] stands beside lines[1].
            const int top = y0 + static_cast<int>(k + 1) * rowHeight;
            canvas.Text(Rect{box + indent, top, box + boxWidth - LayoutStep2, top + rowHeight}, values[k]);
        }
    };

    const Lattice& lattice = model_.Lattice;
    const int observer = shown_.ObserverUnit;
    // The name is looked up only for an observer within the slots of the lattice; otherwise the
    // number is still written and the value stays empty.
    const bool known = observer >= 1 && observer <= lattice.EndSlot();
    legend(g.RightSquareX - g.SquareHalfSize - LayoutStep100 - LayoutStep60,
           {"Observer at", fmt::format("entry unit{:5}", observer)},
           {known ? std::string(lattice.UnitName[observer].View()) : std::string()}, LayoutStep10);

    if (!FitShown()) return;
    const Coupling& coupling = model_.Coupling;
    // Either fit alone lists two correctors, and both together list four.
    const int count = coupling.CouplingCorrectorShown[0] && coupling.CouplingCorrectorShown[1] ? 4 : 2;
    std::vector<std::string> lines{"Correctors"}, types;
    for (int i = 0; i < count; ++i) {
        const int unit = shown_.CorrectorUnit[i];
        lines.push_back(fmt::format("{}. Unit{:5}", i + 1, unit));
        // A corrector outside the lattice gets an empty type instead of being left out, so that
        // later types stay beside their own lines.
        types.emplace_back(unit >= 1 && unit <= lattice.UnitCount ? lattice.UnitType[unit].View() : "");
    }
    legend(g.RightSquareX - LayoutStep50, lines, types, LayoutStep20);
}

void TCouplingGraphWindow::Paint(Canvas& canvas)
{
    // The callback for stored graphs is empty because there are none here; the vectors come
    // through the second one. The legends follow the figure and are drawn on the screen only.
    PaintSquareFigure(
        canvas, *this, Describe(), [](const ShownGraph&) {}, [&] { DrawVectors(canvas, ScreenSquareLayout()); });
    DrawLegends(canvas);
}

void TCouplingGraphWindow::DrawGraph(Canvas& page, const PrinterMetrics& metrics)
{
    PrintSquareFigure(
        page, metrics, *this, Describe(), [](const ShownGraph&) {},
        [&] { DrawVectors(page, PrintedSquareLayout(metrics, model_.Settings.GraphMonochrome)); });
}

void OpenCouplingGraph(platform::Window& owner, Session& session)
{
    Model& model = session.Model;
    const DisplayKind kind = model.State.DisplayKind;
    // Opens just from one of the two coupling tables; with any other display it returns without a
    // message.
    if (kind != TableOf(Result::DifferenceCoupling) && kind != TableOf(Result::SumCoupling)) return;
    // The code of the coupling command that made the table, or the one that the coupling state stands for when a
    // later command has left its own.
    const Coupling& coupling = model.Coupling;
    const ActionText code = IsCouplingGraphCode(model.State.ActionCode.View())
                                ? model.State.ActionCode
                                : ActionText{coupling.SummedCoupling && coupling.SummedSumCoupling ? "JA" : "JR"};
    auto window = std::make_unique<TCouplingGraphWindow>(owner, session, "LINEAR COUPLING", code, std::nullopt);
    // Setup runs before the window is handed over, while this function still owns it: after the
    // move the pointer is empty.
    window->Setup();
    platform::Open(std::move(window));
}

void WriteCouplingEps(const EpsGraph& graph, EpsDocument& eps)
{
    const Coupling& coupling = graph.Model->Coupling;
    const CouplingFitSettings& fit = coupling.FitSettings;
    const bool summedC = coupling.SummedCoupling, summedK = coupling.SummedSumCoupling;
    const bool monochrome = graph.Monochrome();

    WritePhaseSpaceGridEps(eps, true, true);
    eps.Line("1 setlinewidth");
    eps.LabelReal(63, 220, summedC ? "CA-real v CA-imag" : "C-real v C-imag");
    eps.LabelReal(294, 220, summedK ? "KA-real v KA-imag" : "K-real v K-imag");
    eps.Line("/Helvetica findfont 8 scalefont setfont");
    // The numbers and names of the axes, written last over the vectors on a cleared background; both axes of a plot
    // show their numbers with the same decimals, as many of 6 as all of them fit in 8 characters, and a scale too
    // large for them in scientific notation.
    const auto labels = [&] {
        const auto put = [&](double x, double y, const std::string& text) {
            // Clears the ground first and writes the text afterwards; the other way round would
            // wipe it out.
            eps.ClearBehind(x, y, text, 8);
            eps.LabelReal(x, y, text);
        };
        // The order of the four values fixes the places: left end, right end, top, bottom. x0
        // moves the whole set to the right plot, 231 points on, the same distance as between the
        // centres at 105 and 336.
        const auto numbers = [&](double high, double scale, double x0) {
            const std::vector<std::string> texts =
                AxisNumbers(std::array{-high, high, scale, -scale}, 8, 6, AcrossThenUp);
            put(x0, 93, texts[0]);  // from the frame inwards, however long
            WriteAxisNumberEps(eps, x0 + 178, 93, texts[1]);
            WriteAxisNumberEps(eps, x0 + 73, 198, texts[2]);
            WriteAxisNumberEps(eps, x0 + 73, 2, texts[3]);
        };
        numbers(graph.UpperRangeHigh, graph.UpperScale, 0);
        numbers(graph.LowerRangeHigh, graph.LowerScale, 231);
        put(168, 110, summedC ? "Re. CA" : "Re. C");
        put(399, 110, summedK ? "Re. KA" : "Re. K");
        put(110, 198, summedC ? "Im. CA" : "Im. C");
        put(341, 198, summedK ? "Im. KA" : "Im. K");
    };

    struct Diagram {
        double CentreX, Fx, Fy;
    };
    // Half a side is 105 points. With a range of 0.05 the factor is 2100 points per unit, so a
    // real part of 0.02 lies 42 points right of the centre, at 147.
    const Diagram left{105, 105 / graph.UpperRangeHigh, 105 / graph.UpperScale};
    const Diagram right{336, 105 / graph.LowerRangeHigh, 105 / graph.LowerScale};
    // A point inside its frame is written rounded to the whole point; a segment that leaves the frame is cut at
    // its edge first.
    const auto segment = [&](const Diagram& d, Complex from, Complex to, int tag) {
        // The imaginary part is added here, where DrawVectors subtracts it, because y grows
        // upwards in PostScript.
        const Point a{d.CentreX + d.Fx * from.real(), 105 + d.Fy * from.imag()};
        const Point b{d.CentreX + d.Fx * to.real(), 105 + d.Fy * to.imag()};
        if (!std::isfinite(a.X + a.Y + b.X + b.Y)) return;
        const auto ends = InSquare(a, b, {d.CentreX, 105}, 105);
        if (!ends) return;
        // Rounds the distance from the centre and not the coordinate. std::round takes halves away
        // from zero, so offsets of 2.5 and -2.5 become 3 and -3, and opposite vectors stay mirror
        // images.
        const auto round = [&](Point v) {
            return Point{std::round(v.X - d.CentreX) + d.CentreX, std::round(v.Y - 105) + 105};
        };
        const Point p = round(ends->first), q = round(ends->second);
        eps.MReal(p.X, p.Y);
        eps.SReal(q.X, q.Y);
        // Tag 0 marks the vectors of C and K themselves, which carry no number; links pass their
        // index plus 1.
        if (tag > 0 && fit.TagsShown) {
            const Point m{std::round((p.X + q.X) / 2), std::round((p.Y + q.Y) / 2)};
            eps.Label(static_cast<int>(m.X), static_cast<int>(m.Y), TagTexts[tag - 1]);
        }
    };
    // Does nothing in monochrome, so that the black set before the vectors stays in force for the
    // chains.
    const auto colour = [&](std::string_view line) {
        if (!monochrome) eps.Line(line);
    };

    // The colours set from here on last until the grestore below, so the labels written after it
    // do not take the colour of the last chain.
    eps.Line("gsave");
    eps.Line(monochrome ? " 0 setgray" : "1 0 0 setrgbcolor");
    segment(left, 0, fit.C, 0);
    segment(right, 0, fit.K, 0);
    // The chains, each point from its exact complex sum.
    const Chains chains = ChainsOf(coupling, fit);
    // Picks one fit's links out of the finished chain, so that the groups can have different
    // colours. Since the whole chain was built first, a group still starts at the tip of the one
    // before it.
    const auto links = [&](const Diagram& d, const std::vector<Link>& chain, int first, int last) {
        for (const Link& link : chain) {
            if (link.Index >= first && link.Index <= last) segment(d, link.From, link.To, link.Index + 1);
        }
    };
    if (coupling.CouplingCorrectorShown[0]) {
        colour("0 0 1 setrgbcolor");
        links(left, chains.C, 0, 1);
    }
    if (coupling.CouplingCorrectorShown[1]) {
        links(left, chains.C, 2, 3);
        colour("0 1 0 setrgbcolor");
        links(right, chains.K, 0, 3);
    }
    if (coupling.CouplingCorrectorShown[2]) {
        eps.Line(monochrome ? " 0 setgray" : "1 0 0 setrgbcolor");
        links(left, chains.C, 4, 5);
        colour("0 1 0 setrgbcolor");
        links(right, chains.K, 4, 5);
    }
    eps.Line("grestore");
    // Comes last because the texts clear the ground behind them, which would otherwise be drawn
    // over again by the vectors.
    labels();
}

}  // namespace kesta::ui
