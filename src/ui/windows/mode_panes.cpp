/*
 * Builds the panes, push buttons and scroll bars of a mode window and lays them out again when its
 * width changes. The panes get their painting and mouse actions from the window as functions, and
 * the scroll bars call back into it when moved. Push buttons draw themselves and run their action
 * on release. The first layout is kept as the base from which wider ones are worked out.
 */
#include "ui/windows/mode_panes.h"

#include <fmt/format.h>

#include "core/model/lattice.h"
#include "platform/pane.h"
#include "ui/common/drawing_objects.h"
#include "ui/common/drawing_routines.h"
#include "ui/common/layout_steps.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {
namespace {

using platform::Align;
using platform::PlaceAt;
using platform::Rect;

constexpr int S4 = LayoutStep4, S10 = LayoutStep10, S20 = LayoutStep20, S40 = LayoutStep40, S50 = LayoutStep50,
              S60 = LayoutStep60, S100 = LayoutStep100, S200 = LayoutStep200, S500 = LayoutStep500,
              S700 = LayoutStep700, S800 = LayoutStep800;

constexpr int FootY = 3 * S200 + S50 + S20;  // the row of the scroll bar and the small buttons under the table
constexpr int RightX = 2 * S500 - S10;       // the column of the buttons beside the row scroll bar

}  // namespace

// The base class is initialised before the members, so face.Place is read before the face is moved
// away.
FaceButton::FaceButton(platform::Window& window, ButtonFace face)
    : Pane(window, face.Place, true), face_(std::move(face))
{
}

void FaceButton::DrawFace(platform::Canvas& canvas, bool released) const
{
    // The face can be larger than the pane, which then shows its upper left part; the bevel is
    // drawn to the size of the face.
    const Rect area{0, 0, face_.FaceWidth, face_.FaceHeight};
    canvas.Fill(canvas.Bounds(), SilverBrush);
    DrawBevel(canvas, 0, 0, area.Width(), area.Height(), released);
    // The raised text is asked for at each drawing, so a button such as the unit count shows the
    // present value.
    const std::string text = released ? face_.Released() : face_.Pressed;
    if (text.empty()) return;
    canvas.Select(ScreenFont4);
    canvas.SetTextColor(face_.Colour);
    canvas.SetTransparentText();
    // The text keeps clear of the bevel, and stays within the part of the face that the pane shows.
    const Rect visible = canvas.Bounds();
    // The smaller of face and pane limits the box, so that centred text is centred in what can be
    // seen.
    Rect box{LayoutStep2 + 1, 0, std::min(area.Right, visible.Right) - 2 * LayoutStep2,
             std::min(area.Bottom, visible.Bottom)};
    if (!released && face_.Shifts) {
        box.Left += S4;
        box.Top += S4;
    }
    canvas.Text(box, text, released ? face_.ReleasedAlign : Align::Centre);
}

void FaceButton::Mouse(const platform::MouseEvent& event)
{
    if (event.Button != platform::MouseButton::Left) return;
    using platform::MouseAction;
    // The second press of a quick pair comes as a double click; without it here, every other click
    // of a fast series would be lost.
    if (event.Action == MouseAction::Press || event.Action == MouseAction::DoubleClick) {
        pressed_ = true;
        CaptureMouse();
        platform::Canvas canvas = Draw();
        DrawFace(canvas, false);
    } else if (event.Action == MouseAction::Release && pressed_) {
        pressed_ = false;
        ReleaseMouse();
        {
            platform::Canvas canvas = Draw();
            DrawFace(canvas, true);
        }
        // The canvas above is closed before the action runs, as the action may draw or open a
        // dialog itself. Buttons that just show something have no action.
        if (face_.Action) face_.Action();
    }
}

