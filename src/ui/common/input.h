// The input loop: a dialog is shown, its values read and checked; the first fault is shown with Retry and Cancel,
// and Retry shows the dialog again as the user left it.
//
//     const auto scales = AskUntilValid(window, dialog, [](Input& in) {
//         const auto [upper, lower] = in.Reals("scale", 101, 102);
//         in.RequirePositive("Scale", upper, lower);
//         return Scales{upper, lower};
//     });
#pragma once

#include <array>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/messages.h"

namespace kesta::ui {

using platform::Dialog;

/// What was wrong with the input: a numbered message about a field, or a text of its own.
struct InputFault {
    int Code = 0;         ///< a `MessageCode`, if not 0
    std::string Detail;   ///< the field's name in a numbered message
    std::string Caption;  ///< else these, with Retry and Cancel
    std::string Text;
    int Field = 0;                               ///< the control to give the focus on Retry, if not 0
    platform::Icon Mark = platform::Icon::Stop;  ///< of a text of its own
};

/// Reads the controls of a dialog that has closed with OK. The first fault ends the reading: the reading function
/// returns no further, and `AskUntilValid` shows the fault.
class Input {
public:
    explicit Input(const Dialog& dialog) : dialog_{dialog} {}

    /// A number in an edit; if it is none, "Cannot decipher NAME value(s)".
    double Real(std::string_view name, int id) const;
    template <std::same_as<int>... Ids>
    std::array<double, sizeof...(Ids)> Reals(std::string_view name, Ids... ids) const
    {
        return {Real(name, ids)...};
    }
    /// A whole number of the 16-bit range, or of the 32-bit range.
    int Integer(std::string_view name, int id) const;
    int LongInteger(std::string_view name, int id) const;

    /// A number read, or the fault given, which names its own text.
    double Real(int id, InputFault fault) const;
    int Integer(int id, InputFault fault) const;

    /// "NAME value(s) must be >0", "must not be <0", "must be non-zero", for the first value that is not.
    template <class... Values>
    void RequirePositive(std::string_view name, Values... values) const
    {
        if (!((values > 0) && ...)) Refuse(MessageCode::MustBePositive, name);
    }
    template <class... Values>
    void RequireNonNegative(std::string_view name, Values... values) const
    {
        if (!((values >= 0) && ...)) Refuse(MessageCode::MustNotBeNegative, name);
    }
    template <class... Values>
    void RequireNonZero(std::string_view name, Values... values) const
    {
        if (!((values != 0) && ...)) Refuse(MessageCode::MustBeNonZero, name);
    }
    /// "NAME index is outside lattice" unless `first` ≤ `index` ≤ `last`.
    void RequireIndex(std::string_view name, int index, int first, int last) const;
    /// The fault given, unless `holds`.
    void Require(bool holds, InputFault fault) const;

    [[noreturn]] void Refuse(MessageCode code, std::string_view name) const;
    [[noreturn]] void Refuse(InputFault fault) const;

    /// The other controls, read as the dialog does.
    bool Checked(int id) const { return dialog_.Checked(id); }
    platform::CheckState State(int id) const { return dialog_.State(id); }
    int ChosenRadio(int groupId) const { return dialog_.ChosenRadio(groupId); }
    int Row(int listId) const { return dialog_.Row(listId); }
    std::string Text(int id) const { return dialog_.Text(id); }
    const Dialog& Controls() const { return dialog_; }

private:
    const Dialog& dialog_;
};

/// Shows a fault with Retry and Cancel and answers whether to retry.
bool RetryAfter(platform::Owner owner, const InputFault& fault);

namespace detail {
/// Runs `read` and answers the fault that ended it, if any.
std::optional<InputFault> Attempt(const std::function<void(Input&)>& read, const Dialog& dialog);
}  // namespace detail

/// Runs the dialog until its values are read without fault or the user cancels: in the dialog (any button but OK)
/// or in a fault's box. `read` turns the controls into the result, through an `Input`.
template <class Read>
auto AskUntilValid(platform::Owner owner, Dialog& dialog, Read read)
    -> std::optional<std::invoke_result_t<Read&, Input&>>
{
    using Value = std::invoke_result_t<Read&, Input&>;
    while (dialog.Run(owner) == platform::IdOk) {
        std::optional<Value> value;
        const auto fault = detail::Attempt([&](Input& in) { value.emplace(read(in)); }, dialog);
        if (!fault) return value;
        if (!RetryAfter(owner, *fault)) return std::nullopt;
        if (fault->Field != 0) dialog.Focus(fault->Field);
    }
    return std::nullopt;
}

}  // namespace kesta::ui
