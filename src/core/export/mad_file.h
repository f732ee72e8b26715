// The lattice as an input file of the outside design program MAD, version 8.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/export/notice.h"
#include "core/model/model.h"

namespace kesta {

/// Strict signs keep the survey's sense of turning, so the lattice turns anticlockwise in MAD too and x is mirrored;
/// normal ones make positive bends positive in MAD, as most of its users are used to.
enum class MadSigns { Normal, Strict };

/// Whether no unit bends negatively in the horizontal plane. Only then may the user choose normal signs.
bool AllBendsPositive(const Lattice& lattice);

/// The names that MAD reads: one label for the beam line and one for each family of units, each legal, no longer than
/// MAD keeps, and different from all others even where MAD ignores the case of letters.
struct MadLabels {
    std::string Line;
    std::vector<std::string> Units;  ///< element k − 1 is that of unit k
    std::vector<bool> Defines;       ///< whether unit k is the first of its family and so writes the definition
};

MadLabels MakeMadLabels(const Lattice& lattice, std::string_view latticeName);

/// Why a lattice cannot be written, if it cannot: it has no units.
std::optional<ExportNotice> RefuseMadFile(const Lattice& lattice);

/// Writes the title, one definition for each family, the beam line of all units and the commands of a Twiss run.
/// Lines end in CR LF and are continued with "&" before they pass the 80 characters that MAD reads. Refuses a lattice
/// without units. The notices tell which kinds of unit MAD has in another form.
ExportOutcome WriteMadFile(std::ostream& out, const Model& model, MadSigns signs);

}  // namespace kesta
