// The distances in which every painter measures: each is named for its length on the 1024-pixel screen for which
// the program lays itself out, and all scale together with the screen width.
#pragma once

#include "platform/drawing.h"

namespace kesta::ui {

struct LayoutSteps {
    int S2, S4, S10, S20, S25, S40, S50, S60, S100, S200, S500, S700, S800;
};

/// The steps of a screen `screenWidth` pixels wide, each rounded on its own, halves away from zero.
/// S60 and S700 are sums of rounded steps.
constexpr LayoutSteps MakeLayoutSteps(int screenWidth)
{
    const double w = screenWidth;
    const auto round = [](double x) { return static_cast<int>(x < 0 ? x - 0.5 : x + 0.5); };
    LayoutSteps s{};
    s.S2 = round(w / 512);
    s.S4 = round(w / 256);
    s.S10 = round(w / 102.4);
    s.S20 = round(w / 51.2);
    s.S25 = round(w / 40.96);
    s.S40 = round(w / 25.6);
    s.S50 = round(w / 20.48);
    s.S60 = s.S40 + s.S20;
    s.S100 = round(w / 10.24);
    s.S200 = round(w / 5.12);
    s.S500 = round(w / 2.048);
    s.S700 = s.S500 + s.S200;
    s.S800 = round(w / 1.28);
    return s;
}

inline constexpr int ScreenWidth = platform::ScreenWidth;
inline constexpr int ScreenHeight = platform::ScreenHeight;

inline constexpr LayoutSteps Steps = MakeLayoutSteps(ScreenWidth);
inline constexpr int LayoutStep2 = Steps.S2;
inline constexpr int LayoutStep4 = Steps.S4;
inline constexpr int LayoutStep10 = Steps.S10;
inline constexpr int LayoutStep20 = Steps.S20;  ///< also the height of a table row
inline constexpr int LayoutStep25 = Steps.S25;
inline constexpr int LayoutStep40 = Steps.S40;
inline constexpr int LayoutStep50 = Steps.S50;
inline constexpr int LayoutStep60 = Steps.S60;
inline constexpr int LayoutStep100 = Steps.S100;  ///< also the width of a value column of the tables
inline constexpr int LayoutStep200 = Steps.S200;
inline constexpr int LayoutStep500 = Steps.S500;
inline constexpr int LayoutStep700 = Steps.S700;
inline constexpr int LayoutStep800 = Steps.S800;

/// The area of a mode window below its menu bar.
inline constexpr int ModeWindowHeight = LayoutStep700 - LayoutStep10;

}  // namespace kesta::ui
