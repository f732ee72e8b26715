#include "ui/modes/edit/edit_dialogs.h"

#include "base/number_text.h"
#include "platform/dialog.h"

namespace kesta::ui {

using namespace platform;

std::optional<Renaming> RunRenamingDialog(Owner owner, const NameText& current)
{
    enum { Present = 101, New = 102 };
    const std::string name = current.String();
    Dialog dialog{"Dialog_10",
                  "GLOBAL  RENAMING  OF  UNITS  (I.E. SERIES  STRINGS)",
                  {Edit{Present, "&Present name of unit(s)  [max. 12 chars]", name, 14, NameText::MaxLength},
                   Edit{New, "&New name of unit(s)  [max. 12 chars]", name, 14, NameText::MaxLength},
                   Note{"NOTE: If \"newname\" is left blank the series becomes individual unnamed magnets."}}};
    dialog.Focus(New);
    if (dialog.Run(owner) != IdOk) return std::nullopt;
    const auto cut = [](std::string text) { return NameText{std::string_view{text}.substr(0, NameText::MaxLength)}; };
    return Renaming{cut(dialog.Text(Present)), cut(dialog.Text(New))};
}

std::optional<std::string> RunRepeatDialog(Owner owner)
{
    enum { Repeats = 101 };
    Dialog dialog{"Dialog_7",
                  "REPEAT  SELECTED  STRUCTURE  'N'  TIMES",
                  {Edit{Repeats, "Enter number of repeats for structure", "1", 4, 2}}};
    dialog.Focus(Repeats);
    if (dialog.Run(owner) != IdOk) return std::nullopt;
    return dialog.Text(Repeats).substr(0, 2);
}

std::optional<int> ReadRepeatCount(std::string_view typed)
{
    const std::optional<int> count = ParseInteger(typed);
    if (!count || *count < 0 || *count > 99) return std::nullopt;
    return count;
}

}  // namespace kesta::ui