ModePanes::ModePanes(TModeWindow& window)
    : Status(window, PlaceAt(0, 0, ScreenWidth, S100 - S10), false, window.StatusBehaviour()),
      Title(window, PlaceAt(S40, S100 - S10, S800 + S100 + S50, S60), false, window.TitleBehaviour()),
      Corner(window, PlaceAt(S40, S100 + S50, S200 + S50, S40), false, window.CornerBehaviour()),
      Headings(window, PlaceAt(S100 + S200 - S10, S100 + S50, S700, S40), false,
               window.TableBehaviour(TablePane::ColumnHeadings)),
      UnitColumn(window, PlaceAt(S40, S200 - S10, S200 + S50, S500 - S20), false,
                 window.TableBehaviour(TablePane::UnitColumn)),
      Body(window, PlaceAt(S40 + S200 + S50, S200 - S10, S700, S500 - S20), false,
           window.TableBehaviour(TablePane::Body)),
      Bevel(window, PlaceAt(0, 3 * S200 + S50 + S40, ScreenWidth, S20 + S10), true,
            {[](platform::Canvas& canvas) {
                 // The bevel is drawn S60 high in a lower pane, so its bottom edge falls outside.
                 canvas.Fill(canvas.Bounds(), SilverBrush);
                 DrawBevel(canvas, 0, 0, canvas.Bounds().Width(), S60, true);
             },
             nullptr, nullptr}),
      Columns(window, platform::Orientation::Horizontal, PlaceAt(S40 + S200 + S50, FootY, S700, S20),
              [&window] { window.ColumnBarMoved(); }),
      Rows(window, platform::Orientation::Vertical, PlaceAt(RightX, S200 - S10, S20 + S10, S500 - S20),
           [&window] { window.RowBarMoved(); })
{
    for (ButtonFace& face : window.ButtonFaces()) {
        // The unit counter is known by its pressed text, which must stay the same in ButtonFaces,
        // as RedrawUnitCount relies on UnitCount. This test and the copy of the place come before
        // the face is moved.
        const bool counter = face.Pressed == "5000";
        buttonPlaces_.push_back(face.Place);
        Buttons.push_back(std::make_unique<FaceButton>(window, std::move(face)));
        if (counter) UnitCount = Buttons.back().get();
    }
    // The range and steps come from the view, which the window must have fitted before it makes
    // the panes.
    Columns.SetRange(0, LastColumnPosition(window.tableView()));
    Columns.SetSteps(1, ColumnPageStep(window.tableView()));
    Columns.SetPosition(0);
    Rows.SetRange(0, LastRowPosition);
    Rows.SetSteps(1, RowPageStep);
    Rows.SetPosition(0);
}

// `extra` is counted from the base layout, not from the present one, so repeated calls do not add
// up and 0 restores the base. The corner and the unit column keep their places.
void ModePanes::Place(int extra)
{
    const auto wider = [extra](Rect r) {
        r.Right += extra;
        return r;
    };
    Status.SetPlace(PlaceAt(0, 0, ScreenWidth + extra, S100 - S10));
    Title.SetPlace(PlaceAt(S40, S100 - S10, S800 + S100 + S50 + extra, S60));
    Headings.SetPlace(PlaceAt(S100 + S200 - S10, S100 + S50, S700 + extra, S40));
    Body.SetPlace(PlaceAt(S40 + S200 + S50, S200 - S10, S700 + extra, S500 - S20));
    Bevel.SetPlace(wider(PlaceAt(0, 3 * S200 + S50 + S40, ScreenWidth, S20 + S10)));
    Columns.SetPlace(PlaceAt(S40 + S200 + S50, FootY, S700 + extra, S20));
    Rows.SetPlace(PlaceAt(RightX + extra, S200 - S10, S20 + S10, S500 - S20));
    for (std::size_t i = 0; i < Buttons.size(); ++i) {
        const Rect& place = buttonPlaces_[i];
        // Buttons from RightX onwards, such as "Top" and "End", shift with the table's edge; those
        // on the left, such as "Quit", stay.
        Buttons[i]->SetPlace(place.Left >= RightX ? place.Moved(extra, 0) : place);
    }
}

ModePane& ModePanes::Of(TablePane pane)
{
    switch (pane) {
        case TablePane::ColumnHeadings: return Headings;
        case TablePane::UnitColumn: return UnitColumn;
        case TablePane::Body: break;
    }
    return Body;
}

}  // namespace kesta::ui
