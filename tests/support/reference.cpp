/*
 * Collects the reference lattices with their expected optics and solves a lattice for comparison
 * with them. The expected files are parsed once, on first use, into a list that later calls share.
 * Solving loads the lattice afresh each time, and the summary read from the expected file decides
 * between the ring and the line solver.
 */
#include "support/reference.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "base/number_text.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::istringstream stream{text};
    for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
    return fields;
}

void ReadExpectedValues(const fs::path& path, Reference& reference)
{
    std::ifstream file{path};
    std::string line;
    // The loop ends with the first line that lacks a '#' still in `line`; that line holds the
    // column headings.
    while (std::getline(file, line) && line.starts_with('#')) {
        // A line "# tune_x 0.25" splits into "#", "tune_x" and "0.25", hence the indices 1 and 2.
        const std::vector<std::string> words = Split(line, ' ');
        reference.Summary[words.at(1)] = ParseReal(words.at(2)).value();
    }
    const std::vector<std::string> headings = Split(line, '\t');
    while (std::getline(file, line)) {
        const std::vector<std::string> fields = Split(line, '\t');
        NamedValues& row = reference.Rows.emplace_back();
        // A row with fewer fields than headings throws from `at`, unless only the name is absent.
        for (std::size_t i = 0; i < headings.size(); ++i) {
            if (headings[i] != "name") row[headings[i]] = ParseReal(fields.at(i)).value();
        }
    }
    if (reference.Rows.empty()) throw std::runtime_error{"no rows in " + path.string()};
}

void AddReferences(std::vector<Reference>& references, const fs::path& expectedFolder, const fs::path& latticeFolder)
{
    const std::size_t before = references.size();
    // Directory iteration has no defined order; the set sorts the paths.
    for (const fs::path& path : std::set<fs::path>{fs::directory_iterator{expectedFolder}, {}}) {
        if (!path.string().ends_with(".expected.tsv")) continue;
        // Each `stem` drops one extension: "fodo.expected.tsv" gives "fodo.expected", then "fodo".
        const std::string name = path.stem().stem();
        references.push_back({.Name = name, .LatticePath = latticeFolder / (name + ".lat")});
        ReadExpectedValues(path, references.back());
    }
    // Compared with the count on entry, since earlier folders may already have filled the list.
    if (references.size() == before) throw std::runtime_error{"no reference optics in " + expectedFolder.string()};
}

std::vector<Reference> ReadAllReferences()
{
    std::vector<Reference> references;
    AddReferences(references, SourcePath("tests/reference"), SourcePath("examples"));
    const char* folders = std::getenv("KESTA_REFERENCE_DIRS");
    for (const std::string& folder : Split(folders ? folders : "", ':')) AddReferences(references, folder, folder);
    return references;
}

}  // namespace

const std::vector<Reference>& AllReferences()
{
    static const std::vector<Reference> references = ReadAllReferences();
    return references;
}

Model SolvedModel(const Reference& reference)
{
    Model model = LoadLattice(reference.LatticePath);
    if (reference.IsRing()) {
        ComputeRingOptics(model);
    } else {
        ComputeLineOptics(model);
    }
    return model;
}

}  // namespace kesta::test
