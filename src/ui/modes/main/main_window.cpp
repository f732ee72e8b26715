#include "ui/modes/main/main_window.h"

#include <fmt/format.h>

#include "platform/help.h"
#include "platform/message_box.h"
#include "ui/common/commands.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"
#include "ui/modes/main/fringe_field_dialog.h"

namespace kesta::ui {

using platform::PlaceAt;

namespace {

/// A push button drawn by the program: its face goes down on the press and up on the release, which runs the
/// action wherever the mouse is then.
class FaceButton : public platform::Pane {
public:
    FaceButton(platform::Window& window, const platform::Rect& place, std::string caption, platform::Color textColour,
               std::function<void()> action)
        : Pane(window, place, true), caption_(std::move(caption)), textColour_(textColour), action_(std::move(action))
    {
    }

protected:
    void Paint(platform::Canvas& canvas) override { DrawFace(canvas, true); }

    void Mouse(const platform::MouseEvent& event) override
    {
        if (event.Button != platform::MouseButton::Left) return;
        if (event.Action == platform::MouseAction::Press || event.Action == platform::MouseAction::DoubleClick) {
            CaptureMouse();
            platform::Canvas canvas = Draw();
            DrawFace(canvas, false);
        } else if (event.Action == platform::MouseAction::Release) {
            ReleaseMouse();
            {
                platform::Canvas canvas = Draw();
                DrawFace(canvas, true);
            }
            action_();
        }
    }

private:
    void DrawFace(platform::Canvas& canvas, bool released)
    {
        const platform::Rect face = canvas.Bounds();
        canvas.Fill(face, SilverBrush);
        DrawBevel(canvas, 0, 0, face.Width(), face.Height(), released);
        canvas.Select(ScreenFont1);
        canvas.SetTextColor(textColour_);
        canvas.SetTransparentText();
        const platform::Rect text = released ? face : platform::Rect{LayoutStep4, LayoutStep4, face.Right, face.Bottom};
        canvas.Text(text, caption_, platform::Align::Centre);
    }

    std::string caption_;
    platform::Color textColour_;
    std::function<void()> action_;
};

}  // namespace

/// The version and Quit buttons, which every mode window carries.
struct TMainWindow::Panes {
    FaceButton Version;
    FaceButton Quit;

