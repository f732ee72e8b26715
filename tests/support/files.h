#pragma once

#include <filesystem>
#include <string_view>

namespace kesta::test {

/// A path inside the source tree, such as "tests/reference".
std::filesystem::path SourcePath(std::string_view relative);

/// The example lattice of that name, such as "fodo".
std::filesystem::path ExamplePath(std::string_view name);

/// An empty private folder that is removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace kesta::test
