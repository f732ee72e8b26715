#include "ui/shell/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/model/model.h"
#include "platform/application.h"
#include "platform/temporary_folder.h"
#include "platform/window.h"
#include "ui/common/session.h"
#include "ui/modes/edit/edit_window.h"
#include "ui/modes/kick/kick_window.h"
#include "ui/modes/main/main_window.h"
#include "ui/modes/matching/analytic_window.h"
#include "ui/modes/matching/matching_window.h"
#include "ui/modes/scatterer/scatterer_window.h"
#include "ui/modes/studies/study_window.h"

namespace kesta::ui {
namespace {

using MakeWindow = std::unique_ptr<platform::Window> (*)(Session&, std::string_view title);

template <class W>
std::unique_ptr<platform::Window> Make(Session& session, std::string_view title)
{
    return std::make_unique<W>(session, title);
}

/// The eight modes. A mode joins the loop when its window is built: its line names the window's class.
struct ModeEntry {
    Mode Name;
    std::string_view Title;
    platform::Color Caption;  ///< the colour of the mode's menu bar
    MakeWindow Window;
};

constexpr ModeEntry Modes[] = {
    {Mode::Main, "MAIN WINDOW", platform::Rgb(0x400080), &Make<TMainWindow>},
    {Mode::Edit, "LATTICE EDITING", platform::Rgb(0xff8000), &Make<TLatticeEditWindow>},
    {Mode::Ring, "RINGS AND MATCHED SECTIONS", platform::Rgb(0x800080), &Make<TStudyWindow>},
    {Mode::Line, "TRANSFER LINES", platform::Rgb(0x800000), &Make<TStudyWindow>},
    {Mode::Kick, "KICK FILE EDITING", platform::Rgb(0x008000), &Make<TKickWindow>},
    {Mode::NumericalMatching, "NUMERICAL MATCHING", platform::Rgb(0x000080), &Make<TNumericalMatchingWindow>},
    {Mode::AnalyticMatching, "ANALYTIC MATCHING", platform::Rgb(0x008080), &Make<TAnalyticMatchingWindow>},
    {Mode::ScattererDesign, "UNIFORM SCATTERER DESIGN", platform::Rgb(0x604040), &Make<TScattererDesignWindow>},
};

const ModeEntry* FindMode(Mode mode)
{
    for (const ModeEntry& entry : Modes) {
        if (entry.Name == mode) return &entry;
    }
    return nullptr;
}

/// The code that opens the scatterer design, from KESTA_SCATTERER_CODE: unset, the code that the program starts with;
/// a value that is no whole number opens it never.
std::optional<int> ScattererAccessCode()
{
    const char* value = std::getenv("KESTA_SCATTERER_CODE");
    if (value == nullptr || *value == 0) return 0;
    return ParseInteger(value);
}

int StartFailed(std::string_view reason)
{
    fmt::print(stderr, "kesta: {}\n", reason);
    return 1;
}

/// Runs the mode that the model names until the user quits; the exit status.
int ModeLoop(Session& session)
{
    platform::ColorScheme scheme = platform::InstalledColorScheme();
    ProgramState& state = session.Model.State;
    while (state.ModeName != Mode::Quit) {
        const ModeEntry* mode = FindMode(state.ModeName);
        if (mode == nullptr || mode->Window == nullptr) {
            return StartFailed(fmt::format("the {} mode is not available", mode ? mode->Title : "unknown"));
        }
        scheme.ActiveCaption = mode->Caption;
        platform::InstallColorScheme(scheme);
        std::unique_ptr<platform::Window> window = mode->Window(session, mode->Title);
        window->SetMenuColor(scheme.ActiveCaption, scheme.CaptionText);
        if (!platform::RunModeWindow(std::move(window))) break;
    }
    return 0;
}

}  // namespace

int RunProgram(int argc, char** argv)
{
    std::string problem;
    if (!platform::Application::CanStart(problem)) return StartFailed(problem);
    platform::Application application(argc, argv);

    // Every temporary file of the run lives in a folder of its own, which goes with it. Only a writable place for it
    // is looked for here: the folder itself is made when a file is first put there.
    std::optional<platform::TemporaryFolder> temporary = platform::TemporaryFolder::Create(problem);
    if (!temporary) return StartFailed(problem);

    std::error_code ignored;
    ProgramSettings settings;
    settings.FilePaths = FilePaths(std::filesystem::current_path(ignored));
    settings.GridOn = platform::ScreenWidth >= 1000;
    settings.ScattererCode = ScattererAccessCode();
    auto model = std::make_unique<Model>(settings);
    model->State.DisplayKind = DisplayKind::WelcomePage;

    Session session{.Model = *model, .Arguments = application.Arguments(), .TemporaryFiles = &*temporary};
    return ModeLoop(session);
}

}  // namespace kesta::ui
