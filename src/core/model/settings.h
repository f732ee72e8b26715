#pragma once

#include <array>
#include <filesystem>

#include "core/model/beam.h"
#include "core/model/orbit_data.h"

namespace kesta {

enum class FileKind { Lattice, Kicks, Export, Eps, Particles, Map, Peltra, Mad, ScattererDesign, MeasuredOrbit };

/// For each kind of file the path last chosen or, until there is one, a mask such as "/home/ada/*.lat".
class FilePaths {
public:
    /// Every kind gets its mask in `directory`.
    explicit FilePaths(const std::filesystem::path& directory);
    FilePaths() : FilePaths{std::filesystem::path{}} {}

    std::filesystem::path& operator[](FileKind kind) { return paths_[static_cast<int>(kind)]; }
    const std::filesystem::path& operator[](FileKind kind) const { return paths_[static_cast<int>(kind)]; }

private:
    std::array<std::filesystem::path, 10> paths_;
};

/// The usual extension, with its dot.
std::string_view Extension(FileKind kind);

/// [mm]
struct PageMargins {
    int Left = 20, Right = 20, Top = 20, Bottom = 20;
};

/// Defaults and preferences. They outlive a reset of the memory, but not the run.
struct ProgramSettings {
    kesta::FilePaths FilePaths;
    TwissPoint DefaultTwissStart;
    TrackStart DefaultTrackStart;
    Beam DefaultBeam;
    Walls DefaultChamberWallsH, DefaultChamberWallsV;
    double DefaultMagnetGap = 0;
    char DefaultApertureShape = 'R';

    bool GridOn = true;
    bool GraphMonochrome = true;  ///< printed graphs and EPS files are black and white
    kesta::PageMargins PageMargins;
    int AccessCode = 0;  ///< as last typed by the user
};

/// An empty line of the lattice, with the default chamber and gap.
Unit BlankUnit(const ProgramSettings& settings);

}  // namespace kesta
