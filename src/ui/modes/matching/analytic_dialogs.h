// The boundary conditions of analytic matching: the Twiss functions at the module's entry and those wanted at its
// exit, the grid over which a module is looked for, and, where the dispersion is matched, the slope at the exit that
// keeps the entry's dispersion invariant.
#pragma once

#include "core/matching/analytic_table.h"
#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

/// The dialog of the doublet and triplet A: both phase advances are scanned. False when cancelled; the conditions
/// in the model are then those it had.
bool RunSearchConditionsDialog(platform::Owner owner, Model& model);

/// The dialog of triplet B and quadruplet A, which also match the horizontal dispersion; the first drift or the
/// first lens is scanned, as the kind begins. The values are stored once they are all valid, and then the exit
/// slope is chosen; false when any of its dialogs was cancelled.
bool RunDispersionXConditionsDialog(platform::Owner owner, Model& model, MultipletKind kind);

/// The dialog of triplet C and quadruplet B, which match the dispersion of both planes.
bool RunDispersionXZConditionsDialog(platform::Owner owner, Model& model, MultipletKind kind);

/// The slope of the dispersion at the exit of one plane that gives the exit the entry's invariant: "DISPERSION
/// INVARIANT" offers the two roots, or the largest dispersion that the invariant allows. That dispersion is kept even
/// when the user cancels; false then.
bool ChooseExitSlope(platform::Owner owner, Model& model, Plane plane);

}  // namespace kesta::ui
