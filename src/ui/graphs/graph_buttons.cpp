/*
 * Places the buttons of the graph windows' bar and runs their press and release. A table row gives
 * a column and a half, from which the button's rectangle follows; the button then draws its own
 * caption and passes its `GraphButton` to the callback on release. A button keeps a reference to
 * its row, so the row must outlive it, as those of the table do.
 */
#include "ui/graphs/graph_buttons.h"

#include "platform/pane.h"
#include "ui/common/drawing_objects.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {

using B = GraphButton;
using P = ButtonPlace;

const std::array<GraphButtonSpec, GraphButtonCount> GraphButtonTable{{
    {B::B1, 1, P::Full, "Scale"},         {B::B2, 2, P::Full, "Range"},
    {B::B3, 3, P::UpperHalf, ""},         {B::B4, 4, P::Full, ""},
    {B::B5, 5, P::Full, "Clip"},          {B::B6, 6, P::Full, ""},
    {B::B7, 7, P::Full, "All"},           {B::B8, 8, P::Full, "Grph+"},
    {B::B9, 9, P::Full, "Grph-"},         {B::B10, 10, P::UpperHalf, ""},
    {B::B11, 11, P::UpperHalf, "Wall"},   {B::B12, 12, P::UpperHalf, ""},
    {B::B13, 13, P::UpperHalf, "Erase"},  {B::B14, 14, P::UpperHalf, "Save"},
    {B::B15, 15, P::UpperHalf, "Print"},  {B::B16, 16, P::Full, "Back"},
    {B::B3L, 3, P::LowerHalf, "Show"},    {B::B10L, 10, P::LowerHalf, ""},
    {B::B11L, 11, P::LowerHalf, ""},      {B::B12L, 12, P::LowerHalf, ""},
    {B::B13L, 13, P::LowerHalf, ""},      {B::B14L, 14, P::LowerHalf, "Color"},
    {B::B15L, 15, P::LowerHalf, "Write"},
}};

const GraphButtonSpec& SpecOf(GraphButton button)
{
    for (const GraphButtonSpec& spec : GraphButtonTable) {
        if (spec.Button == button) return spec;
    }
    // Reached only by a value outside the enumeration, since the table has a row for each
    // enumerator.
    return GraphButtonTable.front();
}

int GraphButtonBarTop()
{
    return 3 * (LayoutStep200 + LayoutStep20);
}

platform::Rect GraphButtonPlace(const GraphButtonSpec& spec)
{
    const int x = LayoutStep25 + (spec.Column - 1) * LayoutStep60;
    // A lower half starts one half-height down, so it meets the upper half of its column without a
    // gap.
    const int top = GraphButtonBarTop() + (spec.Place == P::LowerHalf ? LayoutStep20 : 0);
    const int height = spec.Place == P::Full ? LayoutStep40 : LayoutStep20;
    return platform::PlaceAt(x, top, LayoutStep50, height);
}

// The caption is copied, so `SetCaption` changes this button and leaves the table's row as it was.
TGraphButton::TGraphButton(platform::Window& window, const GraphButtonSpec& spec,
                           std::function<void(GraphButton)> released)
    : Pane(window, GraphButtonPlace(spec)), spec_(spec), caption_(spec.Caption), released_(std::move(released))
{
}

void TGraphButton::SetCaption(std::string_view caption)
{
    caption_ = caption;
    Invalidate();
}

void TGraphButton::DrawFace(platform::Canvas& canvas, bool released) const
{
    DrawButtonFace(canvas, released, caption_, Bounds().Height());
}

void TGraphButton::Paint(platform::Canvas& canvas)
{
    DrawFace(canvas, !pressed_);
}

void TGraphButton::Mouse(const platform::MouseEvent& event)
{
    if (event.Button != platform::MouseButton::Left) return;
    if (event.Action == platform::MouseAction::Press) {
        pressed_ = true;
        CaptureMouse();
        platform::Canvas canvas = Draw();
        DrawFace(canvas, false);
    } else if (event.Action == platform::MouseAction::Release && pressed_) {
        // Cleared before the callback, so that a repaint which it causes shows the face up.
        pressed_ = false;
        ReleaseMouse();
        {
            // The inner block ends this canvas before the callback runs.
            platform::Canvas canvas = Draw();
            DrawFace(canvas, true);
        }
        released_(spec_.Button);
    }
}

}  // namespace kesta::ui
