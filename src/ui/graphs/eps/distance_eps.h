// The bodies of the graphs against distance, and the emitters they share: grids, the labels of both axes, the sketch
// of the lattice and the chamber walls. The frame is 440 points wide; the upper plot lies between y 220 and 396
// (440 for the Twiss functions), the lower one between 0 and 176.
#pragma once

#include "ui/graphs/eps/eps_writer.h"
#include "ui/graphs/plotting.h"

namespace kesta::ui {

/// The EPS frames of a distance plot, mapped as the screen maps its own.
PlotFrame EpsUpperFrame(const DistanceAxis& axis, double scale, bool twissLayout);
PlotFrame EpsLowerFrame(const DistanceAxis& axis, double scale);

/// The grid: thin lines, with the one of each family whose index is given drawn thick.
void WriteGridEps(EpsDocument& eps, int upperAxisRow, int lowerAxisRow, int upperAxisColumn, int lowerAxisColumn,
                  bool upperShown, bool lowerShown, bool twissLowerShown, bool twissLayout);

/// The grids of a pair of square plots, 210 points a side, the left one from x 0 and the right one from x 231.
void WritePhaseSpaceGridEps(EpsDocument& eps, bool leftShown, bool rightShown);

/// The numbers and names of the axes of one square plot of a pair, whose frame starts at `Left` (0 or 231): the ends
/// of the range across and its name above the horizontal axis, the top and bottom of the scale and its name beside the
/// vertical one. All numbers show the same decimals, as many of 6 as all of them fit in 8 characters.
struct SquareAxisLabels {
    double Left, RangeHigh, Top, Bottom;
    std::string_view Across;
    int AcrossX;  ///< where the name across begins
    std::string_view Up;
};

/// Those labels in the colour and the 8-point font that are set, each on a cleared background, so that written after
/// the plot's contents they stand over them.
void WriteSquareAxisLabelsEps(EpsDocument& eps, const SquareAxisLabels& labels);

/// A number of a square plot's axis at (x, y) with a name or the frame after it, on a cleared background in the
/// 8-point font that is set. One longer than the 8 characters kept for it, as values that read alike in 8 make it,
/// ends where its last 8 would end, clear of what stands after it.
void WriteAxisNumberEps(EpsDocument& eps, double x, double y, std::string_view text);

/// The symbol of one unit between x1 and x2 about the height y; `shade` odd draws it in grey.
void WriteLatticeBarEps(EpsDocument& eps, const Lattice& lattice, int x1, int x2, int y, int unit, int shade,
                        const ShownUnitKinds& shown);

/// The distances at both ends of the axis, below the upper and the lower plot, in one number format.
void WriteDistanceLabelsEps(EpsDocument& eps, const DistanceAxis& axis, bool upperShown, bool lowerShown);

/// The values at the top and bottom of both vertical axes.
void WriteScaleLabelsEps(EpsDocument& eps, double upperTop, double upperBottom, double lowerTop, double lowerBottom,
                         bool upperShown, bool lowerShown);

/// A number in a field of `width` characters with as many of `decimals` as fit, in scientific notation where they
/// would hide it, as the screen writes it.
std::string EpsNumber(double value, int width, int decimals);

/// "GT", "TE": the betatron functions above, the dispersion below.
void WriteTwissEps(const EpsGraph& graph, EpsDocument& eps);

/// "GE": the horizontal envelope above, the vertical one below, with the momentum envelopes dashed.
void WriteEnvelopeEps(const EpsGraph& graph, EpsDocument& eps);

/// "DC": the normalised dispersion of both planes against the distance.
void WriteDispersionEps(const EpsGraph& graph, EpsDocument& eps);

/// "GO" and "GH": the closed orbit or the trajectory of each plane against the distance, as curves, and for a measured
/// closed orbit as bars at its monitors.
void WriteOrbitEps(const EpsGraph& graph, EpsDocument& eps);

/// "DP", "GI", "GJ", "GC", "QP": the two planes in square plots side by side.
void WritePairedPlotsEps(const EpsGraph& graph, EpsDocument& eps);

}  // namespace kesta::ui
