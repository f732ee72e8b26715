// The windows of the ring and line modes, which differ in their menus and in the ids of their commands alone.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/aids/eddy_ring.h"
#include "core/model/optics_data.h"
#include "core/model/statistics_data.h"
#include "ui/common/menu_table.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/study_answers.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {

/// The commands of the ring and line menus beyond the shared ones of `Command`; a command of both menus has one id.
enum class StudyCommand {
    GraphNormalisedDispersion = 166,
    GraphApertures = 169,
    IncoherentOn = 201,
    IncoherentOff = 202,
    BackToMain = 203,
    CoherentOn = 204,
    CoherentOff = 205,
    EddyCurrentsOn = 206,
    EddyCurrentsOff = 207,
    SaveAsKickFile = 217,
    ImportMeasuredOrbit = 218,
    CorrectMeasuredOrbit = 219,
    GeometryRenew = 220,
    Maps = 221,
    Tracking = 222,
    PointToPoint = 223,
    Bump3 = 224,
    Bump4 = 225,
    ClosedOrbit = 226,
    BetatronModulation = 227,
    FitTunes = 228,
    FitChromaticities = 229,
    FitDifferenceCoupling = 230,
    Envelopes = 231,
    CorrectClosedOrbit = 232,
    FitDifferenceSumCoupling = 233,
    FitCouplingWithTunes = 234,
    Bump5 = 235,
    ClosedOrbitStatistics = 236,
    BetatronModulationStatistics = 237,
    CouplingStatistics = 238,
    FitTunesDxSlope = 239,
    CreateOffAxisTwiss = 240,
    ResetCentralOrbit = 241,
    ResetStoredOffAxis = 242,
    FitTunesAndDx = 243,
    CorrectedOrbitStatistics = 244,
    ChromaticTable = 245,
    ChromaticGraph = 246,
    EddyCurrentSummary = 247,
    Decouple = 248,
    DecoupleWithTunes = 249,
    TrackingDistributions = 250,
    CouplingDrivingTerms = 260,
    ResonanceDrivingTerms = 261,
    TrajectoriesPlanView = 270,
    CreateDistortedOrbit = 272,
    ResetUndistortedOrbit = 273,
    WritePeltraFile = 287,
    RotationPlanesOn = 306,
    RotationPlanesOff = 307,
    ChangeTwissInput = 321,
    Steering = 326,
    TrackStatistics = 327,
    Matching = 330,
};

/// The last input of each bump kind in a window, offered again by its dialog; unit indices count from 1.
struct ThreeMagnetBumpInput {
    int FirstKick = 1, SecondKick = 2, ThirdKick = 3, ReferenceUnit = 2;
    double Amplitude = 0.01;  ///< [m]
    kesta::Plane Plane = kesta::Plane::Horizontal;
};
struct FourMagnetBumpInput {
    int FirstKick = 1, SecondKick = 2, ThirdKick = 4, FourthKick = 5, ReferenceUnit = 3;
    double Amplitude = 0.01, Slope = 0;  ///< [m], [rad]
    kesta::Plane Plane = kesta::Plane::Horizontal;
};
struct FiveMagnetBumpInput {
    int FirstKick = 1, SecondKick = 2, ThirdKick = 4, FourthKick = 6, FifthKick = 7, ReferenceUnit = 3,
        SecondReferenceUnit = 5;
    double Amplitude = 0.01, SecondAmplitude = 0.01, Slope = 0;  ///< [m], [m], [rad]
    kesta::Plane Plane = kesta::Plane::Horizontal;
};
struct SteeringInput {
    int FirstKick = 1, SecondKick = 2, TargetUnit = 3;
    double Offset = 0.01, OffsetSlope = 0;  ///< [m], [rad]
    kesta::Plane Plane = kesta::Plane::Horizontal;
};

/// The texts of the driving-term dialog as the user last left them, offered again.
struct DrivingTermEntry {
    std::string Nx = "**", Nz = "**", Harmonic = "**";
    bool Summed = false;
};

/// "RINGS AND MATCHED SECTIONS" or "TRANSFER LINES", by the mode that the model names.
class TStudyWindow : public TModeWindow {
public:
    TStudyWindow(Session& session, std::string_view title);

    void CMBackToMain();
    void CMIncoherentSpaceChargeOn();
    void CMIncoherentSpaceChargeOff();
    void CMCoherentSpaceChargeOn();
    void CMCoherentSpaceChargeOff();
    void CMRotationPlanesOn();
    void CMRotationPlanesOff();
    void CMGeometryRenew();
    void CMChangeTwissInput();
    void CMEnvelopes();
    void CMResetCentralOrbitTwiss();
    void CMEddyCurrentsOn();
    void CMEddyCurrentsOff();
    void CMEddyCurrentSummary();
    void CMTableTwiss();
    void CMTableSigmaMatrices();
    void CMTableTengEdwards();
    void CMTableBeamEnvelopes();
    void CMTableSeparatrices();
    void CMSynchrotronRadiationData();
    void CMPointToPointMatrix();
    void CMSaveAsKickFile();
    void CMClosedOrbit();
    void CMCouplingStatistics();
    void CMBetatronModulation();
    void CMCouplingDrivingTerms();
    void CMResonanceDrivingTerms();
    void CMCorrectClosedOrbit();
    void CMCorrectMeasuredClosedOrbit();
    void CMImportMeasuredOrbit();
    void CMThreeMagnetBump();
    void CMFourMagnetBump();
    void CMFiveMagnetBump();
    void CMTwoMagnetSteering();
    void CMCreateOffAxisTwiss();
    /// "m&Atching...": the line goes to the numerical-matching window.
    void CMMatching();
    void CMResetStoredOffAxisTwiss();
    void CMCreateDistortedOrbitTwiss();
    void CMResetUndistortedOrbit();
    void CMTracking();
    void CMTrackingDistributions();
    void CMMaps();
    void CMTrajectoriesPlanView();
    void CMTrackStatistics();
    void CMClosedOrbitStatistics();
    void CMCorrectedOrbitStatistics();
    void CMBetatronModulationStatistics();
    void CMFitTunes();
    void CMFitChromaticities();
    void CMFitTunesAndDx();
    void CMFitTunesDxSlope();
    void CMFitDifferenceCoupling();
    void CMFitDifferenceSumCoupling();
    void CMFitCouplingWithTunes();
    void CMDecouple();
    void CMDecoupleWithTunes();

