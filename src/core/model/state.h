// What the program is doing, and which results exist.
#pragma once

#include <array>
#include <ctime>

#include "base/bounded_text.h"
#include "core/model/study.h"

namespace kesta {

enum class Mode { Main, Edit, Ring, Line, Kick, NumericalMatching, AnalyticMatching, ScattererDesign, Quit };

/// What the calculations of a mode's window study: the ring window a ring, every other window a line.
constexpr Study StudyOf(Mode mode)
{
    return mode == Mode::Ring ? Study::Ring : Study::Line;
}

/// What the program computes, by number. A result's flag in `ResultFlags` says whether its arrays are current, and the
/// table that shows it bears its number.
enum class Result {
    Lattice = 1,
    Matrices = 2,
    Twiss = 3,
    Geometry = 4,
    Trajectory = 5,
    DipoleKicks = 6,
    ClosedOrbit = 7,
    BetatronModulation = 8,
    QuadrupoleKicks = 9,
    Envelopes = 10,
    CondensedMatrices = 11,
    CondensedTwiss = 12,
    OffAxisOrbit = 13,
    LineTwissInput = 14,
    MatchTargets = 15,
    TwissInputChanged = 16,
    DistributionTracking = 17,
    WVectors = 18,
    DifferenceCoupling = 19,
    Maps = 20,
    SkewKicks = 21,
    DistortedOrbit = 22,
    MagnetDesign = 23,
    SumCoupling = 24,
    DrivingTerms = 25,
    EddyCurrents = 26,
    MeasuredOrbit = 33,
    TengEdwards = 34,
};

/// What the panes of a mode window show: the table of a result or one of the tables below if positive, otherwise a
/// page. The table of a result bears the result's number (`TableOf`); the other tables' numbers are none of them.
enum class DisplayKind {
    SigmaMatrices = 27,
    ScattererLayout = 29,
    FieldDistribution = 30,
    ScattererShape = 31,
    FlatApproximation = 32,

    Nothing = 0,
    Cleared = -1,
    WelcomePage = -2,
    RingPage = -12,
    LinePage = -13,
    EditPage = -14,
    MatchingPage = -16,
    Calculating = -19,
    MagnetCostPage = -23,
    EddyCurrentPage = -26,
    AnalyticInputPage = -30,
    DoubletSolutions = -31,
    TripletASolutions = -32,
    TripletBSolutions = -33,
    TripletCSolutions = -34,
    QuadrupletASolutions = -35,
    QuadrupletBSolutions = -36,
};

/// The table that shows a result: the lattice's elements, the Twiss functions, the variables of a match (the line's
/// Twiss input), its boundary conditions (the targets), the losses of a distribution's tracking, the separatrices of
/// the maps ...
constexpr DisplayKind TableOf(Result result)
{
    return static_cast<DisplayKind>(static_cast<int>(result));
}

/// The result whose table is on show; for the other tables and the pages a number that names no result, which a
/// switch over the results takes to its default.
constexpr Result ShownResult(DisplayKind kind)
{
    return static_cast<Result>(static_cast<int>(kind));
}

constexpr bool IsTable(DisplayKind kind)
{
    return static_cast<int>(kind) > 0;
}

/// A result array means something only while its flag is set. Change flags through `SetResultValid`.
class ResultFlags {
public:
    static constexpr int Count = 40;

    bool operator[](Result result) const { return flags_[static_cast<int>(result) - 1]; }
    bool& operator[](Result result) { return flags_[static_cast<int>(result) - 1]; }
    bool operator==(const ResultFlags&) const = default;

private:
    std::array<bool, Count> flags_{};
};

/// One or two letters that name a command, such as "O" (opened) or "GT" (Twiss graph).
using ActionText = BoundedText<2>;

/// How often the results have changed in ways that leave earlier ones meaningless beside them, since the start or the
/// last clearing of the memory. What keeps copies of earlier results, as the graphs that the windows keep, compares
/// these counts with those it last saw.
struct ResultBreaks {
    int ClosedOrbitSourceChanges = 0;  ///< a computed closed orbit took the place of a measured one, or the reverse
    int CentralOrbitReturns = 0;       ///< a study went back to the optics of its central orbit
    int StudyExits = 0;                ///< a ring or line study was left for the main window
};

struct ProgramState {
    Mode ModeName = Mode::Main;
    Mode PreviousModeName = Mode::Main;
    ActionText ActionCode = "X";  ///< the last command; it also carries one across a detour through kick editing
    ActionText PreviousActionCode = "X";
    kesta::DisplayKind DisplayKind = kesta::DisplayKind::WelcomePage;
    ResultFlags ResultValid;
    bool LatticeCheckedOk = false;
    bool LatticeCompressed = false;  ///< checked with its brackets still in place
    bool TwissSolutionValid = false;
    ResultBreaks Breaks;
};

struct LatticeHeader {
    BoundedText<10> LatticeDate = "00/00/0000";
    BoundedText<10> LatticeTime = "  00h00m  ";
    BoundedText<8> LatticeName = "unnamed";
    BoundedText<18> MachineKind;  ///< "transfer line", "circular machine", "matched section" or empty
    BoundedText<69> LatticeTitle;
    double LoadedFileVersion = 0;

    bool operator==(const LatticeHeader&) const = default;
};

/// Names the mode that follows once the caller has closed its window.
void SetMode(ProgramState& state, Mode mode);

void SetActionCode(ProgramState& state, ActionText code);

/// Whether the lattice may be discarded unasked: it was just saved, or there is none.
bool IsLatticeSaved(const ProgramState& state);

struct Model;

/// Stores a flag and clears those of the results that depend on it or that it displaces.
void SetResultValid(Model& model, Result result, bool valid = true);

std::tm LocalTimeNow();
void SetLatticeTime(LatticeHeader& header, const std::tm& now = LocalTimeNow());
void SetLatticeDate(LatticeHeader& header, const std::tm& now = LocalTimeNow());

}  // namespace kesta
