// The dialogs of the editor's structure, renaming, chamber and gap commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/editor/apertures.h"
#include "core/model/unit.h"
#include "platform/owner.h"

namespace kesta::ui {

struct Renaming {
    NameText Present;
    NameText New;
};

/// Both fields start with `current`; none on Cancel. The names are cut to 12 characters.
std::optional<Renaming> RunRenamingDialog(platform::Owner owner, const NameText& current);

/// The typed number of repeats, as text; none on Cancel.
std::optional<std::string> RunRepeatDialog(platform::Owner owner);

/// A whole number from 0 to 99, with nothing else in the text but blanks around it.
std::optional<int> ReadRepeatCount(std::string_view typed);

/// The walls and form to write, starting from `defaults` and the rectangular form; none on Cancel.
std::optional<Chamber> RunChamberDialog(platform::Owner owner, const Chamber& defaults, std::string_view heading);

/// The half gap to write [m], 0 or more; none on Cancel.
std::optional<double> RunMagnetGapDialog(platform::Owner owner, double gap, std::string_view heading);

/// The longest slice [m], more than 0; none on Cancel.
std::optional<double> RunSliceLengthDialog(platform::Owner owner);

/// The number of slices, 1 to 100; none on Cancel.
std::optional<int> RunSliceCountDialog(platform::Owner owner);

}  // namespace kesta::ui
