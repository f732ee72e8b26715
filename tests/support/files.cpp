/*
 * Resolves test paths against the compiled-in source folder and ties a temporary folder's life to
 * an object.
 */
#include "support/files.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kesta::test {

std::filesystem::path SourcePath(std::string_view relative)
{
    return std::filesystem::path{KESTA_SOURCE_DIR} / relative;
}

std::filesystem::path ExamplePath(std::string_view name)
{
    return SourcePath("examples") / (std::string{name} + ".lat");
}

ScratchFolder::ScratchFolder()
{
    // mkdtemp overwrites the six X's in place, so name then holds the real path.
    std::string name = std::filesystem::temp_directory_path() / "kesta-test-XXXXXX";
    if (!mkdtemp(name.data())) throw std::runtime_error{"cannot create " + name};
    path_ = name;
}

ScratchFolder::~ScratchFolder()
{
    // With an error code passed in, a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kesta::test
