// The EPS file of the graph on show: the frame of every file (header, bounding box, font, origin, closing lines)
// and, by graph code, the body that draws the graph. Bodies are rows of one table; a graph code without a row has
// no EPS form.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"
#include "core/model/model.h"
#include "ui/common/graph_memory.h"
#include "ui/common/shown_units.h"
#include "ui/graphs/eps/eps_document.h"

namespace kesta::ui {

/// What a graph window hands to the writer: its ranges, scales and choices, and the stored graphs to draw, by
/// their numbers. The writer reads nothing else of the window, and of the model only the lattice.
struct EpsGraph {
    ActionText Code;
    const kesta::Model* Model = nullptr;
    ShownUnitKinds SketchedUnits;  ///< what the sketch of the lattice marks

    double UpperScale = 1, LowerScale = 1;
    double UpperScaleLow = 0, LowerScaleLow = 0;
    double UpperRangeLow = 0, UpperRangeHigh = 1;
    double LowerRangeLow = 0, LowerRangeHigh = 1;
    int FirstUnit = 1, LastUnit = 1;
    int LastGraph = 1;  ///< all graphs up to this one, or only this one
    int PointCount = 0;
    bool AllGraphs = false;
    bool WallsShown = false;
    bool GridShown = true;  ///< the survey views' grid
    std::array<bool, 7> PlotFlags{true, true, true, true, true, true, true};
    /// The maps window shows the separatrices of the model, of these many points, in place of its particles.
    bool SeparatrixShown = false;
    int SeparatrixCount1 = 0, SeparatrixCount2 = 0;

    /// Graph k of the list is stored graph `Numbers[k]`; none is missing, and a body of stored graphs has one at least.
    bool NeedsGraphs = true;
    std::vector<int> Numbers;
    std::vector<const StoredGraph*> Graphs;

    bool PlotFlag(int n) const { return PlotFlags[n - 1]; }
    bool Monochrome() const { return Model->Settings.GraphMonochrome; }
};

/// A body: the drawing between the frame's header and its closing lines.
using EpsBody = void (*)(const EpsGraph& graph, EpsDocument& eps);
/// The bounding box of a graph code: "%%BoundingBox: …" lines.
using EpsBox = std::vector<std::string> (*)(const EpsGraph& graph);

struct EpsForm {
    std::vector<std::string_view> Codes;
    EpsBox Box;
    EpsBody Body;
};

/// The graph codes that have an EPS form.
const std::vector<EpsForm>& EpsForms();
const EpsForm* FindEpsForm(std::string_view code);

/// The whole file, or none for a code without an EPS form.
std::optional<std::string> ComposeGraphEps(const EpsGraph& graph);

enum class [[nodiscard]] EpsOutcome{Written, NoEpsForm, GraphMissing, WriteFailed};

struct EpsResult {
    EpsOutcome Outcome = EpsOutcome::Written;
    IoResult Io = IoResult::Ok;
};

/// Composes the file and writes it whole; nothing is opened, let alone truncated, before the file is complete.
EpsResult WriteGraphEps(const EpsGraph& graph, const std::filesystem::path& path);

/// The colour line of graph k of a body that tells graphs apart by colour.
std::string_view EpsColourLine(int graph);

}  // namespace kesta::ui
