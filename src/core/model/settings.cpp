/*
 * Builds the file masks of a folder and the blank lattice line from the default settings.
 */
#include "core/model/settings.h"

namespace kesta {
namespace {

// The order must match FileKind, whose values index the paths: Kicks is 1 and gets ".kck".
constexpr std::array<std::string_view, 10> Extensions = {".lat", ".kck", ".dat", ".eps", ".pnt",
                                                         ".map", ".sed", ".mad", ".uss", ".mco"};

}  // namespace

FilePaths::FilePaths(const std::filesystem::path& directory)
{
    for (std::size_t kind = 0; kind < paths_.size(); ++kind) paths_[kind] = (directory / "*").concat(Extensions[kind]);
}

Unit BlankUnit(const ProgramSettings& settings)
{
    return {.MagnetGap = settings.DefaultMagnetGap,
            .ChamberWallsH = settings.DefaultChamberWallsH,
            .ChamberWallsV = settings.DefaultChamberWallsV,
            .ApertureShape = settings.DefaultApertureShape};
}

}  // namespace kesta
