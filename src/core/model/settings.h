#pragma once

#include <array>
#include <filesystem>
#include <optional>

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

/// [mm]
struct PageMargins {
    int Left = 20, Right = 20, Top = 20, Bottom = 20;
};

// The parameters of the error generators, as last accepted. Random sigmas are magnitudes; systematic values keep
// their sign. Kicks and shifts are in rad and m, integrated normalised gradients in 1/m.
struct RandomDipoleErrors {
    double SigmaCount = 2;  ///< the distributions are cut at ± this many sigma
    double KickSigmaH = 0, KickSigmaV = 0;
    double AxialShiftSigma = 0;
    double TiltSigma = 0;
    double QuadShiftSigmaH = 0, QuadShiftSigmaV = 0;
    NameText SeriesName = BlankUnitName;
    double SeriesKickSigmaH = 0, SeriesKickSigmaV = 0;

    bool operator==(const RandomDipoleErrors&) const = default;
};

struct SystematicDipoleErrors {
    double KickH = 0, KickV = 0;
    double AxialShift = 0;
    double Tilt = 0;
    double QuadShiftH = 0, QuadShiftV = 0;
    NameText SeriesName = BlankUnitName;
    double SeriesKickH = 0, SeriesKickV = 0;

    bool operator==(const SystematicDipoleErrors&) const = default;
};

struct RandomQuadrupoleErrors {
    double SigmaCount = 2;
    double DipoleSigma = 0, QuadrupoleSigma = 0;
    NameText SeriesName = BlankUnitName;
    double SeriesSigma = 0;

    bool operator==(const RandomQuadrupoleErrors&) const = default;
};

struct SystematicQuadrupoleErrors {
    double InDipoles = 0, InQuadrupoles = 0;
    NameText SeriesName = BlankUnitName;
    double InSeries = 0;

    bool operator==(const SystematicQuadrupoleErrors&) const = default;
};

struct RandomSkewErrors {
    double SigmaCount = 2;
    double QuadTiltSigma = 0;        ///< of every unit with a quadrupole gradient [rad]
    double SextupoleShiftSigma = 0;  ///< vertical, of every unit with a sextupole strength [m]
    double DipoleSigma = 0, QuadrupoleSigma = 0;
    NameText SeriesName = BlankUnitName;
    double SeriesSigma = 0;

    bool operator==(const RandomSkewErrors&) const = default;
};

struct SystematicSkewErrors {
    double QuadTilt = 0;
    double SextupoleShift = 0;
    double InDipoles = 0, InQuadrupoles = 0;
    NameText SeriesName = BlankUnitName;
    double InSeries = 0;

    bool operator==(const SystematicSkewErrors&) const = default;
};

struct KickErrorSettings {
    RandomDipoleErrors RandomDipole;
    SystematicDipoleErrors SystematicDipole;
    RandomQuadrupoleErrors RandomQuadrupole;
    SystematicQuadrupoleErrors SystematicQuadrupole;
    RandomSkewErrors RandomSkew;
    SystematicSkewErrors SystematicSkew;

    bool operator==(const KickErrorSettings&) const = default;
};

/// Defaults and preferences. They outlive a reset of the memory, but not the run.
struct ProgramSettings {
    kesta::FilePaths FilePaths;
    TwissPoint DefaultTwissStart;
    TrackStart DefaultTrackStart;
    Beam DefaultBeam;
    Walls DefaultChamberWallsH, DefaultChamberWallsV;
    kesta::KickErrorSettings KickErrorSettings;
    double DefaultMagnetGap = 0;
    char DefaultApertureShape = 'R';

    bool GridOn = true;
    bool GraphMonochrome = true;  ///< printed graphs and EPS files are black and white
    kesta::PageMargins PageMargins;
    int AccessCode = 0;  ///< as last typed by the user
    /// The access code that opens the scatterer design; none opens it. It comes from the environment and is never
    /// shown, written or kept.
    std::optional<int> ScattererCode = 0;
};

/// An empty line of the lattice, with the default chamber and gap.
Unit BlankUnit(const ProgramSettings& settings);

}  // namespace kesta
