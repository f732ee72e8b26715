// The chooser of a file to open or to save, with option buttons of the calling command.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/owner.h"

namespace kesta::platform {

struct FileChoice {
    std::string Caption;
    /// Where the chooser starts: the folder of this path, with its name proposed unless it holds "*" or "?". A path
    /// whose folder is gone starts in the current directory.
    std::filesystem::path Start;
    /// The files listed, such as "*.lat": capitals and small letters alike.
    std::string Mask;
    bool Save = false;             ///< asks before a file is overwritten
    std::string DefaultExtension;  ///< with its dot; added to a name that has none
    std::string OptionsCaption;    ///< a group of radio buttons below the chooser, if there are options
    std::vector<Radio> Options;
    std::vector<std::string> Notes;  ///< beside the options
};

struct ChosenFile {
    /// Absolute, as typed or picked: its case and length are kept.
    std::filesystem::path Path;
    int Option = 0;  ///< the id of the option button set, 0 if there are none
};

/// A path as the model's Windows-1252 text, for names and messages. A character that the text cannot hold becomes
/// "?", and `Replaced` says so.
struct PathText {
    std::string Text;
    bool Replaced = false;
};
PathText TextOfPath(const std::filesystem::path& path);

/// None when the user cancels.
std::optional<ChosenFile> ChooseFile(Owner owner, const FileChoice& choice);

}  // namespace kesta::platform
