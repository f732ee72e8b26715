// The fonts, brushes and pens that the windows share. They are plain values, made once at compile time.
#pragma once

#include <array>

#include "platform/drawing.h"
#include "ui/common/layout_steps.h"

namespace kesta::ui {

using platform::Brush;
using platform::Font;
using platform::LineStyle;
using platform::Pen;
using platform::Rgb;
using platform::Typeface;

/// Fonts 1 to 4 are "Arial" on screens narrower than 1000 pixels, "Times" on wider ones such as the program's.
inline constexpr Typeface ScreenFace = ScreenWidth < 1000 ? Typeface::Arial : Typeface::Times;
inline constexpr bool WideScreen = ScreenWidth >= 1000;

inline constexpr Font ScreenFont1{ScreenFace, LayoutStep20 - LayoutStep2, false, false};
inline constexpr Font ScreenFont2{ScreenFace, LayoutStep20 - LayoutStep2, true, false};
inline constexpr Font ScreenFont3{ScreenFace, LayoutStep20 - LayoutStep2, false, WideScreen};
inline constexpr Font ScreenFont4{ScreenFace, LayoutStep20 - LayoutStep2, true, WideScreen};
inline constexpr Font ScreenFont5{Typeface::Times, LayoutStep20 + LayoutStep10 - LayoutStep2, true, true};
inline constexpr Font ScreenFont6{Typeface::Times, LayoutStep20, false, true};

inline constexpr Brush WhiteBrush{Rgb(0xffffff)};
inline constexpr Brush BlackBrush{Rgb(0x000000)};
inline constexpr Brush GreyBrush{Rgb(0x808080)};
inline constexpr Brush SilverBrush{Rgb(0xc0c0c0)};  ///< the background of the mode windows
inline constexpr Brush PaleGreyBrush{Rgb(0xe0e0e0)};
inline constexpr Brush NavyBrush{Rgb(0x000080)};
inline constexpr Brush NavyBrush2{Rgb(0x000080)};
inline constexpr Brush RedBrush{Rgb(0xff0000)};
inline constexpr Brush CyanBrush{Rgb(0x00ffff)};
inline constexpr Brush GreenBrush{Rgb(0x00ff00)};
inline constexpr Brush BlueBrush{Rgb(0x0000ff)};
inline constexpr Brush OrangeBrush{Rgb(0xff8000)};
inline constexpr Brush MagentaBrush{Rgb(0xff00ff)};
/// The program's pattern bitmap.
inline constexpr Brush PatternBrush{Rgb(0x000000), platform::BrushStyle::Pattern};

/// One pixel wide.
struct ThinPenSet {
    Pen NavyDotted{Rgb(0x000080), 0, LineStyle::Dotted};
    Pen Lavender{Rgb(0xccbbee)};
    Pen White{Rgb(0xffffff)};
    Pen Black{Rgb(0x000000)};
    Pen Navy{Rgb(0x000080)};
    Pen Silver{Rgb(0xc0c0c0)};
    Pen Red{Rgb(0xff0000)};
    Pen Magenta{Rgb(0xff00ff)};
    Pen Yellow{Rgb(0xffff00)};
    Pen Green{Rgb(0x00ff00)};
    Pen Cyan{Rgb(0x00ffff)};
};
inline constexpr ThinPenSet ThinPens;

/// Two pixels wide.
struct WidePenSet {
    Pen White{Rgb(0xffffff), 2};
    Pen Black{Rgb(0x000000), 2};
    Pen Navy{Rgb(0x000080), 2};
    Pen Silver{Rgb(0xc0c0c0), 2};
    Pen Red{Rgb(0xff0000), 2};
    Pen Magenta{Rgb(0xff00ff), 2};
    Pen Yellow{Rgb(0xffff00), 2};
    Pen Green{Rgb(0x00ff00), 2};
    Pen Cyan{Rgb(0x00ffff), 2};
};
inline constexpr WidePenSet WidePens;

inline constexpr Pen GreenDashPen{Rgb(0x00ff00), 0, LineStyle::Dashed};

/// Six pixels wide, for the curves of graphs: black, blue, orange, silver, red, magenta, yellow, green, cyan.
inline constexpr std::array<Pen, 9> GraphPens{{
    {Rgb(0x000000), 6},
    {Rgb(0x0000ff), 6},
    {Rgb(0xff8000), 6},
    {Rgb(0xc0c0c0), 6},
    {Rgb(0xff0000), 6},
    {Rgb(0xff00ff), 6},
    {Rgb(0xffff00), 6},
    {Rgb(0x00ff00), 6},
    {Rgb(0x00ffff), 6},
}};

}  // namespace kesta::ui
