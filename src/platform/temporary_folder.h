// The run's own folder for temporary files, under the system's temporary directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kesta::platform {

/// Only this user may enter it, and no other run shares it; it goes, with all it holds, when the object does. It is
/// made when it is first needed, so a run that needs none leaves nothing behind, even when it is killed.
class TemporaryFolder {
public:
    /// None when the system's temporary directory (TMPDIR, else /tmp) is no folder that this user may write in;
    /// `error` then says why.
    static std::optional<TemporaryFolder> Create(std::string& error);

    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    /// The folder, made by the first call; empty if it cannot be made.
    const std::filesystem::path& Path();
    /// The numbered temporary file of the run: "KS191.tmp" for file 191.
    std::filesystem::path FilePath(int number);

private:
    explicit TemporaryFolder(std::filesystem::path base) : base_(std::move(base)) {}
    void Remove();

    std::filesystem::path base_;  ///< the system's temporary directory
    std::filesystem::path path_;  ///< empty until the folder is made
};

}  // namespace kesta::platform