    explicit Panes(TMainWindow& window)
        : Version(window,
                  PlaceAt(LayoutStep40 + LayoutStep50, 3 * LayoutStep200 + LayoutStep50 + LayoutStep20, LayoutStep200,
                          LayoutStep20),
                  fmt::format("KESTA Version No. {:4.1f}", 3.5), Rgb(0x000000), [] {}),
          Quit(window, PlaceAt(0, LayoutStep100 - LayoutStep10, LayoutStep40, LayoutStep60), "Quit", Rgb(0xff0000),
               [&window] { window.Command(static_cast<int>(ui::Command::Quit)); })
    {
    }
};

const MenuTable<TMainWindow>& TMainWindow::Menu()
{
    using T = MenuTable<TMainWindow>;
    using C = ui::Command;
    static const T table{{
        T::Popup("&Options",
                 {
                     T::Item(C::SelectBeamParticle, "Select Beam Particle...", "", nullptr),
                     T::Item(C::ChangeKineticEnergy, "Change kinetic energy/momentum...", "", nullptr),
                     T::Item(C::ChromaticityFormula, "Chromaticity formula...", "", nullptr),
                     T::Item(C::FringeFieldCorrections, "Fringe field corrections...", "",
                             &TMainWindow::CMFringeFieldCorrections),
                     T::Separator(),
                     T::Item(C::Quit, "&Quit KESTA\tCtrl+Q", "Ctrl+Q", &TMainWindow::CMQuit),
                 }),
        T::Popup("&File",
                 {
                     T::Item(C::New, "&New...\tCtrl+N", "Ctrl+N", nullptr),
                     T::Item(C::Open, "&Open...\tCtrl+O", "Ctrl+O", nullptr),
                     T::Item(C::EditMode, "&Edit...\tCtrl+E", "Ctrl+E", nullptr),
                     T::Item(C::Save, "&Save", "", nullptr),
                     T::Item(C::SaveAs, "Save&As...\tCrtl+A", "Ctrl+A", nullptr),
                     T::Item(C::XPurge, "&X-purge\tCtrl+X", "", nullptr),
                     T::Separator(),
                     T::Popup("Edit and enter kicks",
                              {
                                  T::Item(C::EditDipoleKicks, "Dipole...", "", nullptr),
                                  T::Item(C::EditQuadrupoleKicks, "Quadrupole...", "", nullptr),
                                  T::Item(C::EditSkewQuadrupoleKicks, "Skew quadrupole...", "", nullptr),
                              }),
                     T::Item(C::EditScatterers, "Edit and enter scatterers...", "", nullptr),
                     T::Item(C::EditRotationPlanes, "Edit and enter rotation planes...", "", nullptr),
                 }),
        T::Popup("&Calculations",
                 {
                     T::Item(C::RingMode, "&Ring or matched section\tCtrl+R", "Ctrl+R", nullptr),
                     T::Item(C::LineMode, "Transfer &Line...\tCtrl+L", "Ctrl+L", nullptr),
                     T::Item(C::GeometryAndFitting, "&Geometry and fitting...\tCtrl+G", "Ctrl+G", nullptr),
                     T::Item(C::Matrices, "&Matrices\tCtrl+M", "Ctrl+M", nullptr),
                     T::Separator(),
                     T::Item(C::MagnetDesignAid, "Conventional magnet design aid", "", nullptr),
                     T::Item(C::MagnetCostAid, "Conventional magnet cost aid", "", nullptr),
                     T::Item(C::CoilDesignAid, "Water-cooled coil design aid...", "", nullptr),
                     T::Item(C::VacuumDesignAid, "Vacuum design aid...", "", nullptr),
                     T::Item(C::EddyCurrents, "Eddy currents...", "", nullptr),
                     T::Separator(),
                     T::Item(C::ScattererDesignMode, "Scatterer design...", "", nullptr),
                     T::Item(C::AnalyticMatchingMode, "Analytic matching...", "", nullptr),
                 }),
        T::Popup("&Tables",
                 {
                     T::Item(C::TableLatticeElements, "Lattice elements", "", nullptr),
                     T::Item(C::TableMatrices, "Matrices", "", nullptr),
                     T::Item(C::TableGeometry, "Geometry", "", nullptr),
                     T::Item(C::TableDipoleKicks, "Dipole kicks", "", nullptr),
                     T::Item(C::TableQuadrupoleKicks, "Quadrupole kicks", "", nullptr),
                     T::Item(C::TableSkewQuadrupoleKicks, "Skew quadrupole kicks", "", nullptr),
                     T::Item(C::RelativisticData, "Relativistic data...", "", nullptr),
                     T::Separator(),
                     T::Item(C::Inventories, "&Inventories...", "", nullptr),
                     T::Item(C::GoToLine, "Go to line...\tF3", "F3", nullptr),
                     T::Item(C::FindAndCount, "Find and count...", "", nullptr),
                 }),
        T::Popup("&Graphs",
                 {
                     T::Item(C::PlanView, "Plan view geometry (X,Y)\tCtrl+Y", "Ctrl+Y", nullptr),
                     T::Item(C::ElevationView, "Elevation view geometry (X,Z)", "", nullptr),
                     T::Item(C::SideElevationView, "Side-elevation view geometry (Y,Z)", "", nullptr),
                     T::Item(C::TuneDiagram, "Blank tune diagrams  and resonance pattern", "", nullptr),
                 }),
        T::Popup("O&utput",
                 {
                     T::Item(C::PrintDisplay, "&Print display\tCtrl+P", "Ctrl+P", nullptr),
                     T::Item(C::PrinterSetup, "Printer setup...", "", nullptr),
                     T::Item(C::PageSetup, "Page setup...", "", nullptr),
                     T::Item(C::EpsEditor, "EPS editor...", "", nullptr),
                     T::Separator(),
                     T::Item(C::WriteExportFile, "&Write export file...\tCtrl+W", "Ctrl+W", nullptr),
                     T::Item(C::WriteMadFile, "Write MAD(ver 8) lattice file...", "", nullptr),
                     T::Item(C::CopyToClipboard, "Copy selection to Clipboard\tCtrl+C", "Ctrl+C", nullptr),
                 }),
        T::Popup("&Help",
                 {
                     T::Item(C::HelpContents, "Contents\tF1", "F1", &TMainWindow::CMHelpContents),
                     T::Item(C::References, "References", "", nullptr),
                     T::Item(C::About, "About KESTA", "", nullptr),
                 }),
    }};
    return table;
}

TMainWindow::TMainWindow(Session& session, std::string_view title)
    : Window(title, ModeWindowHeight), session_(session), panes_(std::make_unique<Panes>(*this))
{
    SetBackground(SilverBrush);
    Menu().Install(*this);
    session_.FirstStart = false;
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::Command(int command)
{
    Menu().Run(*this, command);
}

void TMainWindow::CloseBox()
{
    if (IsCommandEnabled(static_cast<int>(ui::Command::Quit))) Command(static_cast<int>(ui::Command::Quit));
}

void TMainWindow::CMFringeFieldCorrections()
{
    OpticsOptions& options = session_.Model.Options;
    const auto choice = RunFringeFieldDialog(this, options.FringeFieldIntegral);
    if (!choice) return;
    options.FringeFieldModel = choice->Model;
    options.FringeFieldIntegral = choice->Integral;

    // The dipole model needs the magnets' gaps.
    const Lattice& lattice = session_.Model.Lattice;
    bool gaps = false;
    for (int unit = 1; unit <= lattice.UnitCount; ++unit) {
        gaps = gaps || (IsBend(lattice.Kind(unit)) && lattice.MagnetGap[unit] != 0);
    }
    if (Includes(options.FringeFieldModel, FringeFieldModel::Dipole) && !gaps) {
        platform::ShowMessage(this, "NO ACTION", "Lattice file has no data for the dipole magnet (half) gaps.",
                              platform::Icon::Information);
        options.FringeFieldModel = Includes(options.FringeFieldModel, FringeFieldModel::Quadrupole)
                                       ? FringeFieldModel::Quadrupole
                                       : FringeFieldModel::None;
    }
    SetResultValid(session_.Model, Result::Matrices, false);
}

void TMainWindow::CMQuit()
{
    // The run's temporary files go with its folder when the program ends.
    session_.Model.State.ModeName = Mode::Quit;
    Close();
}

void TMainWindow::CMHelpContents()
{
    platform::ShowHelp(*this);
}

}  // namespace kesta::ui
