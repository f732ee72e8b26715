// The layouts of the lattice file, between bytes and a value. docs/guide.md describes them line by line.
#pragma once

#include <string>
#include <vector>

#include "core/files/value_lines.h"
#include "core/model/beam.h"
#include "core/model/family_names.h"
#include "core/model/lattice_entry.h"
#include "core/model/optics_data.h"
#include "core/model/unit_rules.h"
#include "core/model/unit_tables.h"

namespace kesta {

/// The characters of a name that the layout 2.0 keeps.
inline constexpr int NameLengthV20 = 7;

/// The last digit of the version code.
enum class FileContent { Unchecked = 0, Checked = 1, Compressed = 2, CheckedWithBeam = 3 };

/// Line 5 of a file: 353 is layout 3.5 with content 3. Layout 2.0 has the content digit alone.
int EncodeFileVersion(FileLayout layout, const ProgramState& state);

/// The version that a code names, such as 3.5. It may be newer than any that this program knows.
double DecodeFileVersion(int code);

/// The layout in which a file with that code is read.
FileLayout LayoutOf(int code);
FileContent ContentOf(int code);

/// What a lattice file can hold.
struct LatticeDocument {
    LatticeHeader Header;
    int FileVersionCode = 0;
    std::vector<Unit> Units;
    bool HasBeamBlock = false;  ///< the members below are part of the file, as far as its layout has room for them
    StartValues Start;
    kesta::Beam Beam;
    UnitTables Tables;
};

/// A name of a file longer than a name holds, and the name that its units took. Cut, it would have been that of a
/// family with other values.
struct SeparatedName {
    std::string InFile;
    NameText Given;

    bool operator==(const SeparatedName&) const = default;
};

struct LatticeReadResult {
    IoResult Result = IoResult::Ok;
    bool NewerVersion = false;  ///< the user is to be warned, whether or not reading succeeded
    /// Where names cut to their 12 characters would have made families with other values one: the names of these
    /// families, in the order of the file, with what each became. The user is to be told.
    std::vector<SeparatedName> Separated;
    /// Where the file gives one name to units with other values: each other set of values took a name of its own (see
    /// `EnterUnits`), with the tables' entries following their units. The user is to be told. Left empty for the
    /// units alone, which are judged where they come in.
    std::vector<FamilyRename> Renamed;
    /// The first limit of the check that a file that claims to be checked breaks, in a unit or in the lattice as a
    /// whole: the lattice loads as unchecked, and the user is to be told why.
    std::optional<LatticeFault> Unchecked;
    /// Where no limit is broken, the units of such a file that the check would change: the lattice loads as
    /// unchecked, as the file has it, and the user is to be told what the check would do.
    std::vector<CheckedChange> CheckWouldChange;

    /// Whether a lattice that the file claims to be checked counts as checked.
    bool PassesCheck() const { return !Unchecked && CheckWouldChange.empty(); }
};

/// Fills `document` from a file of any layout, with old keywords and multipole orders brought up to date. What the
/// layout does not hold keeps its value, or in a unit that of `blank`. After a failure `document` is half filled.
/// Names are cut to the characters that a name holds; where that would make families of the file with other values one,
/// the first keeps the cut name and each other takes a name of its own, as a family renamed on import: QUADRUPOLE~2.
/// Then the lattice comes in by `EnterLattice`, which keeps apart the units of one name that differ and, for a file
/// that claims to be checked, tells what the check would refuse or change.
[[nodiscard]] LatticeReadResult ParseLattice(std::string_view bytes, LatticeDocument& document, const Unit& blank = {});

/// The same for the header and the units alone, which the caller brings into its lattice; whatever follows them is
/// not looked at.
[[nodiscard]] LatticeReadResult ParseLatticeUnits(std::string_view bytes, LatticeDocument& document,
                                                  const Unit& blank = {});

/// The file in the layout that the document's code names. Types that the layout lacks become drift spaces.
ValueWriter ComposeLattice(const LatticeDocument& document);

/// What a line of the file that `ComposeLattice` makes holds, as the user knows it: "the length of unit 12 (D1)",
/// "the horizontal emittance of the beam".
std::string DescribeLatticeLine(const LatticeDocument& document, int line);

}  // namespace kesta
