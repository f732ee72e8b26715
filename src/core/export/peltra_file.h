// The data file from which the user begins an input file of the outside extraction program PELTRA.
#pragma once

#include <ostream>

#include "core/export/notice.h"
#include "core/model/model.h"
#include "core/model/unit_kinds.h"

namespace kesta {

/// The ring's natural horizontal chromaticity divided by its tune: the chromaticity with every sextupole, thin ones
/// too, switched off. Afterwards the strengths are as they were, however the calculation ends, and the
/// chromaticities again those of the whole lattice. The optics of the ring must be current.
double NaturalChromaticityPerTune(Model& model);

/// The header of the ring's figures and a line for each unit with the horizontal lattice functions at its entry, its
/// name and, for bends and sextupoles, their strength. Notices what the user still has to do with the file.
ExportOutcome WritePeltraDataFile(std::ostream& out, const Model& model, double naturalChromaticityPerTune);

}  // namespace kesta
