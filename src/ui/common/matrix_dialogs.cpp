/*
 * Shows matrices as grids of static texts and asks for the two ends of a point-to-point matrix.
 * The display dialogs share `UnitLine` for the unit's index and name and `MatrixGrid` for the
 * elements. The dialog for the indices checks them with the input loop, multiplies the unit
 * matrices between them and passes the product to the display dialog.
 */
#include "ui/common/matrix_dialogs.h"

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/optics/matrix_products.h"
#include "platform/dialog.h"
#include "ui/common/input.h"

namespace kesta::ui {
namespace {

using platform::Columns;
using platform::Control;
using platform::Dialog;
using platform::Group;
using platform::Note;
using platform::Static;

constexpr const char* Coordinates6[] = {"x", "dx/ds", "z", "dz/ds", "s", "dp/p"};
constexpr const char* Coordinates4[] = {"x", "x'", "z", "z'"};

/// Columns of the matrix, each headed by its coordinate; the first also names the rows. Element (r, c) is the
/// static 100 + n·(r − 1) + c.
template <int N>
Control MatrixGrid(const Matrix<N>& matrix, const char* const (&coordinates)[N])
{
    // Built column by column, though the ids run row by row: in a 6×6 matrix, element (2, 3) is
    // 100 + 6 + 3 = 109. The elements take 101 to 136 there, and 101 to 116 in a 4×4 matrix, so
    // other controls of the same dialog must keep clear of these.
    std::vector<std::vector<Control>> columns;
    for (int c = 1; c <= N; ++c) {
        // The columns' headings take ids that no element has.
        // Padded to the elements' width, so that each heading stands over the right end of its column.
        std::vector<Control> elements{Static{200 + c, c == 1 ? " " : "", fmt::format("{:>16}", coordinates[c - 1])}};
        for (int r = 1; r <= N; ++r) {
            elements.push_back(
                Static{100 + N * (r - 1) + c, c == 1 ? coordinates[r - 1] : "", MatrixElementText(matrix(r, c))});
        }
        columns.push_back(std::move(elements));
    }
    return Columns{std::move(columns)};
}

// The ids are parameters because one dialog can hold two such lines. A slot outside the range of
// names shows its number with an empty name.
Control UnitLine(int id, int nameId, const Model& model, int slot)
{
    const std::string name = slot >= 1 && slot <= MaxUnitSlots ? model.Lattice.UnitName[slot].String() : "";
    return Columns{{{Static{id, "Index no.=", fmt::format("{:4}", slot)}}, {Static{nameId, "Name =", name}}}};
}

}  // namespace

std::string MatrixElementText(double value)
{
    return FittedNumber(value, 12, 6);
}

// The slot is used directly as an index into `UnitMatrix`, so it must be one that the array holds.
void RunUnitMatrixDialog(platform::Owner owner, const Model& model, int slot)
{
    Dialog dialog{"6 x 6 MATRIX",
                  {UnitLine(100, 99, model, slot), MatrixGrid(model.UnitMatrix[slot], Coordinates6)},
                  {platform::OkButton}};
    dialog.Run(owner);
}

void RunSigmaMatrixDialog(platform::Owner owner, const Model& model, int unit)
{
    // The unit line takes 117 and 118, the first ids after the 16 elements.
    Dialog dialog{"SIGMA  MATRIX [calculated for current emittance values]",
                  {UnitLine(117, 118, model, unit), MatrixGrid(model.Sigma[unit], Coordinates4),
                   Note{"x and z in metres, x' and z' the slopes dx/ds and dz/ds. The second moments follow from the "
                        "emittances and the Twiss functions (see the help)."},
                   Note{"Statistical definitions cannot be used for trajectories in the presence of coupling."}},
                  {platform::OkButton}};
    dialog.Run(owner);
}

void RunPointToPointMatrixDialog(platform::Owner owner, const Model& model, int entry, int exit, const Matrix6& matrix)
{
    // The two unit lines and their groups use ids up to 100, just below the first element.
    Dialog dialog{"POINT-TO-POINT MATRIX",
                  {Group{95, "From entry of:", {UnitLine(100, 99, model, entry)}},
                   Group{96, "To exit of:", {UnitLine(98, 97, model, exit)}}, MatrixGrid(matrix, Coordinates6)},
                  {platform::Button{platform::IdOk, "Finished", true}}};
    dialog.Run(owner);
}

bool RunPointToPointIndicesDialog(platform::Owner owner, Model& model, const TableView& view)
{
    const int count = model.Lattice.UnitCount;
    int entry = 1, exit = 2;
    // A first line of 0 means no selection. Otherwise the ends are fitted to the lattice: with 40
    // units, a selection from 3 to 60 proposes 3 and 40, and a negative last line proposes 40.
    if (view.SelectedFirstLine != 0) {
        entry = view.SelectedFirstLine < 0 || view.SelectedFirstLine > count ? 1 : view.SelectedFirstLine;
        exit = view.SelectedLastLine < 0 ? count : std::min(view.SelectedLastLine, count);
    } else {
        // Without a selection, the unit at the cursor and the next one are proposed: top row 5 and
        // cursor row 3 give 7 and 8. A cursor outside the table leaves 1 and 2.
        const int cursor = view.TopRow + view.CursorRow - 1;
        if (cursor >= 0 && cursor <= count) {
            entry = cursor;
            exit = cursor + 1;
        }
    }
    Dialog dialog{"SPECIFY  POINT-TO-POINT  TRANSFER  MATRIX",
                  {platform::Edit{101, "Entry to lattice element with index number", fmt::format("{:4}", entry), 5},
                   platform::Edit{102, "Exit to lattice element with index number", fmt::format("{:4}", exit), 5},
                   Note{"NOTE: In Rings or Matched Sections, entry index can be greater than exit index"}}};
    // Both conditions are needed: a ring viewed in line mode keeps beam order.
    const bool wraps = model.State.ModeName != Mode::Line && model.Survey.IsCircularMachine;
    const auto ends = AskUntilValid(owner, dialog, [&](Input& in) {
        const int first = in.Integer("index", 101), last = in.Integer("index", 102);
        // The range is checked before the order, so an index outside the lattice is reported as
        // such.
        in.RequireIndex("Entry/exit", first, 1, count);
        in.RequireIndex("Entry/exit", last, 1, count);
        // With 40 units, 38 to 2 passes only where the lattice wraps. Equal indices pass and give
        // the matrix of that one unit.
        if (last < first && !wraps) in.Refuse(MessageCode::NotInBeamOrder, "Indices");
        return std::pair{first, last};
    });
    if (!ends) return false;
    // The product is formed only from indices that passed the checks.
    RunPointToPointMatrixDialog(owner, model, ends->first, ends->second,
                                MultiplyUnitMatrices(model, ends->first, ends->second));
    // Set only once the matrix has been shown; a cancel returns earlier and leaves the model's
    // state unchanged.
    SetActionCode(model.State, "CM");
    return true;
}

}  // namespace kesta::ui
