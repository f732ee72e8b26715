// The bodies of the particle clouds: "D1" and "PO", one square plot of the particles in real space over the chamber
// of a unit; "D2", "D3", "PM" and "PN", the two phase planes side by side, real or normalised, with the walls.
#pragma once

#include "ui/graphs/eps/eps_writer.h"

namespace kesta::ui {

/// `UpperRangeHigh` is the half-width of the square [m]; `LastGraph` the unit whose chamber is drawn; `PointCount`
/// the particles; `LastUnit` the points of a single particle's track ("PO" with one particle).
void WriteDistributionEps(const EpsGraph& graph, EpsDocument& eps);

/// The half ranges of the left plot are `UpperRangeHigh` and `UpperScale`, of the right one `LowerRangeHigh` and
/// `LowerScale`; `LastGraph` is the unit of the normalisation and the walls; with one particle its track of
/// `LastUnit` points is drawn.
void WritePhaseSpaceEps(const EpsGraph& graph, EpsDocument& eps);

}  // namespace kesta::ui
