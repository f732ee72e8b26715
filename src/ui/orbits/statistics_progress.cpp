/*
 * Draws an empty progress bar on construction and lengthens it at each call of Look, which answers
 * false once a stop has been requested.
 */
#include "ui/orbits/statistics_progress.h"

#include <algorithm>
#include <cmath>

#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

// The corner of the box, and the length of its bar.
constexpr int BoxX = 3 * LayoutStep100, BoxY = 3 * LayoutStep100;
constexpr int BarLength = LayoutStep100 + LayoutStep200;

}  // namespace

// The title is kept as a view, so the caller's text must outlive the box.
StatisticsProgressBox::StatisticsProgressBox(platform::Window& window, std::string_view title)
    : window_(window), title_(title), run_(window)
{
    platform::Canvas canvas = window_.Draw();
    DrawProgressBox(canvas, title_, true, 0, 0, BoxX, BoxY);
}

bool StatisticsProgressBox::Look(int done, int total)
{
    const int bar = static_cast<int>(std::lround(double(done) * BarLength / std::max(total, 1)));
    // A count that rounds to the length already drawn costs no drawing; otherwise only the stretch
    // from drawn_ to bar is passed on.
    if (bar > drawn_) {
        platform::Canvas canvas = window_.Draw();
        DrawProgressBox(canvas, title_, false, drawn_, bar, BoxX, BoxY);
        drawn_ = bar;
    }
    return !run_.StopRequested();
}

}  // namespace kesta::ui
