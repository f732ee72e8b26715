// What the table of matching variables offers and what a double click in it does: the cells that may become
// variables, choosing and freeing a variable with the renumbering of those above it, and links.
#pragma once

#include "core/model/model.h"

namespace kesta {

/// Marks the parameters that each unit offers as "* Free *", with their default limits; other cells "   --   ".
void PrepareMatchingTables(Matching& matching, const Lattice& lattice);

/// Why a double click on a parameter cell did nothing.
enum class [[nodiscard]] CellRefusal{
    None,
    NotAvailable,      // "   --   ", or not a cell of the lattice
    TooManyVariables,  // a 25th variable
    NotFree,           // a link on a cell that holds a variable or link
    Incompatible,      // a link between parameters of different kinds
    ExistingLink,      // the latest variable has its link already
};

/// A left double click: a free cell becomes the next variable, a variable or link cell becomes free again; the
/// variables above a freed one move down by one, with their links and ratios.
CellRefusal ToggleMatchVariable(Matching& matching, const Lattice& lattice, MatchCell cell);

/// Whether a right double click may link this cell to the latest variable; the ratio is asked for only then.
/// With no variable yet the cell is to become variable 1 instead: `None` with `MatchVarCount` 0.
CellRefusal CheckMatchLink(const Matching& matching, const Lattice& lattice, MatchCell cell);

/// Links the cell to the latest variable at `ratio` = (linked value) / (variable's value).
void LinkMatchCell(Matching& matching, const Lattice& lattice, MatchCell cell, double ratio);

/// The variables from the marks of the table, with the limits of their units and their linked cells.
void CollectMatchVariables(Matching& matching, const Lattice& lattice);

}  // namespace kesta
