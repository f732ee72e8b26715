// Dialogs described as data: real controls, laid out, tab-ordered and answered with Enter and Escape.
//
//     Dialog dialog{"ENTER  COORDINATES OF A POINT/PARTICLE",
//                   {Note{"If Window is in ..."},
//                    Edit{101, "Position on x-axis (horiz.)", AsFixed(point.X.Position, 4)},
//                    Group{106, "Particle colour", {Radio{107, "Yellow", true}, Radio{108, "Red"}}}}};
//     if (dialog.Run(owner) == IdOk) x = dialog.Real(101);
//
// Every control is reached by its id. Its state lives in the dialog, so values can be set before the dialog is shown,
// read after it has closed, and shown again as the user left them. All texts are Windows-1252 bytes, as in the model.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/canvas.h"
#include "platform/owner.h"

namespace kesta::platform {

/// The ids of the buttons that every dialog and message box knows.
inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;

/// The text of an edit that shows a number. Until the user changes that text, the number reads back exactly.
struct NumberText {
    std::string Text;
    double Value = 0;
};

/// Fixed-point, such as "0.0125", or in scientific notation where the decimals would hide the value ("3.0E-05" for
/// 3e-5 with 4); either way an untouched field gives back the exact value.
NumberText AsFixed(double value, int decimals);
NumberText AsScientific(double value, int decimals);
NumberText AsInteger(long value);

/// What an edit shows: a plain text or a number.
struct FieldText {
    FieldText() = default;
    FieldText(std::string text) : Text{std::move(text)} {}
    FieldText(std::string_view text) : Text{text} {}
    FieldText(const char* text) : Text{text} {}
    FieldText(NumberText number) : Text{std::move(number.Text)}, Exact{number.Value} {}

    std::string Text;
    std::optional<double> Exact;
};

enum class CheckState { Unchecked = 0, Checked = 1, Greyed = 2 };

/// The longest number that the program writes: a sign, 11 significant digits with their point, and an exponent of
/// three digits with its sign, as in "-1.2345678901E-305".
inline constexpr int LongestNumberText = 18;

/// What an edit holds, for the length that may be typed in it.
enum class Holds {
    RealNumber,   ///< takes at least `LongestNumberText` characters, whatever its `MaxLength`
    WholeNumber,  ///< as many digits as its `MaxLength` allows
    Text,
};

/// A labelled text field, `Chars` characters wide. Fields that follow one another align their labels.
struct Edit {
    int Id = 0;
    std::string Label;
    FieldText Text;
    int Chars = 12;
    /// The most characters that may be typed, 0 for any number. A key or a paste that would make the text longer is
    /// refused with a notice, never cut; a longer text that the program puts in is shown whole.
    int MaxLength = 0;
    Holds Content = Holds::RealNumber;
};

/// An edit that shows what is typed as stars; its limit is kept as an edit's.
struct MaskedEdit {
    int Id = 0;
    std::string Label;
    std::string Text;
    int MaxLength = 6;
};

/// A text that the program may change, such as a result beside its label. It aligns with the edits.
struct Static {
    int Id = 0;
    std::string Label;
    std::string Text;
    bool Centred = false;   ///< without a label, in the middle of the dialog's width
    bool Columnar = false;  ///< a heading over the columns of a columnar list, in its fixed-pitch font
};

/// A paragraph, wrapped to the dialog's width.
struct Note {
    std::string Text;
    int Id = 0;
};

/// A check box; `ThreeState` boxes may also be greyed, and a greyed box stays greyed when clicked.
struct Check {
    int Id = 0;
    std::string Label;
    CheckState State = CheckState::Unchecked;
    bool ThreeState = false;
};

/// A radio button. Those within one `Group` (or the dialog) exclude one another, whatever lies between them.
struct Radio {
    int Id = 0;
    std::string Label;
    bool On = false;
};

/// A list of lines; `Row` counts from 0, and −1 is none.
struct List {
    int Id = 0;
    std::string Label;
    std::vector<std::string> Items;
    int Row = -1;
    int VisibleRows = 8;
    int Chars = 30;
    bool Columnar = false;  ///< the lines are columns of characters, shown in a fixed-pitch font
};

/// A push button. One that `Ends` closes the dialog, and `Run` answers its id; another only notifies.
struct Button {
    int Id = 0;
    std::string Text;
    bool Ends = false;
    /// Enter presses this button of the dialog's body in place of the first button that ends the dialog.
    bool Default = false;
};

/// A small drawing, `Width` by `Height` of the program's pixels at the dialog's scale, such as an arrow between two
/// lists. `Paint` draws it on a canvas of that size, with a transparent ground, whenever it is shown.
struct Picture {
    int Id = 0;
    int Width = 0, Height = 0;
    std::function<void(Canvas&)> Paint;
};

struct Control;

/// Controls in a frame with a caption; without a caption only a scope for its radio buttons.
struct Group {
    int Id = 0;
    std::string Caption;
    std::vector<Control> Controls;
};

/// Columns of controls side by side, such as two groups: `Columns{{{a, b}, {c, d}}}`. They belong to the group that
/// holds them.
struct Columns {
    std::vector<std::vector<Control>> Controls;
};

struct Control {
    template <class Kind>
    Control(Kind kind) : Item{std::move(kind)}
    {
    }
    std::variant<Edit, MaskedEdit, Static, Note, Check, Radio, List, Button, Group, Columns, Picture> Item;
};

inline const Button OkButton{IdOk, "OK", true};
inline const Button CancelButton{IdCancel, "Cancel", true};

class Dialog {
public:
    using Notice = std::function<void(Dialog&)>;

