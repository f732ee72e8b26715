// What the optics calculations leave behind. x is the horizontal plane and z the vertical one.
#pragma once

#include <array>
#include <complex>

#include "base/matrix.h"
#include "core/model/lattice.h"

namespace kesta {

enum class Plane { Horizontal, Vertical };

inline constexpr Plane BothPlanes[] = {Plane::Horizontal, Plane::Vertical};

/// Of two things, the one that belongs to `plane`: `InPlane(plane, twiss.BetaX, twiss.BetaZ)[k]`.
template <class T>
constexpr T& InPlane(Plane plane, T& horizontal, T& vertical)
{
    return plane == Plane::Horizontal ? horizontal : vertical;
}

/// How a calculation ended.
enum class [[nodiscard]] Status{
    Ok = 1,
    Incomplete = 2,  ///< no closure, or data are missing
    Unstable = 3,    ///< also stopped or failed
    Approximate = 4,
};

/// A position [m] with its angle [rad].
struct Coordinate {
    double Position = 0;
    double Angle = 0;

    bool operator==(const Coordinate&) const = default;
};

/// The lattice functions at one place.
struct TwissPoint {
    double BetaX = 20;
    double AlphaX = 0;
    double BetaZ = 20;
    double AlphaZ = 0;
    double Dx = 0;
    double DDx = 0;
    double Dz = 0;
    double DDz = 0;

    bool operator==(const TwissPoint&) const = default;
};

/// Element k holds the value at the entry of unit k, element N+1 that at the end. With coupled optics in force these
/// are the normal-mode functions.
struct Twiss {
    UnitArray<double> BetaX, AlphaX, BetaZ, AlphaZ;  ///< [m], [1]
    UnitArray<double> Dx, DDx, Dz, DDz;              ///< dispersion [m] and its slope
    UnitArray<double> MuX, MuZ;                      ///< phase advance from the start [rad]

    /// Tunes of a closed ring; otherwise the total phase advances [rad].
    double TuneX = 0, TuneZ = 0;
    /// dQ/(dp/p) of a closed ring; otherwise dμ/(dp/p) [rad].
    double ChromaticityX = 0, ChromaticityZ = 0;
    double TransitionGamma = 0;
    double NormalModeTune1 = 0, NormalModeTune2 = 0;

    bool operator==(const Twiss&) const = default;
};

/// Transfer matrices in x, x', z, z', l, dp/p. Slot k is unit k, slot N+1 the uncoupled product over the lattice and
/// slot N+2 the full product.
using UnitMatrices = UnitArray<Matrix6>;

/// The beam's second moments in x, x', z, z' at the entry of each unit.
using SigmaMatrices = UnitArray<Matrix4>;

/// The beam along a line with scatterers; element 1 holds the start values.
struct BeamAlongLine {
    UnitArray<double> ScatteredEmittanceX, ScatteredEmittanceZ;
    UnitArray<double> Transmission;
    UnitArray<double> UnitKineticEnergy, UnitMomentum;  ///< per nucleon
    UnitArray<double> AverageDpp, DppSpread;
};

/// The coefficients of the linear coupling resonances at the entry of one unit, and the dispersion that the coupling
/// sources carry from one plane into the other.
struct CouplingPoint {
    std::complex<double> C;         ///< of Qx − Qz = p; 0 unless the difference part was asked for
    std::complex<double> K;         ///< of Qx + Qz = p; 0 unless the sum part was asked for
    double DeltaDx = 0, NewDx = 0;  ///< [m]: the dispersion that coupling adds, and the uncoupled one plus it
    double DeltaDz = 0, NewDz = 0;
    double BetaTilt = 0;        ///< [rad], from Re C and the distance from the difference resonance
    double DispersionTilt = 0;  ///< [rad], atan(new Dz / new Dx)

    bool operator==(const CouplingPoint&) const = default;
};

/// What the coupling commands, the coupling fits and the coupling graph hand on to one another: the observer, the
/// coefficients there and, after a fit, its correctors and what each of them contributes.
struct CouplingFitSettings {
    static constexpr int MaxCorrectors = 6;

    int ObserverUnit = 1;    ///< at whose entry C and K are taken
    std::complex<double> C;  ///< at the observer
    std::complex<double> K;  ///< at the observer
    double TuneTargetX = 0;  ///< of a fit with tunes; the ring window starts with the tunes of its optics
    double TuneTargetZ = 0;
    std::array<int, MaxCorrectors> CorrectorUnit{};
    std::array<double, MaxCorrectors> CorrectorStrengthChange{};
    std::array<std::complex<double>, MaxCorrectors> CorrectorContributionC{}, CorrectorContributionK{};
    bool TagsShown = false;  ///< the coupling graph numbers the contributions

    bool operator==(const CouplingFitSettings&) const = default;
};

/// Linear coupling: the Teng-Edwards parameters at the entry of each unit, and the coupling coefficients and the
/// driving terms that the last coupling commands left, with the resonances that they were computed for.
struct Coupling {
    UnitArray<double> CouplingAngle;
    UnitArray<Matrix2> CouplingMatrix;

    /// The harmonics p of the resonances Qx − Qz = p and Qx + Qz = p, and whether their coefficients are summed.
    int DifferenceHarmonic = 0, SumHarmonic = 0;
    bool SummedCoupling = false, SummedSumCoupling = false;
    /// At the entry of each unit and, in slot N+1, at the end of the ring.
    UnitArray<CouplingPoint> Coefficients;

