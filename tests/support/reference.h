// Lattices with optics from an independent code: those of examples/ with tests/reference/NAME.expected.tsv, and every
// NAME.lat beside a NAME.expected.tsv in the folders that KESTA_REFERENCE_DIRS lists, separated by colons.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/model/model.h"

namespace kesta::test {

using NamedValues = std::map<std::string, double>;

struct Reference {
    std::string Name;
    std::filesystem::path LatticePath;
    NamedValues Summary;            ///< the "# key value" lines, such as "tune_x"
    std::vector<NamedValues> Rows;  ///< by column heading; "index" is the slot

    bool IsRing() const { return Summary.contains("tune_x"); }
};

/// Throws if a listed folder holds none, so that a mistyped path cannot pass for a success.
const std::vector<Reference>& AllReferences();

/// The lattice after `ComputeRingOptics` or, from the start values in its file, `ComputeLineOptics`.
Model SolvedModel(const Reference& reference);

}  // namespace kesta::test
