// What a canvas draws through: a painter shared by the canvases of one surface, and the mapping from the
// program's coordinates to the device's pixels.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QString>
#include <functional>

#include "platform/drawing.h"

namespace kesta::platform::detail {

/// Keeps the texts on show: what is painted over drops out.
class TextRecord {
public:
    void Painted(const QString& text, const Rect& box);
    void Covered(const Rect& area);
    void Clear() { texts_.clear(); }
    const auto& Texts() const { return texts_; }

private:
    struct Entry {
        QString Text;
        Rect Box;
    };
    std::vector<Entry> texts_;
};

struct CanvasState {
    QPainter* Painter = nullptr;
    std::function<void(const QRect& touched)> Done;  ///< runs when the canvas goes, with the device area drawn on
    double Scale = 1;                                ///< device pixels per unit of the canvas
    QPointF Origin;                                  ///< the canvas's (0, 0) in device pixels
    Rect Bounds;                                     ///< in the canvas's units
    QRect DeviceClip;
    TextRecord* Record = nullptr;    ///< none on a printed page
    int RecordDx = 0, RecordDy = 0;  ///< from the canvas's coordinates to those of the window
    QRect Touched;
    /// A background that the whole area is owed, laid before the first drawing that does not cover it all (one that
    /// does makes it needless), and at the latest as the canvas goes; `Owing` points at the surface's note of it.
    bool BackgroundDue = false;
    Brush Background;
    CanvasState** Owing = nullptr;

    Pen SelectedPen{.Colour = {0, 0, 0}};
    Brush SelectedBrush{.Colour = {255, 255, 255}};
    Font SelectedFont;
    Color TextColor{0, 0, 0};
    bool OpaqueText = false;
    Color TextBackground{255, 255, 255};
    Point Current;
};

QColor ToQColor(Color colour);

/// Lays the background that a canvas owes its area, if it still does.
void LayBackground(CanvasState& state);

/// The property that marks a window's own scroll bar, which the window places and scales.
inline constexpr char PlacedScrollBar[] = "kestaPlacedScrollBar";

/// The font of the program's face, whose lines are `cellHeight` device pixels high.
QFont DeviceFont(const Font& font, double cellHeight);

struct MeasuredFont {
    QFont Font;
    QFontMetricsF Metrics;
};
/// The same font with its measures, made once for each face and size.
const MeasuredFont& DeviceText(const Font& font, double cellHeight);

}  // namespace kesta::platform::detail
