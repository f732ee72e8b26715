/*
 * Shows, prints and exports the page of one statistics run. Every action starts at a button, whose
 * release calls Respond with its id; Respond closes, writes, prints or hands the id to the virtual
 * Choose. TStatisticsWindow holds a snapshot of the run in source_ and the choices in view_.
 * Choose alters only view_ and invalidates, and Page builds the page afresh from both whenever the
 * screen, the printer or the EPS text asks for it, so the three cannot drift apart.
 */
#include "ui/orbits/statistics_window.h"

#include <functional>

#include "base/text_file.h"
#include "platform/message_box.h"
#include "platform/pane.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/file_dialog.h"
#include "ui/common/layout_steps.h"
#include "ui/common/messages.h"
#include "ui/common/printer_pages.h"

namespace kesta::ui {

using platform::Rect;

namespace {

// A pressed face moves its caption right and down by LayoutStep2, while the bevel is drawn for the
// other state; the face itself is filled first, which wipes the caption's former position.
void DrawFace(platform::Canvas& canvas, bool released, std::string_view caption)
{
    const Rect face = canvas.Bounds();
    canvas.Fill(face, SilverBrush);
    DrawBevel(canvas, 0, 0, face.Width(), face.Height(), released);
    canvas.SetTextColor(Rgb(0x000000));
    canvas.SetTransparentText();
    canvas.Select(ScreenFont2);
    const int shift = released ? 0 : LayoutStep2;
    canvas.Text(Rect{LayoutStep4 + shift, shift, face.Width() - LayoutStep4 + shift, face.Height() + shift}, caption,
                platform::Align::Centre);
}

}  // namespace

/// A push button of the window, drawn by the program.
class TStatisticsButton : public platform::Pane {
public:
    TStatisticsButton(platform::Window& window, const Rect& place, int id, std::string caption,
                      std::function<void(int)> released)
        : Pane(window, place), id_(id), caption_(std::move(caption)), released_(std::move(released))
    {
    }

protected:
    void Paint(platform::Canvas& canvas) override { DrawFace(canvas, !pressed_, caption_); }

