// What the commands of the ring and line studies ask of the user and tell him. The sequences in this folder decide
// when to ask and what follows from each answer; a window answers with its dialogs and message boxes, and a test
// from a script. Nothing here knows a text: each message is shown where it is answered.
#pragma once

#include <optional>
#include <string_view>

#include "core/model/model.h"
#include "core/optics/twiss.h"

namespace kesta {

/// A notice that needs no answer.
enum class StudyMessage {
    LatticeMayHaveErrors,          ///< neither checked nor compressed
    LatticeIsCompressed,           ///< it must be decompressed in the editor first
    SigmaMatrixDiverging,          ///< the coupled ring is unstable
    SigmaMatrixNotClosed,          ///< no sigma matrix repeats after one turn
    TengEdwardsUnstable,           ///< no normal-mode decomposition at some unit
    StableOnlyThroughCoupling,     ///< the uncoupled ring is unstable; the exact coupled optics follow
    ScatterersNeedHeavyParticles,  ///< electrons, H minus and H2 plus cannot be scattered
    CoupledLine,                   ///< the line will be analysed with the sigma matrix
    BeamStoppedInScatterer,
    ElectronSpaceCharge,      ///< synchrotron radiation will spoil the incoherent space charge
    ImagesNeedApertures,      ///< a chamber aperture or a dipole gap is zero
    UnstableHorizontally,     ///< with space charge; try less current
    UnstableVertically,       ///< the same
    UnstableInBothPlanes,     ///< the same
    SubdivisionNotUndone,     ///< the lattice of before the sub-division cannot be read back
    UnstableReturningToMain,  ///< the ring lost its periodic solution; the window goes back to the main window
    IncoherentOffCheckInput,  ///< a line's start values were entered with space charge
    CoherentOffCheckInput,    ///< the same
    NoRotationPlanes,         ///< the rotation-plane table is empty
    RotationPlanesCouple,     ///< the line will be analysed with the sigma matrix
    CentralOrbitAlreadySet,   ///< there is no off-axis lattice to leave
    StudyLatticeUnreadable,   ///< the lattice of the main window cannot be read back
};

/// A question with two answers; true is the first, such as Yes or UNDO.
enum class StudyQuestion {
    ContinueWithPoorSigmaClosure,
    UndoSubdivision,     ///< UNDO, or LEAVE the sliced lattice
    AddEnvelopeToTrack,  ///< draw the envelope round the track or closed orbit in memory
};

/// How a ring with powered coupling units is studied.
enum class CouplingTreatment {
    Perturbation = 1,  ///< the uncoupled optics, with coupling as a perturbation
    Exact = 2,         ///< the sigma matrix and the Teng-Edwards normal modes
    Neither,           ///< the dialog ended otherwise
};

/// Which dialogs take a line's start values: the Twiss values alone at any unit, or at unit 1 with the beam.
enum class LineStartKind {
    Uncoupled,
    Coupled,
    Scattering,  ///< first the scattered beam, then the start values
    ScatteringCoupled,
};

enum class SpaceChargeKind { Incoherent, Coherent };

/// The emittances and envelope widths that a coupled ring's sigma matrix is made for.
struct EmittanceInput {
    double EmittanceH = 1, EmittanceV = 1;  ///< [π mm mrad], positive
    double EnvelopeSigmasH = 1, EnvelopeSigmasV = 1;
};

/// The beam of the envelope commands. The mean momentum deviation is absent where a tracked orbit fixes it.
struct EnvelopeBeam {
    EmittanceInput Widths;
    std::optional<double> MomentumDeviation;
    double MomentumSpread = 0;  ///< full; its sign is dropped
};

/// The planes in which a pass of the space-charge optics went unstable.
struct UnstablePlanes {
    bool X = false, Z = false;
};

/// Space-charge optics that agree with the matrices they were computed from: those of one pass, with its factor.
struct SelfConsistentOptics {
    double Factor = 0;
    Twiss Optics;
    UnitMatrices Matrices;
};

/// The convergence of the space-charge optics so far.
struct SpaceChargeConvergence {
    int CycleCount = 0;
    /// The mismatch of the exit values in the last pass (`TwissPointMismatch`); it should be much less than 1.
    double Factor = 0;
    /// Of the last pass, if a ring found no periodic solution or the functions along the lattice did not stay
    /// finite; the optics are then those of the pass before.
    std::optional<UnstablePlanes> Unstable;
    bool ImagesMissing = false;  ///< the images need an aperture or a gap that is zero
    /// The pass of the smallest factor below `SelfConsistentFactorLimit` at this current, if any.
    std::optional<SelfConsistentOptics> Found;
};

enum class [[nodiscard]] ConvergenceAnswer{
    Accept,  ///< "OK. Accept convergence"
    Reset,   ///< "Cancel. RESET zero sp.ch."
};

/// What the window does once a command has left the model as it says.
enum class [[nodiscard]] StudyOutcome{
    Unchanged,          ///< refused or cancelled before anything changed
    Done,               ///< redraw what `DisplayKind` names
    ShowTwissTable,     ///< perform "TWISS parameters"
    ShowSigmaTable,     ///< perform "SIGMA matrices"
    ShowGeometryTable,  ///< perform "Geometry"
    ShowEnvelopes,      ///< perform "Beam envelopes", then record the action "CE"
    Entered,            ///< the mode has changed: the main window closes and the mode loop opens the next
    LeftForMain,        ///< the model is ready for the main window: the study window closes
    Abandoned,          ///< an entry stopped after it had computed; the main window stays
};

/// What becomes of the view of the table, which the windows keep, once a command has returned: first, if it says so,
/// a fresh view (line 1 on top, value column 1 at the left, nothing selected, the cursor on line 1 in the name column
/// or the first value column); then, if it says so, top row 0, which makes the next table shown start with its
/// first line.
struct TableReset {
    enum class Fresh { No, CursorOnName, CursorOnFirstValue };
    Fresh View = Fresh::No;
    bool FromTop = false;

