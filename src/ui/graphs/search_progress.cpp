/*
 * Keeps the trace of a search as a list of marks and paints it, and draws the spread of a simplex
 * as bars. `Tick` and `Write` place a mark at the pen and move the pen on, wrapping first if the
 * row is full; `Draw` then paints the whole list and `DrawNew` just the marks it has not yet
 * painted. The list holds one page, since running past the foot empties it.
 */
#include "ui/graphs/search_progress.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ui/common/drawing_objects.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Rect;

constexpr int S4 = LayoutStep4, S10 = LayoutStep10, S20 = LayoutStep20, S100 = LayoutStep100, S200 = LayoutStep200;

const platform::Pen& PassPen(int pass)
{
    static const platform::Pen pens[] = {{Rgb(0xff0000), 6}, {Rgb(0xff00ff), 6}, {Rgb(0xffff00), 6}};
    return pens[std::clamp(pass, 1, 3) - 1];
}

}  // namespace

SearchTrace::SearchTrace(TraceLayout layout) : layout_(layout)
{
    Start();
}

// Clearing the marks and zeroing `drawn_` belong together, as `DrawNew` uses it as an index into
// them.
void SearchTrace::Start()
{
    marks_.clear();
    drawn_ = 0;
    restarted_ = true;
    x_ = layout_.Left;
    y_ = layout_.FirstRow;
}

void SearchTrace::NewLine(int drop)
{
    x_ = layout_.Left;
    y_ += drop;
    if (y_ > layout_.Foot) Start();
}

// `pass` must be at least 1, because `DrawMark` takes a mark with 0 or less for a text; above 3
// the third pen is used. The wrap comes before the mark is stored, or a restart would throw the
// new mark away.
void SearchTrace::Tick(int pass)
{
    if (x_ > layout_.WrapX) NewLine(2 * S4);
    marks_.push_back({x_, y_, pass, {}});
    x_ += S4;
}

void SearchTrace::Write(std::string text, int width)
{
    if (x_ + width > layout_.Right) NewLine(2 * S4);
    marks_.push_back({x_, y_ - S10, 0, std::move(text)});
    x_ += width;
}

void SearchTrace::DrawMark(platform::Canvas& canvas, const Mark& mark) const
{
    if (mark.Pass > 0) {
        canvas.Select(PassPen(mark.Pass));
        canvas.Line({double(mark.X), double(mark.Y)}, {double(mark.X + S4), double(mark.Y)});
    } else {
        // The box does not depend on the `width` given to `Write`, which only moves the pen, so a
        // longer text runs on into the next one's place.
        canvas.Text(Rect{mark.X, mark.Y, std::min(mark.X + 2 * S200, layout_.Right - S4), mark.Y + S20}, mark.Text,
                    Align::Left);
    }
}

// Leaves `drawn_` and `restarted_` alone, so a later `DrawNew` still paints what it had pending.
void SearchTrace::Draw(platform::Canvas& canvas) const
{
    canvas.Select(ScreenFont1);
    canvas.SetTextColor(Rgb(0xffffff));
    canvas.SetTransparentText();
    for (const Mark& mark : marks_) DrawMark(canvas, mark);
}

void SearchTrace::DrawNew(platform::Canvas& canvas, const platform::Brush& background)
{
    if (restarted_) canvas.Fill(layout_.Area, background);
    restarted_ = false;
    canvas.Select(ScreenFont1);
    canvas.SetTextColor(Rgb(0xffffff));
    canvas.SetTransparentText();
    for (; drawn_ < marks_.size(); ++drawn_) DrawMark(canvas, marks_[drawn_]);
}

std::vector<double> SimplexSpreads(const Simplex& simplex)
{
    // Vertices and coordinates both count from 1, so a row of n + 1 entries has n variables.
    const int n = static_cast<int>(simplex.X[1].size()) - 1;
    std::vector<double> spreads(n, 0);
    for (int j = 1; j <= n; ++j) {
        double low = simplex.X[1][j], high = low;
        for (std::size_t v = 2; v < simplex.X.size(); ++v) {
            low = std::min(low, simplex.X[v][j]);
            high = std::max(high, simplex.X[v][j]);
        }
        spreads[j - 1] = high - low;
    }
    return spreads;
}

void DrawSimplexSpread(platform::Canvas& canvas, const std::vector<double>& spreads, double best,
                       const SpreadLayout& layout)
{
    if (spreads.empty()) return;
    const double largest = *std::max_element(spreads.begin(), spreads.end());
    const double full = S100 - S20;
    // At a best merit of 0.001, |ln| is 6.9 and the tallest bar gets about a seventh of the full
    // height.
    const double height = best > 0.1 ? full : full / std::max(std::abs(std::log(best)), 1.0);
    canvas.Select(ScreenFont1);
    canvas.SetTextColor(Rgb(0xffffff));
    canvas.SetTransparentText();
    for (std::size_t i = 0; i < spreads.size(); ++i) {
        const int row = static_cast<int>(i) / layout.PerRow, column = static_cast<int>(i) % layout.PerRow;
        const int x = layout.Left + column * S20;
        const int foot = layout.Foot + row * layout.RowStep;
        // With all vertices together there is nothing to scale by; the bars are left out and the
        // numbers still written.
        if (largest > 0) {
            const int h = static_cast<int>(std::lround(spreads[i] * height / largest));
            canvas.Fill(Rect{x, foot - layout.Rise - h, x + 6, foot}, MagentaBrush);
        }
        const int top = foot + layout.LabelDrop;
        canvas.Text(Rect{x - S4, top, x + S20 - S4, top + S20}, fmt::format("{:2}", i + 1), Align::Left);
    }
}

}  // namespace kesta::ui