    void Mouse(const platform::MouseEvent& event) override
    {
        if (event.Button != platform::MouseButton::Left) return;
        if (event.Action == platform::MouseAction::Press) {
            pressed_ = true;
            // With the mouse captured, the release reaches this button even when the pointer has
            // left it, so pressed_ cannot stay set for that reason. The pointer's position is not
            // examined on release.
            CaptureMouse();
            platform::Canvas canvas = Draw();
            DrawFace(canvas, false, caption_);
        } else if (event.Action == platform::MouseAction::Release && pressed_) {
            pressed_ = false;
            ReleaseMouse();
            {
                // The raised face is drawn and its canvas given up before the handler runs, since
                // the handler may open a dialog or start a print job.
                platform::Canvas canvas = Draw();
                DrawFace(canvas, true, caption_);
            }
            // This stays the last statement: the handler of "Finished" closes the window that owns
            // this button, so no member should be used after it.
            released_(id_);
        }
    }

private:
    int id_;
    std::string caption_;
    std::function<void(int)> released_;
    bool pressed_ = false;
};

int StatisticsWindowHeight()
{
    return LayoutStep700 + LayoutStep20 + LayoutStep2;
}

// The model is held by reference and must outlive the window. Page and Choose belong to the
// derived class, so they must not be called from this constructor.
TStatisticsPageWindow::TStatisticsPageWindow(platform::Window& owner, Model& model, std::string_view title,
                                             const std::array<std::string, 4>& choices)
    : Window(title, StatisticsWindowHeight(), &owner), model_(model)
{
    SetBackground(SilverBrush);
    const auto& s = Steps;
    const int wideX = s.S800 - s.S200 + s.S20, wideWidth = 2 * s.S200 - s.S40;
    const int smallX = s.S800 - s.S100 + s.S20, choiceX = s.S800 + s.S20 + s.S10;
    struct Spec {
        int Id, X, Y, Width, Height;
        std::string Caption;
    };
    // If each step equals the number in its name, the wide buttons run from 620 to 980, and the
    // two choice columns from 720 to 820 and from 830 to 980, so the right edges line up. The
    // choice rows start at 116 and 136 and are 20 high, so they touch without overlapping.
    const std::array<Spec, 7> specs{{
        {FinishedButton, wideX, s.S500 + 2 * s.S40, wideWidth, s.S40, "Finished"},
        {WriteButton, wideX, s.S500 + s.S40, wideWidth, s.S40, "Write"},
        {PrintButton, wideX, s.S500, wideWidth, s.S40, "Print"},
        {ChoiceButton1, smallX, s.S100 + s.S20 - s.S4, s.S100, s.S20, choices[0]},
        {ChoiceButton1 + 1, smallX, s.S100 + s.S40 - s.S4, s.S100, s.S20, choices[1]},
        {ChoiceButton1 + 2, choiceX, s.S100 + s.S20 - s.S4, s.S200 - s.S50, s.S20, choices[2]},
        {ChoiceButton1 + 3, choiceX, s.S100 + s.S40 - s.S4, s.S200 - s.S50, s.S20, choices[3]},
    }};
    for (const Spec& b : specs) {
        // The closure keeps a bare pointer to the window, which holds because the window owns its
        // buttons.
        buttons_.push_back(std::make_unique<TStatisticsButton>(*this, Rect{b.X, b.Y, b.X + b.Width, b.Y + b.Height},
                                                               b.Id, b.Caption, [this](int id) { Respond(id); }));
    }
}

// Defined here because the header only declares TStatisticsButton, and destroying the unique_ptr
// members needs the complete type.
TStatisticsPageWindow::~TStatisticsPageWindow() = default;

void TStatisticsPageWindow::Respond(int button)
{
    // A window already on its way out ignores further buttons, so it is not closed twice and
    // starts no new dialog or print job.
    if (IsClosing()) return;
    switch (button) {
        case FinishedButton: Close(); return;
        case WriteButton: Write(); return;
        case PrintButton: Print(); return;
        // Any id other than the three named ones arrives at Choose, so an override has to ignore
        // ids it does not know.
        default: Choose(button); return;
    }
}

void TStatisticsPageWindow::Paint(platform::Canvas& canvas)
{
    PaintPage(canvas, Page());
}

void TStatisticsPageWindow::PaintPage(platform::Canvas& canvas, const StatisticsPage& page) const
{
    PaintStatisticsPage(canvas, page);
}

void TStatisticsPageWindow::PrintPage(platform::Canvas& canvas, const PrinterMetrics& metrics,
                                      const StatisticsPage& page) const
{
    PrintStatisticsPage(canvas, metrics, page, model_.Settings.GraphMonochrome);
}

std::string TStatisticsPageWindow::EpsText() const
{
    return ComposeStatisticsEps(Page(), model_.Settings.GraphMonochrome);
}

void TStatisticsPageWindow::Write()
{
    TFileDialog files{FileTemplate::SaveEps, model_.Settings.FilePaths[FileKind::Eps]};
    if (!files.Run(*this)) return;
    // The file is written whole beside its target, so a failure anywhere, the close included, leaves no half file.
    const IoResult written = WriteWholeFile(model_.Settings.FilePaths[FileKind::Eps], EpsText());
    if (written == IoResult::Ok) return;
    platform::ShowMessage(*this, "UNEXPECTED FAULT CONDITION",
                          "An error occurred while writing PS file. Check lattice is  uncorrupted.",
                          platform::Icon::Warning);
}

void TStatisticsPageWindow::Print()
{
    const auto pages = PrintedPages::Begin(*this, "PrintGraph");
    if (!pages) {
        platform::ShowMessage(*this, PrintFailureCaption(), "No plot", platform::Icon::Warning);
        return;
    }
    // Without a page nothing is printed, but the job is still ended below. The page lives only
    // inside this block, so it is finished before End.
    if (auto page = pages->NextPage()) {
        const PrinterMetrics metrics =
            PreparePrinterPage(page->Bounds(), model_.Settings.PageMargins, model_.State.ActionCode.View());
        PrintPage(*page, metrics, Page());
    }
    pages->End();
}

namespace {

// These captions have to agree with what TStatisticsWindow::Choose accepts: a button that acts for
// a kind needs its caption here.
std::array<std::string, 4> ChoiceCaptions(StatisticsKind kind, bool global)
{
    switch (kind) {
        case StatisticsKind::LineModulation:
        case StatisticsKind::RingModulation: return {"Horizontal", "Vertical", "Not used", "Not used"};
        case StatisticsKind::CorrectedOrbits:
            return {"Not used", "Not used", "Peak-peak values", "Absolute excursions"};
        default:
            if (global) return {"Not used", "Not used", "Peak-peak values", "Absolute excursions"};
            return {"Not used", "Not used", "Not used", "Not used"};
    }
}

std::string_view TitleOf(StatisticsKind kind)
{
    switch (kind) {
        case StatisticsKind::CorrectedOrbits: return "CCO";
        case StatisticsKind::RingModulation: return "BMS";
        case StatisticsKind::LineModulation: return "EMS";
        default: return "COS";
    }
}

StatisticsSource SourceOf(const Model& model, StatisticsKind kind)
{
    const StatisticsData& data = model.Statistics;
    return {.Kind = kind,
            .Samples = DataSetOf(data, kind),
            .RejectedCount = data.RejectedCount,
            .ObservationUnit = data.SampleObservationUnit,
            .CorrectionPlane = data.CorrectionPlane,
            .ClosedRing = model.State.ModeName == Mode::Ring && model.Survey.IsCircularMachine};
}

}  // namespace

// The base is constructed before source_, so the captions have to take the observation unit from
// the model and not from the snapshot.
TStatisticsWindow::TStatisticsWindow(platform::Window& owner, Model& model, StatisticsKind kind)
    : TStatisticsPageWindow(owner, model, TitleOf(kind),
                            ChoiceCaptions(kind, model.Statistics.SampleObservationUnit == 0)),
      source_(SourceOf(model, kind))
{
    const bool global = source_.ObservationUnit == 0;
    // For corrected orbits this is fixed by the corrected plane, as Choose lets only the
    // modulation kinds change it. A vertical correction gives false.
    view_.ShowHorizontal = kind != StatisticsKind::CorrectedOrbits || source_.CorrectionPlane == Plane::Horizontal;
    // Local statistics define the excursions at the unit alone.
    view_.ShowPeakPeak = global;
}

StatisticsPage TStatisticsWindow::Page() const
{
    return MakeStatisticsPage(source_, view_);
}

void TStatisticsWindow::Choose(int button)
{
    const bool modulation =
        source_.Kind == StatisticsKind::LineModulation || source_.Kind == StatisticsKind::RingModulation;
    const bool global = source_.ObservationUnit == 0;
    switch (button) {
        case ChoiceButton1:
        case ChoiceButton1 + 1:
            if (!modulation) return;
            // Button 104 gives true and 105 gives false; in the same way, 106 below selects
            // peak-to-peak values and 107 the excursions.
            view_.ShowHorizontal = button == ChoiceButton1;
            break;
        case ChoiceButton1 + 2:
        case ChoiceButton1 + 3:
            if (modulation || !global) return;
            view_.ShowPeakPeak = button == ChoiceButton1 + 2;
            break;
        default: return;
    }
    // Reached only when a choice was accepted; the repaint calls Page again with the new view.
    Invalidate();
}

TStatisticsWindow& OpenStatisticsWindow(platform::Window& owner, Model& model, StatisticsKind kind)
{
    // Ownership passes to the platform, so the returned reference is good only while the window
    // exists.
    return platform::Open(std::make_unique<TStatisticsWindow>(owner, model, kind));
}

}  // namespace kesta::ui
