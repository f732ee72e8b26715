/*
 * Paints a price chart for magnet orders in two parts: a text part with the price axis and notes,
 * and the chart with the price band over a logarithmic weight axis. Both take their sizes from
 * Steps, so they follow its scale. They derive base line and height from the same steps, and a
 * change to one must be made in the other to keep the labels level with the grid.
 */
#include "ui/aids/magnet_cost_chart.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/numbers.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {
namespace {

using platform::Point;
constexpr const auto& S = Steps;

/// Weight of the order [t] and price [CHF/kg] of 1989: the upper limit from left to right, the lower back.
struct PricePoint {
    double Weight, Price;
};
// The points form one closed outline, 20 out along the upper limit and 20 back along the lower, so
// their order must be kept. Weights have to stay within 1 to 10000 and prices within 80 to fall
// inside the grid.
constexpr PricePoint PriceBand[] = {
    {1, 80},      {2, 64.2},     {3, 55.8},    {4, 50.8},     {6, 44.2},     {8, 40.8},    {10, 38.0},   {20, 30.7},
    {30, 27.6},   {40, 25.5},    {60, 23.0},   {80, 21.4},    {100, 20.1},   {200, 17.3},  {300, 16.1},  {600, 14.5},
    {1000, 13.3}, {2000, 12.75}, {6000, 12.5}, {10000, 12.5}, {10000, 10.0}, {6000, 10.0}, {2000, 10.0}, {1000, 10.5},
    {600, 11.3},  {300, 13.0},   {200, 14.0},  {100, 16.3},   {80, 17.4},    {60, 18.7},   {40, 21.0},   {30, 22.5},
    {20, 25.0},   {10, 30.0},    {8, 31.5},    {6, 33.7},     {4, 36.9},     {3, 39.2},    {2, 42.8},    {1, 50.0}};

void UseWhiteBold(platform::Canvas& canvas)
{
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(platform::Rgb(0xffffff));
}

}  // namespace

void PaintPriceChartText(platform::Canvas& canvas)
{
    canvas.Fill({0, 0, S.S200 + S.S100, S.S500 - S.S20}, NavyBrush);
    UseWhiteBold(canvas);
    const int y0 = S.S500 - S.S60 - S.S20;
    const int dy = RoundToInt((2 * S.S200 + S.S20) / 8.0) - S.S2;
    const int x = S.S200 + S.S20 + S.S10;
    // Adding 0.0 turns the integers into doubles, since braces do not accept a narrowing from int.
    canvas.Text(Point{x + 0.0, y0 + 0.0}, "0");
    for (int j = 1; j <= 8; ++j) canvas.Text(Point{x + 0.0, y0 - j * dy + 0.0}, std::to_string(10 * j));
    const auto line = [&canvas](int x, int y, std::string_view text) { canvas.Text(Point{x + 0.0, y + 0.0}, text); };
    line(S.S60, y0 - 7 * dy - S.S25, "1989 Price [CHF/kg]");
    line(S.S60, y0 - 7 * dy, "[Magnet index in CHF");
    line(S.S60, y0 - 7 * dy + S.S20, "quasi-zero in 1990s]");
    const int ya = y0 - 2 * dy;
    line(S.S10, ya, "ALTERNATIVE FORMULA:");
    line(S.S10, ya + S.S20, "For orders >500 ton");
    line(S.S10, ya + S.S40, "Fe 5 CHF/kg");
    line(S.S10, ya + S.S50 + S.S10, "Cu 60 CHF/kg racetrack coils");
    line(S.S10, ya + 2 * S.S40, "Cu 90 CHF/kg bedstead coils");
    line(S.S10, ya + S.S100, "[1998 prices]");
}

void PaintPriceChart(platform::Canvas& canvas)
{
    canvas.Fill({0, 0, S.S700, S.S500 - S.S20}, NavyBrush);
    const int q = S.S500 - S.S60 - S.S4;
    const int w = RoundToInt((S.S700 - S.S25) / 4.0);
    // Sixteen rows span 80 CHF/kg, so a row is 5 CHF/kg and each label of the text part covers two
    // rows.
    const int h = RoundToInt((2 * S.S200 + S.S20) / 16.0);
    DrawGraphGrid(canvas, ThinPens.Silver, WidePens.White, true, false, {0, q, 0, 4 * w, 0, 16 * h, 4, 16});
    std::vector<Point> band;
    for (const auto& [weight, price] : PriceBand) {
        // Each column is one decade: 100 t gives log(100) / log(10000) = 0.5, or 2 * w. A price of
        // 40 lies 8 * h above the base. The lower bound of 1 keeps the 1 t points off the left
        // edge.
        const int x = std::max(1, RoundToInt(4 * w * std::log(weight) / std::log(10000.0)));
        band.push_back({x + 0.0, q - RoundToInt(16 * h * price / 80) + 0.0});
    }
    canvas.Select(ThinPens.Red);
    canvas.Select(RedBrush);
    canvas.Polygon(band);
    UseWhiteBold(canvas);
    canvas.Text({0, q + S.S20, 4 * w, q + 2 * S.S20}, "Total weight of order [ton]", platform::Align::Centre);
    const auto at = [&canvas](int x, int y, std::string_view text) { canvas.Text(Point{x + 0.0, y + 0.0}, text); };
    at(0, q, "1");
    at(w - S.S4, q, "10");
    at(2 * w - 2 * S.S4, q, "100");
    at(3 * w - 3 * S.S4, q, "1000");
    at(4 * w - 5 * S.S4, q, "10000");
    // The grey box holds its longest line in the font as the window's scale draws it, within the chart.
    const std::tuple<int, int, std::string_view> notes[] = {
        {w, q - 14 * h, "Upper limit: Sextupoles"},
        {w, q - 13 * h, "Mid-range: Complicated dipoles (bedstead coils)"},
        {w + 2 * S.S40, q - 12 * h, "and Quadrupoles"},
        {w, q - 11 * h, "Lower limit: Simple dipoles (racetrack coils)"}};
    // The width is measured with the font chosen by UseWhiteBold, which must therefore be selected
    // first. The box is at least up to 3 * w - S.S10 and grows with the longest note, but ends at
    // 4 * w, the edge of the grid.
    double right = 3 * w - S.S10;
    for (const auto& [x, y, text] : notes) right = std::max(right, x + canvas.TextWidth(text) + S.S10);
    canvas.Fill(
        {w - S.S10, q - 14 * h - S.S10, static_cast<int>(std::ceil(std::min(right, 4.0 * w))), q - 9 * h - S.S10},
        GreyBrush);
    // The notes come after the fill, which would otherwise cover them.
    for (const auto& [x, y, text] : notes) at(x, y, text);
    canvas.Select(ThinPens.Yellow);
    const auto leader = [&canvas](int x1, int y1, int x2, int y2) {
        canvas.Line({x1 + 0.0, y1 + 0.0}, {x2 + 0.0, y2 + 0.0});
    };
    leader(w - S.S4, q - 13 * h - S.S10 - S.S4, S.S50, q - 13 * h);
    leader(w - S.S4, q - 12 * h - S.S10 - S.S4, S.S40 + S.S4, q - 11 * h);
    leader(w - S.S4, q - 10 * h - S.S10 - S.S4, S.S40, q - 9 * h);
}

}  // namespace kesta::ui