    bool operator==(const TableReset&) const = default;
};

inline constexpr TableReset TableKept{}, TableFromTop{.FromTop = true},
    FreshTable{.View = TableReset::Fresh::CursorOnName},
    FreshTableOnValues{.View = TableReset::Fresh::CursorOnFirstValue};

/// The reset of a command that does `first` and then `later`.
constexpr TableReset Then(const TableReset& first, const TableReset& later)
{
    if (later.View != TableReset::Fresh::No) return later;
    return {.View = first.View, .FromTop = first.FromTop || later.FromTop};
}

/// What the window does once a command has returned, and what becomes of the view of its table.
struct [[nodiscard]] StudyFollowUp {
    StudyOutcome Outcome = StudyOutcome::Unchanged;
    TableReset Table;

    bool operator==(const StudyFollowUp&) const = default;
};

class StudyDialogs {
public:
    virtual ~StudyDialogs() = default;

    virtual void Tell(StudyMessage message) = 0;
    virtual bool Ask(StudyQuestion question) = 0;
    /// Repaints all panes for what `DisplayKind` names, which a sequence changes before it computes.
    virtual void Redraw() = 0;

    /// Whether a lattice last studied as `previousKind` may now be studied in `mode`; the other data go.
    virtual bool ConfirmMachineKindChange(std::string_view previousKind, Mode mode) = 0;
    /// The closure of the survey that was just computed; it never stops the entry.
    virtual void ShowClosureReport(const Survey& survey, bool overrideMode) = 0;
    virtual void ShowUnstableRing(const PeriodicSolution& solution) = 0;
    virtual CouplingTreatment ChooseCouplingTreatment() = 0;
    virtual std::optional<EmittanceInput> EditEmittances(const EmittanceInput& current) = 0;
    /// Runs the dialogs of `kind`, which store the start values at `Orbit.TrajectoryStartUnit` of the Twiss arrays
    /// and, but for `Uncoupled`, the beam. False if any of them was cancelled.
    virtual bool EditLineStart(LineStartKind kind) = 0;

    /// The sub-division dialog before a space-charge calculation; whether or not it slices, OK renews the optics and
    /// makes the lattice the central one. False on Cancel.
    virtual bool Subdivide(SpaceChargeKind kind) = 0;
    /// The space-charge data dialog, which stores the beam and the image options. False on Cancel.
    virtual bool EditSpaceChargeData(SpaceChargeKind kind) = 0;
    /// Shows how far the optics converged; "Make 3 more cycles" and a new current go through
    /// `RunMoreSpaceChargeCycles`, which updates `run`.
    virtual ConvergenceAnswer ReviewConvergence(SpaceChargeConvergence& run) = 0;

    /// The space-charge beam, which the envelopes must use unchanged. False on Cancel.
    virtual bool ConfirmSpaceChargeBeam() = 0;
    virtual std::optional<EnvelopeBeam> EditEnvelopeBeam(const EnvelopeBeam& current) = 0;
};

}  // namespace kesta
