/*
 * Paints six fixed diagrams of lens chains, with their captions, from a local table of positions
 * and texts. The painter draws two headings and then, for each table row, a pair of arrows, the
 * chain and the captions, while DrawChain works out the kind and place of each element by counting
 * along the axis. Shapes and texts take the font, pen and brush selected last, so the order of the
 * Select calls matters.
 */
#include "ui/windows/module_sketches.h"

#include <array>
#include <string>

#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

using platform::Point;
using platform::Rect;

constexpr const auto& S = Steps;

// Adding 0.0 makes doubles of the ints, which a braced initialiser would otherwise refuse as a
// narrowing conversion.
Point At(int x, int y)
{
    return {x + 0.0, y + 0.0};
}

struct Sketch {
    int Y;         ///< the module's axis
    int FirstX;    ///< where its first element begins
    int Elements;  ///< 5 or 7
    bool Drift;    ///< whether it begins with a drift
    const char* Length;
    const char* Matches;
    bool Recommended;
};

/// The elements along the axis: a drift is a line, a lens a filled bar across it, each with its name beneath.
void DrawChain(platform::Canvas& canvas, const Sketch& sketch)
{
    int x = sketch.FirstX;
    for (int n = 1; n <= sketch.Elements; ++n) {
        // Odd elements are drifts when the chain begins with one, even elements otherwise: five
        // elements give s1 g2 s3 g4 s5 with Drift set and g1 s2 g3 s4 g5 without it.
        const bool drift = (n % 2 == 1) == sketch.Drift;
        const std::string name = (drift ? "s" : "g") + std::to_string(n);
        if (drift) {
            canvas.Line(At(x, sketch.Y), At(x + S.S50, sketch.Y));
            canvas.Text(At(x + S.S20, sketch.Y), name);
            x += S.S50;
        } else {
            canvas.Rectangle(Rect{x, sketch.Y - S.S10, x + S.S10, sketch.Y + S.S10});
            canvas.Text(At(x, sketch.Y + S.S10), name);
            x += S.S10;
        }
    }
}

}  // namespace

void PaintModuleSketches(platform::Canvas& canvas)
{
    constexpr const char* Planes = "Alpha-x Beta-x Alpha-z Beta-z";
    const std::array<Sketch, 6> sketches{{
        {S.S100 - S.S20, S.S100 - S.S20, 5, true, "L=s1+s3+s5", Planes, false},
        {S.S100 + S.S50, S.S100, 5, false, "L=s2+s4", Planes, false},
        {S.S200 + S.S20, S.S50, 7, true, "L=s1+s3+s5+s7", "Alpha-x Beta-x Alpha-z Beta-z Dx", true},
        {S.S200 + S.S100 - S.S10, S.S50, 7, true, "L=s1+s3+s5+s7", "Alpha-x Beta-x Alpha-z Beta-z Dx Dz", false},
        {2 * S.S200 - S.S40, S.S50 + S.S20, 7, false, "L=s2+s4+s6", "Alpha-x Beta-x Alpha-z Beta-z Dx", true},
        {2 * S.S200 + S.S20 + S.S10, S.S50 + S.S20, 7, false, "L=s2+s4+s6", "Alpha-x Beta-x Alpha-z Beta-z Dx Dz",
         false},
    }};
    canvas.SetTransparentText();
    canvas.SetTextColor(platform::Rgb(0x000000));
    canvas.Select(ScreenFont2);
    canvas.Text(At(S.S100, S.S20), "MODULE");
    canvas.Text(At(2 * S.S200, S.S20), "MATCHES");
    for (const Sketch& sketch : sketches) {
        canvas.Select(WidePens.Red);
        canvas.Select(RedBrush);
        DrawArrowSymbol(canvas, 0, sketch.Y);
        DrawArrowSymbol(canvas, 3 * S.S100, sketch.Y);
        // Selected anew for each sketch, because a recommended one leaves ScreenFont2 behind.
        canvas.Select(ScreenFont1);
        DrawChain(canvas, sketch);
        canvas.Text(At(S.S100, sketch.Y - S.S20 - S.S10), sketch.Length);
        canvas.Text(At(3 * S.S100 + S.S40, sketch.Y - S.S10), sketch.Matches);
        // The test compares addresses, so the loop must keep taking its sketches by reference; a
        // copy would never be the array's first element and both labels would vanish.
        if (&sketch == &sketches.front()) {
            canvas.Text(At(0, sketch.Y - S.S20 - S.S10), "ENTRY");
            canvas.Text(At(3 * S.S100, sketch.Y - S.S40), "EXIT");
        }
        if (sketch.Recommended) {
            canvas.Select(ScreenFont2);
            canvas.Text(At(3 * S.S200, sketch.Y - S.S10), "Powerful and");
            canvas.Text(At(3 * S.S200, sketch.Y + S.S10), "easy to use.");
        }
    }
}

}  // namespace kesta::ui
