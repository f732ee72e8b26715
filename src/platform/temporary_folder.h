// The run's own folder for temporary files, under the system's temporary directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kesta::platform {

/// Only this user may enter it, and no other run shares it; it goes, with all it holds, when the object does.
class TemporaryFolder {
public:
    /// None when no folder can be made; `error` then says why.
    static std::optional<TemporaryFolder> Create(std::string& error);

    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& Path() const { return path_; }
    /// The numbered temporary file of the run: "KS191.tmp" for file 191.
    std::filesystem::path FilePath(int number) const;

private:
    explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::filesystem::path path_;
};

}  // namespace kesta::platform
