// What the program draws with: points and rectangles of its screen, colours, pens, brushes and fonts.
// All are plain values; nothing needs creating or deleting.
#pragma once

#include <cstdint>

namespace kesta::platform {

/// The screen the program lays its windows out for. A window scales this to its real size.
inline constexpr int ScreenWidth = 1024;
inline constexpr int ScreenHeight = 768;

/// A point in the coordinates of a canvas; fractions of a pixel are kept where a curve needs them.
struct Point {
    double X = 0, Y = 0;
    bool operator==(const Point&) const = default;
};

/// Right and bottom are exclusive, so rectangles that share an edge tile without gap or overlap.
struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    constexpr Rect Moved(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    bool operator==(const Rect&) const = default;
};

/// An upright box whose edges may fall between pixels.
struct Box {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const Box&) const = default;
};

/// A rectangle from its top-left corner and its size.
constexpr Rect PlaceAt(int x, int y, int width, int height)
{
    return {x, y, x + width, y + height};
}

struct Color {
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const Color&) const = default;
};

/// A colour written as 0xRRGGBB.
constexpr Color Rgb(std::uint32_t rgb)
{
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

enum class LineStyle { Solid, Dotted, Dashed, None };

/// Width 0 is the thinnest line, one pixel of the program's screen.
struct Pen {
    Color Colour;
    int Width = 0;
    LineStyle Style = LineStyle::Solid;
    bool operator==(const Pen&) const = default;
};

inline constexpr Pen NullPen{.Style = LineStyle::None};

enum class BrushStyle {
    Solid,
    Hollow,   ///< fills nothing
    Pattern,  ///< the program's pattern bitmap, in `Colour` on white
};

struct Brush {
    Color Colour;
    BrushStyle Style = BrushStyle::Solid;
    bool operator==(const Brush&) const = default;
};

inline constexpr Brush HollowBrush{.Style = BrushStyle::Hollow};

/// "Arial" is drawn in Liberation Sans, "Times" in Liberation Serif.
enum class Typeface { Arial, Times };

/// `Height` is the height of a line of text (the character cell), in the canvas's units.
struct Font {
    Typeface Face = Typeface::Arial;
    int Height = 16;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const Font&) const = default;
};

enum class Align { Left, Centre, Right };

}  // namespace kesta::platform