    // The graphs of the Graphs menu.
    void CMGraphTwiss();
    void CMGraphTengEdwards();
    void CMGraphBeamEnvelopes();
    void CMGraphNormalisedDispersion();
    void CMGraphApertures();
    void CMGraphClosedOrbits();
    void CMGraphLinearCoupling();
    void CMGraphTrajectories();
    void ShowChromaticTable() override;
    void ShowChromaticGraph() override;
    void CMWritePeltraDataFile();
    void ShowSurveyTrajectoryGraph() override;

    /// Greys and enables the menu by the options in force and the results that exist, and repaints the status.
    void EnableStudyMenu();

    /// While a command interrupted by kick editing is performed again as the window opens: its handler skips its
    /// dialog and shows the run prepared meanwhile.
    bool IsResuming() const { return resuming_; }

protected:
    void Command(int command) override;
    void UpdateMenu() override { EnableStudyMenu(); }
    /// A command that kick editing interrupted goes on once the window is on the screen, so that its progress,
    /// its dialogs and the windows that it opens stand over this one.
    void Shown() override { Resume(); }

private:
    bool HaveWVectors();
    bool IsRing() const;
    /// Asks for a statistics run of `kind`, runs it or sends the user to prepare its errors, and shows it.
    void RunStatisticsCommand(StatisticsKind kind);
    /// The statistics window of the data set just made, then the results it leaves and the Twiss table.
    void ShowStatistics(StatisticsKind kind);
    const MenuTable<TStudyWindow>& Menu() const;
    /// Does what a sequence leaves for the window.
    void Follow(const StudyFollowUp& followUp);
    /// Performs the command that the action code names, if it is one that a detour through kick editing interrupted.
    void Resume();
    // The steps that the off-axis and distorted-orbit commands share.
    void FailOffAxisRun(std::string_view reason, MessageCode code);
    bool SearchUntilAccepted(bool distorted);
    void KeepRingRun(bool distorted);
    void KeepLineRun();
    void CreateLineDistortedOrbit();
    /// What every fit of tunes, dispersion or chromaticity does when its dialog has closed, whatever the user did
    /// there: the lattice becomes the central one, its phases are recorded and the Twiss table shows it. With
    /// `tuneBookkeeping`, space charge moves the stored phases by the change of the tunes from `tunesBefore`, and the
    /// start values are taken from unit 1.
    void FinishOpticsFit(const char* code, bool tuneBookkeeping, std::array<double, 2> tunesBefore);
    void RunDispersionFitCommand(bool slope);
    /// The start of a command on the coupling units of a closed ring: the ring is checked, its coupling units may be
    /// sliced and the skew-quadrupole kicks are chosen, after which `resumeCode` is the action code. A choice to edit
    /// the kicks opens the kick window, whose return performs the command again.
    enum class [[nodiscard]] CouplingStart{GoOn, KicksCancelled, Ended};
    CouplingStart StartOnCouplingUnits(const char* resumeCode);
    /// Asks the difference and the sum resonance and keeps them in the coupling data; false, with the action code
    /// put back, on Cancel.
    bool TakeSumDiffResonances();
    enum class CouplingFitKind { Difference, DifferenceAndSum, WithTunes };
    void RunCouplingFitCommand(CouplingFitKind kind);
    void RunDecouplingCommand(bool withTunes);
    /// Tracks from the start values in the model and shows the trajectory table from the start unit.
    void RunTracking();

    WindowStudyDialogs dialogs_;
    ThreeMagnetBumpInput threeMagnetBump_;
    FourMagnetBumpInput fourMagnetBump_;
    FiveMagnetBumpInput fiveMagnetBump_;
    SteeringInput steering_;
    DrivingTermEntry drivingTerm_;
    RampInput ramp_ = FirstRamp;
    /// The beam as it was when the eddy currents went on, to tell whether switching them off leaves another.
    std::optional<BeamParticle> beamBeforeEddyCurrents_;
    // Whether each bump kind was last added to the kicks in memory.
    bool addThreeMagnetBump_ = false, addFourMagnetBump_ = false, addFiveMagnetBump_ = false;
    bool resuming_ = false;
    int mapUnit_ = 1;  ///< the map position last chosen
};

}  // namespace kesta::ui
