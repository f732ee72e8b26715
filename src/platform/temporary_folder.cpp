/*
 * Makes a private folder on demand and deletes it with its owner. An empty `path_` means that
 * there is no folder to delete, and both moves and Remove keep to that. Create checks the base
 * without making anything; FilePath goes through Path, which does.
 */
#include "platform/temporary_folder.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>
#include <stdlib.h>  // mkdtemp
#include <unistd.h>

namespace kesta::platform {

std::optional<TemporaryFolder> TemporaryFolder::Create(std::string& error)
{
    std::error_code failure;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failure);
    if (failure) {
        error = "no temporary directory: " + failure.message();
        return std::nullopt;
    }
    if (access(base.c_str(), W_OK | X_OK) != 0) {
        error = fmt::format("cannot make a folder in {}: {}", base.string(), std::strerror(errno));
        return std::nullopt;
    }
    return TemporaryFolder(base);
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : base_(std::move(other.base_)), path_(std::move(other.path_))
{
    // A moved-from path has no promised value; a leftover one would let `other` delete the folder
    // that now belongs here.
    other.path_.clear();
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
    if (this != &other) {
        Remove();
        base_ = std::move(other.base_);
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

TemporaryFolder::~TemporaryFolder()
{
    Remove();
}

void TemporaryFolder::Remove()
{
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

const std::filesystem::path& TemporaryFolder::Path()
{
    if (path_.empty()) {
        // mkdtemp picks a name that no one can guess and makes the folder for this user alone.
        std::string pattern = (base_ / "kesta-XXXXXX").string();
        // mkdtemp writes the chosen name into `pattern`. On failure `path_` stays empty, so the
        // next call tries again.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    return path_;
}

// Makes the folder if needed, but not the file: 7 gives "KS007.tmp", 1234 gives "KS1234.tmp".
std::filesystem::path TemporaryFolder::FilePath(int number)
{
    const std::filesystem::path& folder = Path();
    return folder.empty() ? folder : folder / fmt::format("KS{:03d}.tmp", number);
}

}  // namespace kesta::platform
