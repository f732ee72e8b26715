// The one dialog of every command that opens, saves, imports or exports a file. The command's template fixes the
// caption, the files listed and the option buttons; the caller's path is the mask or last path of its file kind.
//
//     TFileDialog files{FileTemplate::LatticeSaveAs, model.Settings.FilePaths[FileKind::Lattice]};
//     files.LoadedFileVersion = model.Header.LoadedFileVersion;
//     if (!files.Run(window)) return;
//     Write(model.Settings.FilePaths[FileKind::Lattice], static_cast<FileLayout>(files.FormatOption()));
#pragma once

#include <filesystem>
#include <string>

#include "core/model/model.h"
#include "platform/file_dialog.h"

namespace kesta::ui {

enum class FileTemplate {
    LatticeOpen = 32512,
    LatticeSaveAs = 32513,
    DataSaveAs = 32514,
    SaveParticles = 32515,
    ParticlesOpen = 32516,
    KicksOpen = 32517,
    KicksSaveAs = 32518,
    SaveMapTrack = 32519,
    SaveEps = 32520,
    SavePeltra = 32521,
    SaveMad = 32522,
    ScattererSystemOpen = 32523,
    ScattererSystemSave = 32524,
    ReadMap = 32525,
    ImportOrbit = 32526,
};

/// The values of the option buttons, ten times the layout version that they stand for: a lattice file's
/// `FileLayout`; the separator of a particle or map file; the plane of imported orbit readings.
enum class FileOption { V20 = 20, V32 = 32, V34 = 34, V35 = 35 };
inline constexpr FileOption SpaceSeparator = FileOption::V20, TabSeparator = FileOption::V32,
                            CommaSeparator = FileOption::V34;
inline constexpr FileOption HorizontalReadings = FileOption::V20, VerticalReadings = FileOption::V32;

/// A path that still holds a mask, such as "*.lat", names no file to save to.
bool IsMask(const std::filesystem::path& path);

/// Gives the lattice the name of its file, without the extension, in the 8 characters that a lattice name has. A
/// character that the lattice's text cannot hold shows as "?", and a notice says so.
void AdoptLatticeName(platform::Owner owner, Model& model, const std::filesystem::path& path);

class TFileDialog {
public:
    /// `callerPath` is changed only by an OK.
    TFileDialog(FileTemplate id, std::filesystem::path& callerPath) : TemplateId{id}, callerPath_{callerPath} {}

    /// True for OK: the caller's path is then the full path chosen, with its case and length, and with the default
    /// extension added to a name that has no dot. The default extension is that of the caller's path, none if it
    /// holds a wild card. Every option preset is set each time the dialog opens.
    bool Run(platform::Owner owner);

    /// The option chosen on the templates that have options; until then, and on the others, none.
    std::optional<FileOption> FormatOption() const { return option_; }

    /// What `Run` shows: for checks and tests.
    platform::FileChoice Choice() const;

    const FileTemplate TemplateId;
    std::string CaptionText;       ///< replaces the template's caption if not empty
    double LoadedFileVersion = 0;  ///< shown on the lattice Save As template

private:
    std::filesystem::path& callerPath_;
    std::optional<FileOption> option_;
};

}  // namespace kesta::ui
