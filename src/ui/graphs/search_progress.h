// How a window shows a search as it runs: the trace of the direct search, a short stroke for each accepted change in
// the pen of its pass with the numbers of the variables and the merits between, and the spread of the simplex, a bar
// for each variable as long as the vertices lie apart along it.
#pragma once

#include <string>
#include <vector>

#include "core/matching/searches.h"
#include "platform/canvas.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {

/// Where a trace runs, in the window's coordinates: rows from `Left`, the first at `FirstRow`, each wrapping to the
/// next once a stroke would start past `WrapX` or a text end past `Right`. A row below `Foot` starts the trace afresh
/// at the top, with `Area` cleared.
struct TraceLayout {
    int Left = 0, FirstRow = 0, WrapX = 0, Right = 0, Foot = 0;
    platform::Rect Area;
};

class SearchTrace {
public:
    explicit SearchTrace(TraceLayout layout);

    /// Empty, with the pen at the top.
    void Start();
    /// The pen to the left edge, `drop` lower.
    void NewLine(int drop);
    /// A stroke of `LayoutStep4` in the pen of pass 1, 2 or 3.
    void Tick(int pass);
    /// A text in a box `width` wide whose foot stands at the pen; the pen moves on by `width`.
    void Write(std::string text, int width);

    /// The whole trace, over an area that its caller has filled.
    void Draw(platform::Canvas& canvas) const;
    /// What was added since the last call, with the area filled first where the trace started afresh since.
    void DrawNew(platform::Canvas& canvas, const platform::Brush& background);

private:
    struct Mark {
        int X = 0, Y = 0;
        int Pass = 0;      ///< a stroke in the pen of its pass, when > 0
        std::string Text;  ///< else a text
    };
    void DrawMark(platform::Canvas& canvas, const Mark& mark) const;

    TraceLayout layout_;
    std::vector<Mark> marks_;
    int x_ = 0, y_ = 0;
    std::size_t drawn_ = 0;
    bool restarted_ = true;
};

/// The spread of the vertices along each variable: the largest minus the smallest coordinate, variable j at j − 1.
std::vector<double> SimplexSpreads(const Simplex& simplex);

/// Where the spread bars stand: variable j of a row of `PerRow` at `Left` + (j − 1) · `LayoutStep20`, rising from
/// `Foot` − `Rise`; the next row `RowStep` lower. Each bar's number stands `LabelDrop` under `Foot`.
struct SpreadLayout {
    int Left = 0, Foot = 0, Rise = 0, PerRow = 12, RowStep = 0;
    int LabelDrop = LayoutStep2;
};

/// Bars in proportion to the largest spread; below a best merit of 0.1 the full height shrinks as |ln best| grows, so
/// that a simplex closing in stays in view.
void DrawSimplexSpread(platform::Canvas& canvas, const std::vector<double>& spreads, double best,
                       const SpreadLayout& layout);

}  // namespace kesta::ui
