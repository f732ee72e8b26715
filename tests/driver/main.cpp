// kesta-drive [--times] [--screen WIDTHxHEIGHT] SCRIPT: runs the real program on Qt's offscreen platform and acts
// on it as the script says. Status 0 when every step was done, 1 when one could not be, 2 for a bad command line.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/detail/native.h"
#include "runner.h"
#include "script.h"
#include "ui/shell/run_program.h"

namespace {

/// Qt's own notes about what the offscreen platform cannot do say nothing about the program.
void Message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")) ||
        text.contains(QLatin1String("XDG_RUNTIME_DIR"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

int Usage()
{
    std::fputs("usage: kesta-drive [--times] [--screen WIDTHxHEIGHT] SCRIPT\n", stderr);
    return 2;
}

/// The offscreen platform's screen, which is 800 × 600 unless a configuration names another.
std::string ScreenConfiguration(const std::string& size, const std::string& folder)
{
    const auto x = size.find('x');
    if (x == std::string::npos) return {};
    const std::string path = folder + "/screen.json";
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return {};
    std::fprintf(file,
                 R"({"screens": [{"name": "driven", "x": 0, "y": 0, "width": %s, "height": %s, "logicalDpi": 96}]})",
                 size.substr(0, x).c_str(), size.substr(x + 1).c_str());
    std::fclose(file);
    return path;
}

/// The files of a few folders, each taken alone without those below it, as they were at one moment. A block of
/// monkey steps gets them back as they were before it began, so that what it saved, over the lattice that it started
/// with or under the names that it writes, never reaches the next block, and a seed always repeats its run.
class FolderState {
public:
    explicit FolderState(std::vector<std::filesystem::path> folders) : folders_(std::move(folders))
    {
        for (const std::filesystem::path& folder : folders_) {
            for (const std::filesystem::path& file : FilesIn(folder)) {
                std::ifstream in{file, std::ios::binary};
                files_[file] = std::string{std::istreambuf_iterator<char>{in}, {}};
            }
        }
    }

    /// Removes what was made since, and writes back what was changed.
    void Restore() const
    {
        for (const std::filesystem::path& folder : folders_) {
            for (const std::filesystem::path& file : FilesIn(folder)) {
                std::error_code ignored;
                if (!files_.contains(file)) std::filesystem::remove(file, ignored);
            }
        }
        for (const auto& [file, bytes] : files_) {
            std::ifstream in{file, std::ios::binary};
            if (std::string{std::istreambuf_iterator<char>{in}, {}} == bytes) continue;
            in.close();
            std::ofstream{file, std::ios::binary | std::ios::trunc} << bytes;
        }
    }

private:
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator{folder, error}) {
            if (entry.is_regular_file(error) && !entry.is_symlink(error)) files.push_back(entry.path());
        }
        return files;
    }

    std::vector<std::filesystem::path> folders_;
    std::map<std::filesystem::path, std::string> files_;
};

/// The folders whose files a block may change: the working folder, where the monkey writes, and that of the
/// lattice that the block starts with, which its File > Save writes over. None for a block without monkey steps.
std::vector<std::filesystem::path> FoldersOfMonkeyBlock(const std::vector<kesta::drive::Step>& steps, std::size_t start)
{
    bool monkey = false;
    for (std::size_t i = start + 1; i < steps.size() && steps[i].Verb != QLatin1String("start"); ++i) {
        monkey = monkey || steps[i].Verb == QLatin1String("monkey");
    }
    if (!monkey) return {};
    std::vector<std::filesystem::path> folders{std::filesystem::current_path()};
    const QString file = steps[start].Rest.section(' ', 0, 0, QString::SectionSkipEmpty);
    if (!file.isEmpty()) {
        const std::filesystem::path parent =
            std::filesystem::absolute(std::filesystem::path{file.toStdString()}).parent_path();
        if (parent != folders.front()) folders.push_back(parent);
    }
    return folders;
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(Message);
    bool times = false;
    std::string screen = "1366x768", script;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--times") {
            times = true;
        } else if (argument == "--screen" && i + 1 < argc) {
            screen = argv[++i];
        } else if (!argument.starts_with("--") && script.empty()) {
            script = argument;
        } else {
            return Usage();
        }
    }
    if (script.empty()) return Usage();

    std::string error;
    const auto steps = kesta::drive::ReadScript(script, error);
    if (!steps) {
        std::fprintf(stderr, "kesta-drive: %s\n", error.c_str());
        return 2;
    }
    if (steps->empty() || steps->front().Verb != QLatin1String("start")) {
        std::fprintf(stderr, "kesta-drive: %s: a script begins with start\n", script.c_str());
        return 2;
    }

    // The screen's description lives in a folder of its own under the temporary directory (TMPDIR), which goes
    // whichever way the driver ends.
    std::string pattern = QDir::tempPath().toStdString() + "/kesta-drive-XXXXXX";
    const char* folder = mkdtemp(pattern.data());
    const std::string configuration = folder ? ScreenConfiguration(screen, folder) : std::string();
    const auto removeFolder = [configuration, made = std::string(folder ? folder : "")] {
        if (!configuration.empty()) std::remove(configuration.c_str());
        if (!made.empty()) std::remove(made.c_str());
    };
    if (configuration.empty()) {
        removeFolder();
        std::fprintf(stderr, "kesta-drive: bad screen size %s\n", screen.c_str());
        return 2;
    }
    kesta::drive::SetEndCleanUp(removeFolder);
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + configuration).c_str(), 1);

    std::size_t next = 0;
    bool succeeded = true;
    while (next < steps->size() && succeeded) {
        // Each start runs the program anew with its command line, until its steps have been done.
        const std::vector<std::filesystem::path> folders = FoldersOfMonkeyBlock(*steps, next);
        const std::unique_ptr<const FolderState> before =
            folders.empty() ? nullptr : std::make_unique<const FolderState>(folders);
        const kesta::drive::Step& start = (*steps)[next++];
        std::vector<std::string> arguments{"kesta"};
        for (const QString& word : start.Rest.split(' ', Qt::SkipEmptyParts)) arguments.push_back(word.toStdString());
        std::vector<char*> pointers;
        for (std::string& argument : arguments) pointers.push_back(argument.data());
        pointers.push_back(nullptr);

        std::unique_ptr<kesta::drive::Runner> runner;
        kesta::platform::detail::SetStartHook(
            [&] { runner = std::make_unique<kesta::drive::Runner>(*steps, next, times); });
        const int status = kesta::ui::RunProgram(static_cast<int>(arguments.size()), pointers.data());
        kesta::drive::DisarmEndDeadline();
        kesta::platform::detail::SetStartHook({});
        kesta::platform::detail::SetLookHook({});
        if (runner == nullptr) {
            std::fprintf(stderr, "line %d: %s\n  cannot be done: the program did not start (status %d)\n", start.Line,
                         qPrintable(start.Text), status);
            succeeded = false;
        } else {
            succeeded = runner->Succeeded();
        }
        runner.reset();
        if (before != nullptr && next < steps->size()) before->Restore();
        if (succeeded && next < steps->size() && (*steps)[next].Verb != QLatin1String("start")) {
            const kesta::drive::Step& step = (*steps)[next];
            std::fprintf(stderr, "line %d: %s\n  cannot be done: the program has ended\n", step.Line,
                         qPrintable(step.Text));
            succeeded = false;
        }
    }
    removeFolder();
    return succeeded ? 0 : 1;
}