    /// `caption` is the window's title. The buttons stand in a row at the foot; the first that ends the dialog answers
    /// Enter, and Escape or the close box answer `IdCancel`.
    Dialog(std::string caption, std::vector<Control> controls, std::vector<Button> buttons = {OkButton, CancelButton});
    Dialog(Dialog&&) noexcept;
    Dialog& operator=(Dialog&&) noexcept;
    ~Dialog();

    /// Shows the dialog modally as it was left and answers the id of the button that ended it. Every state, typed
    /// texts included, stays in the dialog, whichever button that was.
    int Run(Owner owner);

    const std::string& Caption() const;
    void SetCaption(std::string caption);

    /// The text of an edit, static, note, button, check box, radio button, or a group's caption.
    std::string Text(int id) const;
    /// An edit's number is then read from this text.
    void SetText(int id, std::string_view text);
    void SetNumber(int id, NumberText number);

    /// What an edit holds: the exact value it was given until the user types in it, else the text read. None if
    /// the text is not a number.
    std::optional<double> Real(int id) const;
    /// A whole number of the 16-bit range, or of the 32-bit range.
    std::optional<int> Integer(int id) const;
    std::optional<int> LongInteger(int id) const;

    /// A check box, or a radio button.
    bool Checked(int id) const;
    CheckState State(int id) const;
    /// A radio button that is set clears the others of its group.
    void SetChecked(int id, bool checked = true);
    void SetState(int id, CheckState state);
    /// The id of the radio button that is set among those of a group (0 for the dialog's own); 0 if none is.
    int ChosenRadio(int groupId) const;

    int Row(int listId) const;
    void SetRow(int listId, int row);
    void SetItems(int listId, std::vector<std::string> items);

    void Show(int id, bool shown = true);
    void Hide(int id) { Show(id, false); }
    void Enable(int id, bool enabled = true);
    void Disable(int id) { Enable(id, false); }
    bool Shown(int id) const;
    bool Enabled(int id) const;

    /// The control that has the focus, with its text selected, when the dialog is next shown.
    void Focus(int id);

    /// Ends the dialog on show as the button `id` would, so that `Run` answers it; for a notice that decides the
    /// dialog is done. Nothing happens while the dialog is not on show.
    void End(int id);

    /// Called when the user changes the control: types in an edit, clicks a box, button or radio button, or moves
    /// in a list. Changes that the program makes through the setters notify no one. The notice may change, show,
    /// hide and enable controls, and open further dialogs and message boxes with this dialog as their owner.
    void OnChange(int id, Notice notice);
    /// Called when an edit that the user has typed in since the dialog was made loses the focus, or Enter is pressed
    /// in it; the same rules as for `OnChange`.
    void OnLeave(int id, Notice notice);

    /// The id of every control, in the order of the description: for checks and tests.
    std::vector<int> Ids() const;

    struct Body;  // the controls' states, and the controls while on show

private:
    friend struct DialogAccess;
    std::unique_ptr<Body> state_;
};

}  // namespace kesta::platform
