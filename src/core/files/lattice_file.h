// The lattice in memory to and from its file.
#pragma once

#include <filesystem>

#include "core/files/lattice_format.h"
#include "core/model/model.h"

namespace kesta {

/// Reads a file of any layout into a model that the caller has reset. What the layout does not hold keeps its value,
/// and a failure changes nothing. A lattice that claims to be checked but that the check would refuse or change loads
/// as unchecked, as the file has it, and the result names the first unit at fault or each that the check would change.
/// The derived data of the beam particle are left to the caller.
[[nodiscard]] LatticeReadResult ReadLatticeFile(Model& model, const std::filesystem::path& path);

/// The same from the bytes of a file.
[[nodiscard]] LatticeReadResult ReadLattice(Model& model, std::string_view bytes);

/// What a file of that layout is to hold. `tablesEmpty` leaves out eddy currents, scatterers and rotation planes.
LatticeDocument DocumentOf(const Model& model, FileLayout layout = FileLayout::V35, bool tablesEmpty = false);

/// The names that a file of the layout 2.0, which keeps 7 characters of each name, would make one when it is read.
/// Units of one name with other values take names of their own on reading, so no values are lost; units of the same
/// values under those names become one family.
struct NamesMerged {
    /// Each group holds the names, in lattice order, that share one cut form, which is the group's first member cut.
    std::vector<std::vector<NameText>> Cut;

    bool None() const { return Cut.empty(); }
    bool operator==(const NamesMerged&) const = default;
};

/// What the layout would make one; nothing for every layout but 2.0.
NamesMerged NamesMergedByLayout(const Model& model, FileLayout layout);

/// The beam data in memory that a save would leave out: an unchecked lattice is written without its beam block and
/// tables, and the file opens with the program's defaults in their place. Only what differs from those counts.
struct BeamDataLeftOut {
    bool Particle = false;     ///< the particle or its kinetic energy
    bool StartValues = false;  ///< the Twiss or survey start values
    bool Emittances = false;   ///< emittances or envelope sigmas
    bool Momentum = false;     ///< momentum deviation or spread, beam current or form factor
    int RotationPlanes = 0, Scatterers = 0, EddyCurrents = 0;
    BeamParticle OpenedParticle;  ///< the particle that the file opens with

    bool Any() const;
};

/// What a save in `layout` leaves out of the beam data in memory because the lattice is not checked. Nothing for
/// the layout 2.0, which holds no beam data whatever the lattice.
BeamDataLeftOut BeamDataLeftOutBy(const Model& model, FileLayout layout);

/// The first unit whose multipole order the layout cannot hold: the layouts 3.0 to 3.2 store the orders 1 to 5 as 0
/// to 4, so an order 0 would read back as a dipole of order 1. 0 if there is none.
int UnitOfOrderNotHeld(const Lattice& lattice, FileLayout layout);

/// A failure leaves the old file whole. A lattice with a number that the file could not hold, one that is not finite
/// or that its digits round beyond the largest double, is refused as `InvalidNumber`.
[[nodiscard]] IoResult WriteLatticeFile(const Model& model, const std::filesystem::path& path,
                                        FileLayout layout = FileLayout::V35, bool tablesEmpty = false);

/// Where the first number stands that makes `WriteLatticeFile` refuse the lattice as `InvalidNumber`, such as "the
/// length of unit 12 (D1)"; empty if there is none.
std::string UnwritableValuePlace(const Model& model, FileLayout layout = FileLayout::V35, bool tablesEmpty = false);

}  // namespace kesta
