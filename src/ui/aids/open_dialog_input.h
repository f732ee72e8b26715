// Reading a dialog that stays open, such as a calculator with its Compute button: the first fault is shown with Retry
// and Cancel; Retry gives the faulty field the focus, Cancel ends the dialog. A fault whose box has OK alone is
// answered as Retry.
#pragma once

#include <optional>
#include <type_traits>

#include "ui/common/input.h"
#include "ui/common/messages.h"

namespace kesta::ui {

template <class Read>
auto ReadOpenDialog(Dialog& dialog, Read read) -> std::optional<std::invoke_result_t<Read&, Input&>>
{
    std::optional<std::invoke_result_t<Read&, Input&>> value;
    const auto fault = detail::Attempt([&](Input& in) { value.emplace(read(in)); }, dialog);
    if (!fault) return value;
    // A box with OK alone offers no Cancel: the dialog stays open with what was typed, as after Retry.
    const bool okOnly = fault->Code != 0 && ComposeMessage(fault->Code).Buttons == platform::Buttons::Ok;
    if (!RetryAfter(dialog, *fault) && !okOnly) {
        dialog.End(platform::IdCancel);
    } else if (fault->Field != 0) {
        dialog.Focus(fault->Field);
    }
    return std::nullopt;
}

/// Every result of a calculator shows this until it is computed, and again once an input changes.
inline constexpr std::string_view NotComputed = "**";

}  // namespace kesta::ui
