// Models with their optics, stored graphs made from them, and Ghostscript as the judge of EPS files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/model/model.h"
#include "platform/window.h"
#include "ui/common/layout_steps.h"
#include "ui/graphs/eps/eps_writer.h"

namespace kesta::ui::test {

/// The window that owns a test's graph or statistics windows, as a mode window would.
class OwnerWindow : public platform::Window {
public:
    OwnerWindow() : Window("OWNER", ModeWindowHeight) {}
};

/// An example ring with its periodic optics.
Model SolvedRing(std::string_view example);

/// A real machine from the shared references, or none where they are not beside the project.
std::optional<Model> SolvedMachine();

/// A straight drift of `slices` equal units from a waist of β0 in both planes.
Model DriftFromWaist(double length, int slices, double beta0);

/// What a window of that code hands the writer for graphs 1 to n of the family that the memory keeps, all drawn.
EpsGraph AllStored(const Model& model, GraphMemory& graphs, ActionText code, GraphFamily family);

/// The box of the ink that Ghostscript finds, or none after a PostScript error.
struct InkBox {
    double Left = 0, Bottom = 0, Right = 0, Top = 0;
};
std::optional<InkBox> GhostscriptInk(const std::filesystem::path& eps, std::string& log);

/// A path that Ghostscript strokes: its colour, whether the path is closed, the number of its points and its first
/// point, in the user space of the file's body.
struct InkStroke {
    double Red = 0, Green = 0, Blue = 0;
    bool Closed = false;
    int Points = 0;
    double X = 0, Y = 0;
};
/// Every stroke of the file in the order painted, or none after a PostScript error.
std::optional<std::vector<InkStroke>> GhostscriptStrokes(const std::filesystem::path& eps, std::string& log);

/// A text that Ghostscript shows, with the points where it begins and ends, in the user space of the file's body.
struct InkText {
    std::string Text;
    double Left = 0, Right = 0, Y = 0;
};
/// Every text of the file in the order shown, or none after a PostScript error.
std::optional<std::vector<InkText>> GhostscriptTexts(const std::filesystem::path& eps, std::string& log);

/// The box declared by the file's "%%BoundingBox:" line.
std::optional<InkBox> DeclaredBox(const std::string& eps);

/// Whether Ghostscript reads the file `text` written at `eps` without error and finds all its ink inside the box
/// that the file declares.
::testing::AssertionResult InkWithinDeclaredBox(const std::filesystem::path& eps, const std::string& text);

/// Whether the window shows `text` whole among the texts on its surface that nothing has painted over.
::testing::AssertionResult ShowsText(const platform::Window& window, const std::string& text);

}  // namespace kesta::ui::test
