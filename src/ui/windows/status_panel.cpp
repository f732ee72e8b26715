#include "ui/windows/status_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"
#include "ui/tables/solution_pages.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::Rect;

constexpr int S2 = LayoutStep2, S4 = LayoutStep4, S10 = LayoutStep10, S20 = LayoutStep20, S25 = LayoutStep25,
              S40 = LayoutStep40, S50 = LayoutStep50, S60 = LayoutStep60, S100 = LayoutStep100, S200 = LayoutStep200,
              S500 = LayoutStep500, S700 = LayoutStep700, S800 = LayoutStep800;

constexpr std::array<int, 4> FrameX{S200 + S100, S500 - S25, S700 - S50, S800 + S25};
constexpr std::array<int, 3> FrameY{S4, 2 * S4 + S25, 3 * S4 + S50};
constexpr std::array<int, 3> CellY{S4 + S2, S25 + S10, S50 + S10 + S4};
constexpr int FrameWidth = S100 + S50 + S20, FrameHeight = S20 + S4;
constexpr int CellWidth = S100 + S50 + S10 + S4;

Rect StatusCell(int index)
{
    const int x = FrameX[index % 4] + S2, y = CellY[index / 4];
    return {x, y, x + CellWidth, y + S20};
}

bool ScattererDesignPage(DisplayKind kind)
{
    return kind == DisplayKind::ScattererLayout || kind == DisplayKind::FieldDistribution;
}

}  // namespace

void PaintSelectionCaptions(platform::Canvas& canvas, const Model& model)
{
    DrawBevel(canvas, 0, 0, canvas.Bounds().Width(), S50 + S40, true);
    DrawBevel(canvas, S20, 2 * S4 + S25, S200 + S20 + S2, S20 + S4, false);
    for (const int y : FrameY) {
        for (const int x : FrameX) DrawBevel(canvas, x, y, FrameWidth, FrameHeight, false);
    }
    canvas.Select(ScreenFont4);
    canvas.SetTextColor(Rgb(0x000000));
    canvas.SetTransparentText();
    canvas.Text(Rect{S20, S4 + S2, S100, S20 + S10}, "Selection:");
    canvas.Text(Rect{S200 + S50, S4 + S2, S200 + S50 + S100, S20 + S10}, "Status:");
    if (model.State.ModeName != Mode::Edit) {
        canvas.Text(Rect{S20, S60, S20 + S200 + S50, S60 + S25}, "Ctrl+C copies selection to clipboard");
    }
}

std::array<std::string, 12> StatusTexts(const Model& model)
{
    const SpaceCharge& spaceCharge = model.SpaceCharge;
    const OpticsOptions& options = model.Options;
    const ResultFlags& valid = model.State.ResultValid;
    const DisplayKind kind = model.State.DisplayKind;
    std::array<std::string, 12> texts;

    texts[0] = spaceCharge.CoherentSpaceChargeOn     ? "Coh. space charge"
               : spaceCharge.IncoherentSpaceChargeOn ? "Incoh. space charge"
                                                     : "Non-space charge optics";
    if (spaceCharge.IncoherentSpaceChargeOn || spaceCharge.CoherentSpaceChargeOn || options.EddyCurrentsOn ||
        options.ScatterersInBeam) {
        texts[1] = "Beam ion: " + model.Beam.Particle.ParticleName.String();
    }
    texts[2] = !valid[Result::Lattice]         ? "No lattice in memory"
               : model.State.LatticeCheckedOk  ? "Lattice data OK"
               : model.State.LatticeCompressed ? "Lattice compressed"
                                               : "Lattice unchecked";
    if (valid[Result::Geometry]) texts[3] = options.GeometryOverrideMode ? "Override geometry" : "Standard geometry";

    if (valid[Result::Twiss]) {
        texts[4] = options.DistortedOrbitOn  ? "Distorted orbit"
                   : options.OffAxisOpticsOn ? "Off-axis orbit"
                                             : "On-axis orbit";
    }
    if (!ScattererDesignPage(kind)) {
        texts[5] = options.ChromaticityFormula == ChromaticityFormula::ThinLens ? "TL chromaticity eqn"
                                                                                : "KPW chromaticity eqn";
        constexpr std::array<const char*, 4> models{"Hard-edge model", "Fringe-field (dipole)", "Fringe-field (quad)",
                                                    "Fringe-field (dip+quad)"};
        texts[6] = models[static_cast<int>(options.FringeFieldModel) & 3];
        if (valid[Result::Twiss]) texts[7] = options.EddyCurrentsOn ? "Eddy currents On" : "Eddy currents Off";
    }
    if (options.CoupledOpticsOn || options.RotationPlanesOn) texts[8] = "Coupled optics";
    if (options.ScatterersInBeam) texts[9] = "Scatterers in beam";
    // Optics accepted far from convergence are shown for what they are.
    if ((spaceCharge.IncoherentSpaceChargeOn || spaceCharge.CoherentSpaceChargeOn) && spaceCharge.Unconverged) {
        texts[10] = "Sp. ch. not converged";
    }
    return texts;
}

