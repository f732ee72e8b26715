/*
 * Reads dialog controls and turns the first bad value into an exception, so that reading functions
 * need no error paths. `Refuse` throws, `Attempt` catches and hands the fault back as a value, and
 * the loop in the header passes it to `RetryAfter` before it shows the dialog again.
 */
#include "ui/common/input.h"

namespace kesta::ui {
namespace {

/// Carries the first fault out of the reading function, through the caller's code, to `Attempt`.
struct Refusal {
    InputFault Fault;
};

}  // namespace

// The named overloads only prepare the numbered message; the overload that takes a fault does the
// reading.
double Input::Real(std::string_view name, int id) const
{
    return Real(id, {.Code = static_cast<int>(MessageCode::CannotDecipher), .Detail = std::string{name}});
}

int Input::Integer(std::string_view name, int id) const
{
    return Integer(id, {.Code = static_cast<int>(MessageCode::CannotDecipher), .Detail = std::string{name}});
}

int Input::LongInteger(std::string_view name, int id) const
{
    const auto value = dialog_.LongInteger(id);
    if (!value) {
        Refuse({.Code = static_cast<int>(MessageCode::CannotDecipher), .Detail = std::string{name}, .Field = id});
    }
    return *value;
}

double Input::Real(int id, InputFault fault) const
{
    const auto value = dialog_.Real(id);
    if (!value) {
        // Replaces any field that the caller set, so that Retry puts the focus on the control that
        // failed.
        fault.Field = id;
        Refuse(std::move(fault));
    }
    return *value;
}

int Input::Integer(int id, InputFault fault) const
{
    const auto value = dialog_.Integer(id);
    if (!value) {
        fault.Field = id;
        Refuse(std::move(fault));
    }
    return *value;
}

void Input::RequireIndex(std::string_view name, int index, int first, int last) const
{
    // Both ends are allowed. The fault carries no field, so Retry leaves the focus alone.
    if (index < first || index > last) Refuse(MessageCode::OutsideLattice, name);
}

void Input::Require(bool holds, InputFault fault) const
{
    if (!holds) Refuse(std::move(fault));
}

void Input::Refuse(MessageCode code, std::string_view name) const
{
    Refuse({.Code = static_cast<int>(code), .Detail = std::string{name}});
}

void Input::Refuse(InputFault fault) const
{
    throw Refusal{std::move(fault)};
}

bool RetryAfter(platform::Owner owner, const InputFault& fault)
{
    // A code of 0 means that the fault brings its own caption, text and icon.
    const platform::Answer answer = fault.Code != 0 ? ShowMessageCode(owner, fault.Code, fault.Detail)
                                                    : platform::ShowMessage(owner, fault.Caption, fault.Text,
                                                                            fault.Mark, platform::Buttons::RetryCancel);
    // Any answer but Retry ends the input loop.
    return answer == platform::Answer::Retry;
}

namespace detail {

std::optional<InputFault> Attempt(const std::function<void(Input&)>& read, const Dialog& dialog)
{
    Input in{dialog};
    try {
        // A `Refusal` unwinds through `read`, so what it does before a check is not undone; other
        // exceptions pass through.
        read(in);
    } catch (Refusal& refusal) {
        return std::move(refusal.Fault);
    }
    return std::nullopt;
}

}  // namespace detail
}  // namespace kesta::ui
