/*
 * Serves the file commands from one constant table, in which each row gives a template's caption,
 * mask, direction and option buttons. `Choice` turns the row and the caller's path into a request
 * for the platform's dialog. `Run` shows that request and, on OK, writes the path back through the
 * caller's reference and keeps the value of the option chosen. The two free functions at the end
 * work on paths alone and need no dialog.
 */
#include "ui/common/file_dialog.h"

#include <array>

#include "base/number_text.h"
#include "platform/message_box.h"

namespace kesta::ui {
namespace {

// One option button. An `Id` of 0 marks an unused slot, so a real button must have another number.
struct Option {
    int Id;
    std::string_view Text;
    FileOption Value;
};

// One row of the table. The texts are views, so they must refer to literals or other storage that
// lasts as long as the program.
struct Template {
    FileTemplate Id;
    std::string_view Caption;
    std::string_view Mask;
    bool Save;
    std::string_view OptionsCaption = {};
    // Slots that a row leaves out are zero-filled; `Choice` and `Run` both skip them by their `Id`
    // of 0.
    std::array<Option, 4> Options = {};
    // The `Id` of the button that is set when the dialog opens, not its position: 110 on the
    // lattice Save As row sets the fourth button.
    int Preset = 0;
};

// clang-format off
constexpr std::array Templates = {
    Template{FileTemplate::LatticeOpen, "LATTICE  FILE  OPEN", "*.lat", false},
    Template{FileTemplate::LatticeSaveAs, "LATTICE  FILE  SAVE_AS", "*.lat", true, "Save with format of :",
             {Option{107, "Versions 1.0 to 2.1 (DOS versions)", FileOption::V20},
              Option{108, "Version 3.2 (1st Windows version)", FileOption::V32},
              Option{109, "Version 3.4 ", FileOption::V34},
              Option{110, "Version 3.5 (Current )", FileOption::V35}}, 110},
    Template{FileTemplate::DataSaveAs, "DATA FILE SAVE_AS", "*.dat", true},
    Template{FileTemplate::SaveParticles, "SAVE PARTICLE DISTRIBUTION", "*.pnt", true, "Choose data separator:",
             {Option{107, "Space", FileOption::V20}, Option{108, "Tab", FileOption::V32},
              Option{109, "Comma", FileOption::V34}}, 107},
    Template{FileTemplate::ParticlesOpen, "BEAM PARTICLE FILE OPEN", "*.pnt", false},
    Template{FileTemplate::KicksOpen, "KICK FILE OPEN", "*.kck", false},
    Template{FileTemplate::KicksSaveAs, "KICK FILE SAVE_AS", "*.kck", true},
    Template{FileTemplate::SaveMapTrack, "SAVE MAP TRACK", "*.map", true, "Choose data separator:",
             {Option{107, "Space", FileOption::V20}, Option{108, "Tab", FileOption::V32},
              Option{109, "Comma", FileOption::V34}}, 107},
    Template{FileTemplate::SaveEps, "SAVE  EPS  FILE", "*.eps", true},
    Template{FileTemplate::SavePeltra, "SAVE data file for PELTRA", "*.sed", true},
    Template{FileTemplate::SaveMad, "SAVE structure as a MAD lattice file", "*.mad", true},
    Template{FileTemplate::ScattererSystemOpen, "UNIFORM SCATTERING SYSTEM FILE OPEN", "*.uss", false},
    Template{FileTemplate::ScattererSystemSave, "UNIFORM SCATTERING SYSTEM FILE SAVE", "*.uss", true},
    Template{FileTemplate::ReadMap, "READ MAP FILE", "*.map", false},
    Template{FileTemplate::ImportOrbit, "IMPORT  CLOSED-ORBIT  MONITOR  READINGS", "*.mco", false, "SPECIFY PLANE:",
             {Option{107, "Treat data as a horizontal closed orbit [m]", FileOption::V20},
              Option{108, "Treat data as a vertical closed orbit [m]", FileOption::V32}}, 107},
};
// clang-format on

const Template& Find(FileTemplate id)
{
    // A plain search by `Id`, so the order of the rows matters only for the fallback below.
    for (const Template& entry : Templates) {
        if (entry.Id == id) return entry;
    }
    // An id without a row gets the first row, the one for opening a lattice. A new template
    // therefore needs its own row, or it shows that caption and mask.
    return Templates.front();
}

// The version is used by the lattice Save As template alone; the caller must set
// `LoadedFileVersion` before `Run`, or the note shows the default 0.
std::vector<std::string> NotesOf(FileTemplate id, double loadedVersion)
{
    switch (id) {
        case FileTemplate::LatticeSaveAs:
            return {"Input file was made by version " + Fixed(loadedVersion, 5, 1),
                    "[ Saving in an old format may lose data.]"};
        case FileTemplate::SaveParticles:
            return {"Saves for each particle in distribution:", "x, dx/ds, z, dz/ds, dp/p, colour"};
        case FileTemplate::SaveMapTrack:
            return {"Saves for a single particle:", "x, dx/ds, z, dz/ds, Xn, dXn/dmux, Zn, dZn/dmuz, H-Invar, V-Invar ",
                    "For up to 2200 turns"};
        case FileTemplate::ImportOrbit:
            return {
                "The file holds one reading [m] for each monitor of the plane, in beam order, separated by "
                "blanks, commas, tabs or line ends."};
        default: return {};
    }
}

}  // namespace

// Built afresh from the current members at each call, so a caption or version set between two runs
// shows in the next one.
platform::FileChoice TFileDialog::Choice() const
{
    const Template& entry = Find(TemplateId);
    platform::FileChoice choice{.Caption = CaptionText.empty() ? std::string{entry.Caption} : CaptionText,
                                .Start = callerPath_,
                                .Mask = std::string{entry.Mask},
                                .Save = entry.Save,
                                .OptionsCaption = std::string{entry.OptionsCaption},
                                .Notes = NotesOf(TemplateId, LoadedFileVersion)};
    // Only the extension is tested for wild cards, not the whole name: "*.lat" gives ".lat" as the
    // default, while "*.*" gives none.
    const std::string extension = callerPath_.extension().string();
    if (extension.find_first_of("*?") == std::string::npos) choice.DefaultExtension = extension;
    for (const Option& option : entry.Options) {
        // The preset comes from the table, not from `option_`, so an earlier choice does not carry
        // over to the next opening.
        if (option.Id != 0) choice.Options.push_back({option.Id, std::string{option.Text}, option.Id == entry.Preset});
    }
    return choice;
}

bool TFileDialog::Run(platform::Owner owner)
{
    const auto chosen = platform::ChooseFile(owner, Choice());
    // Cancel leaves both the caller's path and the option of an earlier run as they were.
    if (!chosen) return false;
    // This assigns to the caller's own object, which must outlive the dialog. A second `Run`
    // starts from the path chosen here.
    callerPath_ = chosen->Path;
    for (const Option& option : Find(TemplateId).Options) {
        // Turns the button's number into its value: 109 on the particle template stores `V34`,
        // which is `CommaSeparator`. Without the test for 0, a result of 0 would match the unused
        // slots and store a value that `FileOption` does not name.
        if (option.Id != 0 && option.Id == chosen->Option) option_ = option.Value;
    }
    return true;
}

bool IsMask(const std::filesystem::path& path)
{
    // An empty path counts as a mask too. The star is looked for in the last component only, so
    // one in a folder's name does not count.
    return path.empty() || path.filename().string().find('*') != std::string::npos;
}

void AdoptLatticeName(platform::Owner owner, Model& model, const std::filesystem::path& path)
{
    // Converted before it is cut, so that no character is cut in half.
    const platform::PathText name = platform::TextOfPath(path.stem());
    model.Header.LatticeName = name.Text;
    // The name is already stored at this point; the notice only informs and cannot undo it.
    if (name.Replaced) {
        platform::ShowMessage(owner, "NOTICE",
                              "The name of the file holds characters that a lattice name cannot hold: the lattice "
                              "name shows each of them as \"?\".",
                              platform::Icon::Information);
    }
}

}  // namespace kesta::ui
