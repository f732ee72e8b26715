// The lattice in memory to and from its file.
#pragma once

#include <filesystem>

#include "core/files/lattice_format.h"
#include "core/model/model.h"

namespace kesta {

/// Reads a file of any layout into a model that the caller has reset. What the layout does not hold keeps its value,
/// and a failure changes nothing. A lattice that claims to be checked but could not be computed loads as unchecked.
/// The derived data of the beam particle are left to the caller.
[[nodiscard]] LatticeReadResult ReadLatticeFile(Model& model, const std::filesystem::path& path);

/// The same from the bytes of a file.
[[nodiscard]] LatticeReadResult ReadLattice(Model& model, std::string_view bytes);

/// What a file of that layout is to hold. `tablesEmpty` leaves out eddy currents, scatterers and rotation planes.
LatticeDocument DocumentOf(const Model& model, FileLayout layout = FileLayout::V35, bool tablesEmpty = false);

/// The names that the layout 2.0, which keeps 7 characters of each, would make one: each group holds the names, in
/// lattice order, that share one cut form, which is the group's first member cut. Their units would form one family
/// when the file is read. Empty for every other layout.
std::vector<std::vector<NameText>> NamesMergedByLayout(const Lattice& lattice, FileLayout layout);

/// A failure leaves the old file whole. A lattice with a number that is not finite is refused as `InvalidNumber`.
[[nodiscard]] IoResult WriteLatticeFile(const Model& model, const std::filesystem::path& path,
                                        FileLayout layout = FileLayout::V35, bool tablesEmpty = false);

}  // namespace kesta