    /// The resonance nx·Qx + nz·Qz = p of the driving terms, whose harmonic is 0 when they are summed.
    int DrivingTermNx = 0, DrivingTermNz = 0, DrivingTermHarmonic = 0;
    bool DrivingTermSummed = false;
    /// Dimensionless, at the entry of each unit and at the end.
    UnitArray<std::complex<double>> DrivingTerms;

    CouplingFitSettings FitSettings;
    /// Which corrector chains the coupling graph draws: those of a fit of the difference resonance, of both
    /// resonances, and of the tunes too.
    std::array<bool, 3> CouplingCorrectorShown{};
};

/// A place in the hall: X and Y span the plan view, Z is the height.
struct SurveyPoint {
    Coordinate X;  ///< with the horizontal angle
    Coordinate Y;  ///< with the tilt
    Coordinate Z;  ///< with the elevation angle

    bool operator==(const SurveyPoint&) const = default;
};

/// End minus start of the survey [m, rad].
struct ClosureErrors {
    double X = 0, Y = 0, Z = 0;
    double HorizontalAngle = 0;  ///< brought into [−π, π]
    double Elevation = 0;

    bool operator==(const ClosureErrors&) const = default;
};

/// Element 1 is the start, element k+1 the exit of unit k. The pairs are those of `SurveyPoint`.
struct Survey {
    UnitArray<Coordinate> SurveyX, SurveyY, SurveyZ;
    ClosureErrors SurveyClosure;
    bool IsCircularMachine = false;
    double PeriodsPerRing = 0;  ///< identical periods that close a ring; 0 if no number does

    bool operator==(const Survey&) const = default;
};

/// Where a line and the survey start.
struct StartValues {
    TwissPoint TwissStartValues;
    int TwissStartUnit = 1;
    SurveyPoint SurveyStartValues;
    int SurveyStartUnit = 1;  ///< the unit at whose entry the survey's values hold

    bool operator==(const StartValues&) const = default;
};

/// How the first-order motion of one plane develops inside a unit: a thin lens at the entry face, then uniform
/// focusing with a source of dispersion, as in `FocusingMatrix`.
struct InteriorPlane {
    double EntryKick = 0;  ///< y' += kick·y at the entry face [1/m]
    double Strength = 0;   ///< [1/m²]; positive focuses
    double Source = 0;     ///< [1/m]; the curvature h horizontally, −v vertically
};

/// How a unit couples the planes inside it. The uncoupled optics sees a unit that couples as a drift of its length.
enum class InteriorCoupling { None, SkewQuadrupole, Solenoid };

/// What a graph needs in order to draw its curves inside a unit. A unit of no length, or one whose matrix is not of
/// this form (thin, given by its matrix alone), has `Length` 0, and its curves are drawn straight.
struct UnitInterior {
    double Length = 0;  ///< [m]
    /// Each plane's focusing; for a skew quadrupole, that of the upright quadrupole that it is turned from.
    InteriorPlane X, Z;
    double ExitKickX = 0, ExitKickZ = 0;  ///< the exit face's lenses [1/m], as `EntryKick`
    InteriorCoupling Coupling = InteriorCoupling::None;
    double SolenoidStrength = 0;                    ///< Bs/Bρ [1/m]
    int SolenoidEntryEnd = 0, SolenoidExitEnd = 0;  ///< the ends' fields, as the unit gives them
    /// [rad] the rotation planes at the entry, which turn the coordinates before the unit; the values at the entry
    /// are those before the turn, but for the dispersion, which is kept turned.
    double EntryRotation = 0;
};

/// The normal-mode coupling at a point of a Teng-Edwards graph.
struct ModeCoupling {
    double Angle = 0;  ///< φ [rad]
    Matrix2 K;         ///< zero where φ is
};

enum class ChromaticityFormula { ThinLens = 1, Kpw = 2 };

enum class FringeFieldModel { None = 0, Dipole = 1, Quadrupole = 2, Both = 3 };

constexpr bool Includes(FringeFieldModel model, FringeFieldModel magnets)
{
    return (static_cast<int>(model) & static_cast<int>(magnets)) != 0;
}

/// The models and variants of the optics that are in force.
struct OpticsOptions {
    kesta::ChromaticityFormula ChromaticityFormula = kesta::ChromaticityFormula::Kpw;
    kesta::FringeFieldModel FringeFieldModel = kesta::FringeFieldModel::None;
    double FringeFieldIntegral = 0.15;  ///< FINT, 0 to 1
    bool CoupledOpticsOn = false;
    bool RotationPlanesOn = false;
    bool ScatterersInBeam = false;
    bool GeometryOverrideMode = false;
    bool OffAxisOpticsOn = false;
    bool DistortedOrbitOn = false;
    bool EddyCurrentsOn = false;
    /// The longest slices [m] that the sub-division before a calculation suggests; the ring window sets its own.
    double SliceLimitIncoherent = 0.15, SliceLimitCoherent = 0.05, SliceLimitCoupling = 0.1;
};

struct SpaceCharge {
    bool IncoherentSpaceChargeOn = false;
    bool CoherentSpaceChargeOn = false;
    bool SpaceChargeImageForces = false;
    bool SpaceChargeRFCage = false;
    bool RFCageClearanceScaled = false;
    double RFCageClearance = 0.02;   ///< from the beam to the RF cage [m]
    int UnitCountAtSpaceCharge = 0;  ///< the units before the lattice was sliced for space charge
    /// The space-charge optics in force were accepted with a convergence factor far from small.
    bool Unconverged = false;
};

}  // namespace kesta