void PaintStatusPanel(platform::Canvas& canvas, const Model& model)
{
    // Also while the other panes are cleared: the cells follow the state, and never show a lattice that has gone.
    const std::array<std::string, 12> texts = StatusTexts(model);
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0xffffff));
    canvas.SetTransparentText();
    for (int cell = 0; cell < 12; ++cell) {
        const Rect box = StatusCell(cell);
        if (texts[cell].empty()) {
            canvas.Fill(box, SilverBrush);
            continue;
        }
        canvas.Fill(box, BlackBrush);
        canvas.Text(Rect{box.Left + S2, box.Top, box.Right - S2, box.Bottom}, texts[cell]);
    }
}

std::string SelectionText(const Model& model, const TableView& view, const std::string& cellText)
{
    // A solution page of analytic matching shows the cell under its cursor.
    if (SolutionPageKind(model.State.DisplayKind)) return cellText;
    if (!IsTable(model.State.DisplayKind)) return "-----No Data-----";
    if (view.SelectedFirstColumn != 0) {
        return fmt::format("Columns{:5} -{:5}", std::min(view.SelectedFirstColumn, view.SelectedLastColumn),
                           std::max(view.SelectedFirstColumn, view.SelectedLastColumn));
    }
    if (view.AnchorRow != view.CursorRow || view.AnchorColumn != view.CursorColumn) {
        return fmt::format("Block:{:4},{:4} -{:4},{:4}", std::min(view.AnchorRow, view.CursorRow),
                           std::min(view.AnchorColumn, view.CursorColumn), std::max(view.AnchorRow, view.CursorRow),
                           std::max(view.AnchorColumn, view.CursorColumn));
    }
    switch (view.CursorColumn) {
        case 1:
            return fmt::format("Lines{:5} -{:5}", std::min(view.SelectedFirstLine, view.SelectedLastLine),
                               std::max(view.SelectedFirstLine, view.SelectedLastLine));
        case 2:
        case 3: return cellText;
        default: {
            // The aperture shape of the lattice table is a single letter.
            constexpr int ApertureColumn = 22;
            const bool shape = model.State.DisplayKind == TableOf(Result::Lattice) &&
                               view.CursorColumn + view.LeftColumn - 1 == ApertureColumn;
            return cellText.substr(0, shape ? 1 : 17);
        }
    }
}

void PaintSelectionBox(platform::Canvas& canvas, const std::string& text)
{
    const Rect box{S20 + S2, S25 + S10, S200 + S40 - S2, S25 + S10 + S20};
    canvas.Fill(box, BlackBrush);
    canvas.Select(ScreenFont2);
    canvas.SetTextColor(Rgb(0xffff00));
    canvas.SetTransparentText();
    canvas.Text(Rect{box.Left + S4, box.Top, box.Right - S2, box.Bottom}, text);
}

}  // namespace kesta::ui
