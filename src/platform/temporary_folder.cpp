#include "platform/temporary_folder.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>
#include <stdlib.h>  // mkdtemp

namespace kesta::platform {

std::optional<TemporaryFolder> TemporaryFolder::Create(std::string& error)
{
    std::error_code failure;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failure);
    if (failure) {
        error = "no temporary directory: " + failure.message();
        return std::nullopt;
    }
    // mkdtemp picks a name that no one can guess and makes the folder for this user alone.
    std::string pattern = (base / "kesta-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        error = fmt::format("cannot make a folder in {}: {}", base.string(), std::strerror(errno));
        return std::nullopt;
    }
    return TemporaryFolder(std::filesystem::path(pattern));
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : path_(std::move(other.path_))
{
    other.path_.clear();
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
    if (this != &other) {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
        path_ = std::move(other.path_);
        other.path_.clear();
    }
    return *this;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryFolder::FilePath(int number) const
{
    return path_ / fmt::format("KS{:03d}.tmp", number);
}

}  // namespace kesta::platform
