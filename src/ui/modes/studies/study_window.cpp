/*
 * Builds the menus of the ring and line study windows, decides which of their items can be chosen,
 * and hands the commands to the study functions of the core. One class serves both windows: the
 * mode stored in the model selects the menu table, the set of rules and the list of resumable
 * commands. A chosen item goes through Command to its handler; the handlers that change the optics
 * pass the study function's answer to Follow, which resets the table, repaints, opens a table or
 * closes the window. Command then refreshes the menu by laying rule upon rule, so the order of the
 * rules matters as much as their content.
 */
#include "ui/modes/studies/study_window.h"

#include <initializer_list>

#include "core/files/kick_file.h"
#include "core/studies/central_optics.h"
#include "core/studies/envelopes.h"
#include "core/studies/line_studies.h"
#include "core/studies/space_charge_study.h"
#include "core/studies/study_entry.h"
#include "ui/common/commands.h"
#include "ui/common/file_dialog.h"
#include "ui/common/matrix_dialogs.h"
#include "ui/common/messages.h"
#include "ui/modes/studies/radiation_dialog.h"
#include "ui/windows/shared_menus.h"

namespace kesta::ui {
namespace {

using T = MenuTable<TStudyWindow>;
using W = TStudyWindow;
using C = ui::Command;
using S = StudyCommand;

/// The items that both windows have under the same ids, in the menus of both.
std::vector<T::Entry> OptionItems(bool ring)
{
    std::vector<T::Entry> items{
        T::Item(C::SelectBeamParticle, "Select beam particle...", "", &W::CMSelectBeamParticle),
        T::Item(C::ChangeKineticEnergy, "Change kinetic energy/momentum...", "", &W::CMChangeKineticEnergy),
        T::Separator(),
        T::Item(S::IncoherentOn, "Incoherent space charge ON...", "", &W::CMIncoherentSpaceChargeOn),
        T::Item(S::IncoherentOff, "Incoherent space charge OFF", "", &W::CMIncoherentSpaceChargeOff),
        T::Item(S::CoherentOn, "Coherent space charge ON...", "", &W::CMCoherentSpaceChargeOn),
        T::Item(S::CoherentOff, "Coherent space charge OFF", "", &W::CMCoherentSpaceChargeOff),
    };
    // The two branches match the rules further down: only RingRules tests EddyCurrentsOn, and only
    // LineRules tests RotationPlanesOn. A switch moved to the other menu would need its mode rule
    // there too.
    if (ring) {
        items.push_back(T::Item(S::EddyCurrentsOn, "Eddy currents (linear ramp) ON...", "", &W::CMEddyCurrentsOn));
        items.push_back(T::Item(S::EddyCurrentsOff, "Eddy currents OFF", "", &W::CMEddyCurrentsOff));
    } else {
        items.push_back(T::Item(S::RotationPlanesOn, "Rotation planes ON", "", &W::CMRotationPlanesOn));
        items.push_back(T::Item(S::RotationPlanesOff, "Rotation planes OFF", "", &W::CMRotationPlanesOff));
    }
    items.push_back(T::Separator());
    // The key is written twice, after the tab in the visible label and again as the separate
    // shortcut argument, here "\tF9" and "F9". Change both together, or the menu will announce a
    // key other than the one registered.
    items.push_back(T::Item(S::BackToMain, "Back to Main Window\tF9", "F9", &W::CMBackToMain));
    items.push_back(T::Item(C::Quit, "&Quit KESTA\tCtrl+Q", "Ctrl+Q", &W::CMQuit));
    return items;
}

/// A line has no use for skew-quadrupole errors.
std::vector<T::Entry> KickItems(bool ring)
{
    std::vector<T::Entry> items{
        T::Item(C::EditDipoleKicks, "Dipole...", "", &W::CMEditDipoleKicks),
        T::Item(C::EditQuadrupoleKicks, "Quadrupole...", "", &W::CMEditQuadrupoleKicks),
    };
    if (ring)
        items.push_back(T::Item(C::EditSkewQuadrupoleKicks, "Skew quadrupole...", "", &W::CMEditSkewQuadrupoleKicks));
    return items;
}

// The kick editors sit in a nested popup whose content depends on the same flag, so `ring` has to
// be passed on to KickItems.
std::vector<T::Entry> FileItems(bool ring)
{
    std::vector<T::Entry> items{
        T::Item(C::Save, "&Save\tCtrl+S", "Ctrl+S", &W::CMSave),
        T::Item(C::SaveAs, "Save&As...\tCtrl+A", "Ctrl+A", &W::CMSaveAs),
        T::Separator(),
        T::Popup("Edit and enter kicks", KickItems(ring)),
        T::Item(S::SaveAsKickFile, "SaveAs kick file...", "", &W::CMSaveAsKickFile),
    };
    // A measured orbit belongs to the ring alone, as do the command that corrects it and the
    // handling of Result::MeasuredOrbit in EnableStudyMenu.
    if (ring)
        items.push_back(
            T::Item(S::ImportMeasuredOrbit, "Import a measured closed-orbit file...", "", &W::CMImportMeasuredOrbit));
    return items;
}

// The entries are pushed in the order in which they appear, so an entry for one window only is
// tested for at its place in the sequence instead of being added at the end.
std::vector<T::Entry> FirstCalculations(bool ring)
{
    std::vector<T::Entry> items{
        T::Item(S::GeometryRenew, "Geometry (renew)", "", &W::CMGeometryRenew),
    };
    // A line has no periodic solution to supply its starting Twiss values, so they are an input
    // that the user can change; a ring gets no such entry.
    if (!ring) {
        items.push_back(T::Item(S::ChangeTwissInput, "Change Twiss input for line...", "", &W::CMChangeTwissInput));
    }
    items.push_back(T::Item(S::PointToPoint, ring ? "Point-to-Point &Matrix ..." : "Point-to-Point &Matrix...", "",
                            &W::CMPointToPointMatrix));
    items.push_back(T::Separator());
    items.push_back(T::Item(S::Bump3, "&3-magnet bump...", "", &W::CMThreeMagnetBump));
    items.push_back(T::Item(S::Bump4, "&4-magnet bump...", "", &W::CMFourMagnetBump));
    items.push_back(T::Item(S::Bump5, "&5-magnet bump...", "", &W::CMFiveMagnetBump));
    // Steering with two magnets is offered only for a line. In a ring the closed bumps with three
    // to five magnets remain.
    if (!ring) items.push_back(T::Item(S::Steering, "&2-magnet steering...", "", &W::CMTwoMagnetSteering));
    items.push_back(T::Separator());
    items.push_back(T::Item(S::Tracking, "&Tracking...", "", &W::CMTracking));
    if (!ring) items.push_back(T::Item(S::TrackStatistics, "Track statistics...", "", &W::CMTrackStatistics));
    items.push_back(T::Item(S::TrajectoriesPlanView, "Trajectories (plan view X,Y)", "", &W::CMTrajectoriesPlanView));
    items.push_back(T::Item(S::Envelopes, "&Envelopes...", "", &W::CMEnvelopes));
    items.push_back(
        T::Item(S::TrackingDistributions, "Tracking distributions (full lattice)...", "", &W::CMTrackingDistributions));
    if (ring) items.push_back(T::Item(S::Maps, "Maps (linear lattice condensed)...", "", &W::CMMaps));
    return items;
}

// The two windows have separate full lists here, because the ring's extra entries are spread
// through the sequence and some labels differ. An entry common to both, such as FitTunes ("Fit
// phase advances..." for a line, "Fit tunes/phase advances..." for a ring), must be edited in both
// lists.
std::vector<T::Entry> SecondCalculations(bool ring)
{
    if (!ring) {
        return {
            T::Item(S::BetatronModulation, "Betatron modulation...", "", &W::CMBetatronModulation),
            T::Item(S::BetatronModulationStatistics, "Betatron modulation statistics...", "",
                    &W::CMBetatronModulationStatistics),
            T::Separator(),
            T::Item(S::FitTunes, "Fit phase advances...", "", &W::CMFitTunes),
            T::Item(S::FitChromaticities, "Fit chromaticies...", "", &W::CMFitChromaticities),
            T::Item(S::Matching, "m&Atching...", "", &W::CMMatching),
            T::Separator(),
            T::Item(S::CreateOffAxisTwiss, "Create off-axis Twiss...", "", &W::CMCreateOffAxisTwiss),
            T::Item(S::ResetCentralOrbit, "Re-set central orbit Twiss...", "", &W::CMResetCentralOrbitTwiss),
            T::Item(S::ResetStoredOffAxis, "Re-set a stored off-axis Twiss...", "", &W::CMResetStoredOffAxisTwiss),
            T::Item(S::CreateDistortedOrbit, "Create distorted-orbit Twiss...", "", &W::CMCreateDistortedOrbitTwiss),
            T::Item(S::ResetUndistortedOrbit, "Re-set undistorted central orbit", "", &W::CMResetUndistortedOrbit),
        };
    }
    // The orbit, coupling and resonance commands from here on have no counterpart in the line's
    // list, apart from the modulation, fitting and off-axis or distorted-orbit entries, which
    // share their ids and handlers with it.
    return {
        T::Item(S::ClosedOrbit, "&Closed orbit...", "", &W::CMClosedOrbit),
        T::Item(S::ClosedOrbitStatistics, "Statistics for closed orbits...", "", &W::CMClosedOrbitStatistics),
        T::Item(S::CorrectClosedOrbit, "Correct closed orbit...", "", &W::CMCorrectClosedOrbit),
        T::Item(S::CorrectMeasuredOrbit, "Correct measured closed orbit...", "", &W::CMCorrectMeasuredClosedOrbit),
        T::Item(S::CorrectedOrbitStatistics, "Statistics for corrected closed orbits...", "",
                &W::CMCorrectedOrbitStatistics),
        T::Separator(),
        T::Item(S::BetatronModulation, "&Betatron modulation...", "", &W::CMBetatronModulation),
        T::Item(S::BetatronModulationStatistics, "Betatron modulation statistics...", "",
                &W::CMBetatronModulationStatistics),
        T::Separator(),
        T::Item(S::FitTunes, "Fit tunes/phase advances...", "", &W::CMFitTunes),
        T::Item(S::FitChromaticities, "Fit chromaticies...", "", &W::CMFitChromaticities),
        T::Item(S::FitTunesAndDx, "Fit tunes and Dx...", "", &W::CMFitTunesAndDx),
        T::Item(S::FitTunesDxSlope, "Fit tunes, Dx and dDx/ds...", "", &W::CMFitTunesDxSlope),
        T::Separator(),
        T::Item(S::CreateOffAxisTwiss, "Create off-axis Twiss...", "", &W::CMCreateOffAxisTwiss),
        T::Item(S::ResetCentralOrbit, "Reset central orbit Twiss", "", &W::CMResetCentralOrbitTwiss),
        T::Item(S::ResetStoredOffAxis, "Re-set a stored off-axis Twiss...", "", &W::CMResetStoredOffAxisTwiss),
        T::Item(S::CreateDistortedOrbit, "Create distorted-orbit Twiss...", "", &W::CMCreateDistortedOrbitTwiss),
        T::Item(S::ResetUndistortedOrbit, "Re-set undistorted central orbit", "", &W::CMResetUndistortedOrbit),
        T::Separator(),
        T::Item(S::CouplingDrivingTerms, "Linear coupling, driving terms, single or summed...", "",
                &W::CMCouplingDrivingTerms),
        T::Item(S::CouplingStatistics, "Linear coupling statistics...", "", &W::CMCouplingStatistics),
        T::Item(S::ResonanceDrivingTerms, "Resonance driving terms (2nd-5th order), single or summed...", "",
                &W::CMResonanceDrivingTerms),
        T::Item(S::FitDifferenceCoupling, "Fit coupling, difference resonance, single or summed..", "",
                &W::CMFitDifferenceCoupling),
        T::Item(S::FitDifferenceSumCoupling, "Fit coupling, difference and sum resonances, single or summed...", "",
                &W::CMFitDifferenceSumCoupling),
        T::Item(S::FitCouplingWithTunes, "Fit coupling, difference and sum resonances, single or summed, with tunes...",
                "", &W::CMFitCouplingWithTunes),
        T::Item(S::Decouple, "Decouple single-turn matrix...", "", &W::CMDecouple),
        T::Item(S::DecoupleWithTunes, "Decouple single-turn matrix with tune control...", "", &W::CMDecoupleWithTunes),
    };
}

// Being listed here does not make a table available: EnableStudyMenu greys an entry whose result
// is missing, if its id stands in the result rules of the window.
std::vector<T::Entry> TableItems(bool ring)
{
    std::vector<T::Entry> items{
        T::Item(C::TableLatticeElements, "Lattice elements", "", &W::CMTableLatticeElements),
        T::Item(C::TableMatrices, "Transfer matrices", "", &W::CMTableMatrices),
        T::Item(C::TableTwiss, "TWISS parameters\tCtrl+D", "Ctrl+D", &W::CMTableTwiss),
    };
    if (ring) {
        items.push_back(T::Item(C::TableTengEdwards, "Teng-Edwards (TWISS) parameters", "", &W::CMTableTengEdwards));
    }
    items.push_back(T::Item(C::TableSigmaMatrices, "SIGMA matrices", "", &W::CMTableSigmaMatrices));
    items.push_back(T::Item(C::TableGeometry, "Geometry", "", &W::CMTableGeometry));
    // Only the wording depends on the window; id, shortcut and handler are the same, so a rule on
    // this id acts alike in both menus.
    items.push_back(
        T::Item(C::TableTracking, ring ? "Tracking\tCtrl+H" : "Trajectories\tCtrl+H", "Ctrl+H", &W::CMTableTracking));
    items.push_back(T::Item(C::TableLosses, "Losses", "", &W::CMTableLosses));
    if (ring) items.push_back(T::Item(C::TableClosedOrbits, "Closed Orbits", "", &W::CMTableClosedOrbits));
    items.push_back(T::Item(C::TableBetatronModulation, "Betatron modulation", "", &W::CMTableBetatronModulation));
    items.push_back(T::Item(C::TableBeamEnvelopes, "Beam envelopes", "", &W::CMTableBeamEnvelopes));
    items.push_back(T::Item(C::TableDipoleKicks, "Dipole kicks", "", &W::CMTableDipoleKicks));
    items.push_back(T::Item(C::TableQuadrupoleKicks, "Quadrupole kicks", "", &W::CMTableQuadrupoleKicks));
    items.push_back(T::Item(C::TableSkewQuadrupoleKicks, "Skew quadrupole kicks", "", &W::CMTableSkewQuadrupoleKicks));
    // These tables hold results that only the ring's calculations offer: the condensed lattice,
    // coupling, driving terms and maps.
    if (ring) {
        items.push_back(T::Popup("Condensed lattice data",
                                 {T::Item(C::TableCondensedMatrices, "Matrices", "", &W::CMTableCondensedMatrices),
                                  T::Item(C::TableCondensedTwiss, "Twiss parameters", "", &W::CMTableCondensedTwiss)}));
        items.push_back(T::Item(C::TableDifferenceCoupling, "Diff. coupling (Qx - Qz = p), single/summed", "",
                                &W::CMTableDifferenceCoupling));
        items.push_back(
            T::Item(C::TableSumCoupling, "Sum coupling (Qx + Qz = p), single/summed", "", &W::CMTableSumCoupling));
        items.push_back(T::Item(C::TableDrivingTerms, "Resonance driving terms (2nd to 5th order), single/summed", "",
                                &W::CMTableDrivingTerms));
        items.push_back(T::Item(C::TableSeparatrices, "Separatrices", "", &W::CMTableSeparatrices));
    }
    // The handler computes the W-vectors itself if they are not in memory, so the result need not
    // exist before the entry is chosen. If the computation fails, a message appears in place of
    // the table.
    items.push_back(T::Item(S::ChromaticTable, "Chromatic variables", "", &W::ShowChromaticTable));
    if (ring) {
        items.push_back(T::Item(S::EddyCurrentSummary, "Summary of eddy current data", "", &W::CMEddyCurrentSummary));
    }
    items.push_back(T::Separator());
    items.push_back(T::Item(C::OtherDerivedData, "Other derived data", "", &W::CMOtherDerivedData));
    items.push_back(T::Item(C::RelativisticData, "Relativistic data", "", &W::CMRelativisticData));
    if (ring)
        items.push_back(
            T::Item(C::SynchrotronRadiationData, "Synchrotron radiation data", "", &W::CMSynchrotronRadiationData));
    items.push_back(T::Separator());
    items.push_back(T::Item(C::Inventories, "&Inventories...", "", &W::CMInventories));
    items.push_back(T::Item(C::GoToLine, "Go to line...\tF3", "F3", &W::CMGoToLine));
    items.push_back(T::Item(C::FindAndCount, "Find and count...", "", &W::CMFindAndCount));
    return items;
}

// As with the tables, ids and handlers are shared between the windows and some labels are not. The
// ring adds the graphs of Teng-Edwards parameters, closed orbits and linear coupling.
std::vector<T::Entry> GraphItems(bool ring)
{
    std::vector<T::Entry> items{T::Item(C::GraphTwiss, "Twiss parameters\tCtrl+T", "Ctrl+T", &W::CMGraphTwiss)};
    if (ring)
        items.push_back(T::Item(C::GraphTengEdwards, "Teng-Edwards (TWISS) parameters", "", &W::CMGraphTengEdwards));
    items.push_back(T::Item(C::GraphBeamEnvelopes, "Beam envelopes", "", &W::CMGraphBeamEnvelopes));
    items.push_back(
        T::Item(C::GraphTrajectories, ring ? "Trajectories..." : "Trajectories", "", &W::CMGraphTrajectories));
    if (ring) items.push_back(T::Item(C::GraphClosedOrbits, "Closed Orbits", "", &W::CMGraphClosedOrbits));
    items.push_back(T::Item(C::PlanView, "Plan view geometry (X,Y)\tCtrl+Y", "Ctrl+Y", &W::CMPlanView));
    items.push_back(T::Item(C::ElevationView,
                            ring ? "Side-elevation view geometry  (X,Z)" : "Side-elevation view geometry (X,Z)", "",
                            &W::CMElevationView));
    items.push_back(T::Item(C::SideElevationView, "End-elevation view geometry (Y,Z)", "", &W::CMSideElevationView));
    items.push_back(
        T::Item(S::GraphNormalisedDispersion, "Normalised dispersion", "", &W::CMGraphNormalisedDispersion));
    items.push_back(T::Item(S::GraphApertures, "Apertures and envelopes", "", &W::CMGraphApertures));
    items.push_back(T::Item(C::TuneDiagram, "Tune diagram", "", &W::CMTuneDiagram));
    if (ring) {
        items.push_back(T::Item(C::GraphLinearCoupling, "Linear coupling, difference + sum resonances, single/summed",
                                "", &W::CMGraphLinearCoupling));
    }
    items.push_back(T::Item(S::ChromaticGraph, "Chromatic variables", "", &W::ShowChromaticGraph));
    return items;
}

// Most of this menu comes from OutputMenuItems, instantiated for this window class so that the
// entries can carry its member functions. The ring's own entry is appended after the shared ones.
std::vector<T::Entry> OutputItems(bool ring)
{
    std::vector<T::Entry> items = OutputMenuItems<W>(ring ? OutputMenuOf::Ring : OutputMenuOf::Line);
    if (ring)
        items.push_back(T::Item(S::WritePeltraFile, "Write data file for PELTRA...", "", &W::CMWritePeltraDataFile));
    return items;
}

// Puts the popups together in the order of the menu bar. The table holds pointers to member
// functions and no window, which lets Menu keep one copy per mode and pass the window at each
// call.
T MenuOf(bool ring)
{
    return T{{
        T::Popup("&Options", OptionItems(ring)),
        T::Popup("&File", FileItems(ring)),
        T::Popup("Calculations &I", FirstCalculations(ring)),
        T::Popup("Calculations I&I", SecondCalculations(ring)),
        T::Popup("&Tables", TableItems(ring)),
        T::Popup("&Graphs", GraphItems(ring)),
        T::Popup("O&utput", OutputItems(ring)),
        T::Popup("&Help",
                 {
                     T::Item(C::HelpContents, "Contents\tF1", "F1", &W::CMHelpContents),
                     T::Item(C::About, "About KESTA", "", &W::CMAbout),
                 }),
    }};
}

/// One step of the menu's rules: while the flag holds, these items are greyed and those enabled.
struct ModeRule {
    // A plain function pointer suffices because the lambdas in the rules capture nothing. It is
    // called at each refresh, so a changed option takes effect without rebuilding the rules.
    bool (*Holds)(const Model&);
    // Grey is applied before Enable, so an id standing in both lists of one rule would end
    // enabled.
    std::vector<int> Grey, Enable;
};

/// While the result exists its items are enabled, and greyed while it does not.
struct ResultRule {
    // The flag works in both directions, unlike a ModeRule, which leaves its items alone while its
    // condition is false.
    Result Flag;
    std::vector<int> Items;
};

/// The rules of one window, applied in order: a later one overrides an earlier one.
struct MenuRules {
    // The base state, set at the start of a refresh: Enable first, then Grey. It undoes what modes
    // that have since been switched off had greyed, so an id that a mode greys needs a place here,
    // or in a later rule, to come back.
    std::vector<int> Enable, Grey;
    // Several modes may hold at once, and the later entry wins. In RingRules off-axis optics
    // enables 245 and 246, but coupled optics, listed after it, greys them again, so with both on
    // they are grey.
    std::vector<ModeRule> Modes;
    // Applied after the modes. In RingRules 232 is in the base list, yet it ends grey while there
    // is no closed orbit.
    std::vector<ResultRule> Results;
};

// Fits, decoupling and matching commit their result as the central lattice, which must then not be a lattice
// rebuilt round an orbit or carrying eddy-current units; rotation planes OFF gives back the uncoupled commands.
const MenuRules RingRules{
    .Enable = {106, 107, 221, 228, 229, 239, 243, 222, 224, 225, 235, 226, 236, 232, 231, 250,
               128, 227, 237, 129, 238, 130, 201, 202, 204, 205, 206, 207, 272, 273, 240, 241,
               242, 260, 261, 230, 233, 234, 219, 133, 141, 161, 166, 170, 143, 248, 249},
    .Grey = {245, 246, 146},
    .Modes =
        {
            {[](const Model& m) { return m.Options.OffAxisOpticsOn; },
             {106, 228, 229, 239, 243, 250, 201, 204, 205, 206, 207, 272, 273, 260, 238, 261, 230, 233, 234, 248, 249},
             {245, 246}},
            {[](const Model& m) { return m.Options.DistortedOrbitOn; },
             {106, 240, 241, 242, 201, 202, 204, 205, 206, 207, 260,
              238, 261, 230, 233, 234, 228, 229, 239, 243, 248, 249},
             {}},
            {[](const Model& m) { return m.SpaceCharge.IncoherentSpaceChargeOn; },
             {106, 221, 250, 222, 224, 225, 235, 226, 236, 232, 227, 237, 204,
              205, 206, 207, 272, 273, 128, 129, 130, 238, 230, 233, 234, 260},
             {}},
            {[](const Model& m) { return m.SpaceCharge.CoherentSpaceChargeOn; },
             {146, 106, 221, 231, 227, 237, 250, 240, 241, 242, 201,
              202, 206, 207, 272, 273, 260, 238, 261, 230, 233, 234},
             {}},
            {[](const Model& m) { return m.Options.EddyCurrentsOn; },
             {128, 129, 130, 106, 221, 250, 272, 273, 224, 225, 235, 228, 229, 239, 243, 230, 233, 234, 248, 249},
             {}},
            {[](const Model& m) { return m.Options.CoupledOpticsOn; },
             {206, 207, 133, 161, 166, 170, 141, 143, 247, 227, 237, 224, 225, 235, 240, 241, 242, 204, 205, 201,
              202, 272, 273, 228, 229, 239, 243, 270, 226, 236, 232, 244, 245, 246, 260, 238, 261, 230, 233, 234},
             {146}},
        },
    .Results =
        {
            {Result::Geometry, {134, 165, 174, 175}},
            {Result::Trajectory, {135, 163, 270}},
            {Result::DipoleKicks, {139}},
            {Result::ClosedOrbit, {136, 164, 232}},
            {Result::BetatronModulation, {137}},
            {Result::QuadrupoleKicks, {140}},
            {Result::Envelopes, {138, 162, 169}},
            {Result::CondensedMatrices, {195, 196}},
            {Result::DistributionTracking, {144}},
            {Result::DifferenceCoupling, {147, 167}},
            {Result::Maps, {149}},
            {Result::SkewKicks, {148}},
            {Result::SumCoupling, {167, 152}},
            {Result::DrivingTerms, {145}},
            {Result::TengEdwards, {158, 168, 248, 249}},
        },
};

// The numbers are command ids as MenuTable knows them, so renumbering a command means changing
// these lists as well. Rotation planes share a rule with coupled optics, and scatterers in the
// beam have one of their own. Result::Envelopes is left out on purpose of the result rules, since
// EnableStudyMenu treats a line's envelopes separately.
const MenuRules LineRules{
    .Enable = {106, 107, 228, 229, 330, 222, 224, 225, 235, 326, 327, 227, 237, 231, 250, 201, 202,
               204, 205, 306, 307, 272, 273, 240, 241, 242, 223, 132, 170, 133, 141, 161, 166, 143},
    .Grey = {245, 246, 146},
    .Modes =
        {
            {[](const Model& m) { return m.Options.OffAxisOpticsOn; },
             {106, 228, 229, 330, 250, 201, 204, 205, 272, 273},
             {245, 246}},
            {[](const Model& m) { return m.Options.DistortedOrbitOn; },
             {106, 240, 241, 242, 201, 202, 204, 205, 228, 229, 330},
             {}},
            {[](const Model& m) { return m.SpaceCharge.IncoherentSpaceChargeOn; },
             {106, 250, 222, 224, 225, 235, 326, 327, 227, 237, 204, 205, 272, 273},
             {}},
            {[](const Model& m) { return m.SpaceCharge.CoherentSpaceChargeOn; },
             {146, 106, 330, 231, 227, 237, 240, 241, 242, 201, 202, 272, 273},
             {}},
            {[](const Model& m) { return m.Options.CoupledOpticsOn || m.Options.RotationPlanesOn; },
             {133, 161, 166, 170, 141, 143, 227, 237, 224, 225, 235, 326, 240,
              241, 242, 204, 205, 201, 202, 272, 273, 228, 229, 330, 270},
             {146}},
            {[](const Model& m) { return m.Options.ScatterersInBeam; },
             {223, 132, 222, 327, 227, 237, 224, 225, 235, 326, 240, 241, 242,
              204, 205, 201, 202, 306, 307, 272, 273, 228, 229, 270, 170},
             {146}},
        },
    .Results =
        {
            {Result::Geometry, {134, 165, 174, 175}},
            {Result::Trajectory, {135, 163, 270}},
            {Result::DipoleKicks, {139}},
            {Result::BetatronModulation, {137}},
            {Result::QuadrupoleKicks, {140}},
            {Result::DistributionTracking, {144}},
            {Result::SkewKicks, {148}},
        },
};

}  // namespace

// The model must already hold the mode when the window is built, because Menu and IsRing read it
// from there. The callback given to dialogs_ captures this window, so the dialogs must not outlive
// it; as a member they do not.
TStudyWindow::TStudyWindow(Session& session, std::string_view title)
    : TModeWindow(session, title), dialogs_{*this, session.Model, [this] { RedrawPanes(false); }}
{
    Menu().Install(*this);
    // Opening a ring window overwrites the three slice limits and the coupling settings with these
    // starting values, whatever they held before. A line window leaves them as they are.
    if (IsRing()) {
        OpticsOptions& options = session.Model.Options;
        options.SliceLimitCoupling = 0.05;
        options.SliceLimitIncoherent = 0.15;
        options.SliceLimitCoherent = 0.2;
        // The coupling commands of this window look at unit 1 until a fit or a decoupling chooses another observer.
        CouplingFitSettings& coupling = session.Model.Coupling.FitSettings;
        coupling.ObserverUnit = 1;
        // The tune targets start at the tunes of the present optics, so a fit whose targets are
        // left alone asks for no change of tune: with TuneX at 4.2, the target offered is 4.2.
        coupling.TuneTargetX = session.Model.Twiss.TuneX;
        coupling.TuneTargetZ = session.Model.Twiss.TuneZ;
    }
    // Comes after Install, since it enables and greys items of the menu that Install puts on the
    // window.
    EnableStudyMenu();
}

// Repeats the command that the model's action code names, looked up in the list for the current
// mode. A code that is not listed runs nothing.
void TStudyWindow::Resume()
{
    struct Resumable {
        const char* Code;
        StudyCommand Command;
    };
    // The codes belong to one mode: betatron modulation is "CB" here but "CN" for a line, and its
    // statistics are "BS" here but "ES" there. Hence a code left by the other mode may find no
    // match.
    static constexpr Resumable RingCodes[] = {
        {"CB", S::BetatronModulation},
        {"CO", S::ClosedOrbit},
        {"CS", S::ClosedOrbitStatistics},
        {"CC", S::CorrectedOrbitStatistics},
        {"BS", S::BetatronModulationStatistics},
        {"JS", S::CouplingStatistics},
        {"D1", S::TrackingDistributions},
        {"DO", S::CreateDistortedOrbit},
        {"CH", S::Tracking},
        {"FJ", S::FitDifferenceCoupling},
        {"EJ", S::FitDifferenceSumCoupling},
        {"QC", S::FitCouplingWithTunes},
        {"JR", S::CouplingDrivingTerms},
    };
    static constexpr Resumable LineCodes[] = {
        {"CN", S::BetatronModulation}, {"D1", S::TrackingDistributions},        {"DO", S::CreateDistortedOrbit},
        {"TS", S::TrackStatistics},    {"ES", S::BetatronModulationStatistics}, {"CH", S::Tracking},
    };
    // The arrays have different lengths, 13 and 6, and therefore different types. Making one
    // branch a span explicitly gives the conditional a common type to which the other array
    // converts.
    const std::span<const Resumable> codes = IsRing() ? std::span<const Resumable>{RingCodes} : LineCodes;
    const ActionText& code = model().State.ActionCode;
    for (const Resumable& resumable : codes) {
        if (code != resumable.Code) continue;
        // The flag is up only while Command runs, so a handler called from it can tell a resumed
        // command from one chosen in the menu.
        resuming_ = true;
        Command(static_cast<int>(resumable.Command));  // which refreshes the menu, even if the command is cancelled
        resuming_ = false;
        return;
    }
    // Reached only when no code matched; after a match Command has already done the refresh.
    EnableStudyMenu();
}

// Asked of the model at each call and not remembered by the window. A mode other than Ring counts
// as a line, and a change of mode in the model at once changes the menu table and rules that this
// window uses.
bool TStudyWindow::IsRing() const
{
    return model().State.ModeName == Mode::Ring;
}

// Both tables are built on the first call and then live until the program ends, shared by the
// windows, so the reference returned stays valid.
const MenuTable<TStudyWindow>& TStudyWindow::Menu() const
{
    static const T ring = MenuOf(true), line = MenuOf(false);
    return IsRing() ? ring : line;
}

// Runs the handler for an id and then brings the menu into line with the model. Resume goes
// through here too, so handlers need not refresh the menu themselves.
void TStudyWindow::Command(int command)
{
    Menu().Run(*this, command);
    // The handler may have closed the window, for example through Follow. A refresh would then act
    // on a window that is going away, with rules chosen by whatever mode the model now holds.
    if (!IsClosing()) EnableStudyMenu();
}

// Works out the state of the menu afresh from the model, in layers: base lists, modes, results,
// then the special cases for envelopes, off-axis and measured orbits. Later layers override
// earlier ones, so moving a step changes the outcome. Nothing depends on the previous state,
// except where a comment below says so.
void TStudyWindow::EnableStudyMenu()
{
    const Model& m = model();
    const bool ring = IsRing();
    const MenuRules& rules = ring ? RingRules : LineRules;
    const auto set = [&](const std::vector<int>& items, bool on) {
        for (const int item : items) Menu().Enable(*this, item, on);
    };
    set(rules.Enable, true);
    set(rules.Grey, false);
    // Modes that do not hold are skipped, not reversed; the base lists have already restored their
    // items. Example from RingRules: coherent space charge greys 146 and coupled optics enables
    // it, so with both on 146 ends enabled, coupled optics being the later rule.
    for (const ModeRule& rule : rules.Modes) {
        if (!rule.Holds(m)) continue;
        set(rule.Grey, false);
        set(rule.Enable, true);
    }
    const ResultFlags& valid = m.State.ResultValid;
    // The flag is passed straight on as the state, so a missing result greys its items even if a
    // mode has just enabled them.
    for (const ResultRule& rule : rules.Results) set(rule.Items, valid[rule.Flag]);
    // For a ring with envelopes the result rules have done the work and nothing is added here.
    // Without envelopes the last branch greys the three items in both windows, which a line needs
    // because its rules do not list them.
    if (valid[Result::Envelopes]) {
        // A line's envelopes have their table and graph; in a rotated or coupled line the apertures keep the state
        // they had.
        if (!ring) {
            set({138, 162}, true);
            if (!m.Options.CoupledOpticsOn && !m.Options.RotationPlanesOn) Menu().Enable(*this, 169, true);
        }
    } else {
        set({138, 162, 169}, false);
    }
    // Must follow the result rules: valid geometry has just enabled 165, 174 and 175, and a valid
    // trajectory 270, and an off-axis orbit takes them away again.
    if (valid[Result::OffAxisOrbit]) set({165, 174, 175, 270}, false);
    if (ring) {
        // A measured orbit overrides the rule for Result::ClosedOrbit. With a measured orbit and
        // no computed one, that rule greys 136, 164 and 232, and the lines below enable the first
        // two again while 232 stays grey. The base list enables 219, so it has to be greyed here
        // when no measured orbit exists.
        const bool measured = valid[Result::MeasuredOrbit];
        if (measured) set({219, 136, 164}, true);
        if (measured) set({232}, false);
        if (!measured) set({219}, false);
    }
    // The status and the unit count are redrawn with the menu, so they are brought up to date
    // after a command that leaves the window open.
    RedrawStatus();
    RedrawUnitCount();
}

// The common end of the commands that run a study function: the function works on the model and
// returns what the window should do next, and only this method turns that into action on the
// screen.
void TStudyWindow::Follow(const StudyFollowUp& followUp)
{
    // Done before the outcome is looked at, so the reset cannot undo a table opened below. It also
    // applies when the outcome is Unchanged or Abandoned.
    ApplyTableReset(tableView(), followUp.Table);
    switch (followUp.Outcome) {
        case StudyOutcome::Unchanged:
        case StudyOutcome::Abandoned: break;
        case StudyOutcome::Done: RedrawPanes(false); break;
        case StudyOutcome::ShowTwissTable: CMTableTwiss(); break;
        case StudyOutcome::ShowSigmaTable: CMTableSigmaMatrices(); break;
        case StudyOutcome::ShowGeometryTable: CMTableGeometry(); break;
        case StudyOutcome::ShowEnvelopes:
            CMTableBeamEnvelopes();
            // Set after the table is opened, because CMTableBeamEnvelopes passes "SE" to
            // ShowTable; in this order "CE" is the code that remains. Neither list in Resume
            // contains it, so it is not a command to be repeated.
            SetActionCode(model().State, "CE");
            break;
        case StudyOutcome::Entered:
        // Both outcomes mean that another window takes over. Command checks IsClosing after the
        // handler returns and then leaves the menu alone.
        case StudyOutcome::LeftForMain: Close(); break;
    }
}

void TStudyWindow::CMBackToMain()
{
    // StudyOf turns the mode into the argument that tells the study function whether it works for
    // a ring or a line, so one handler serves both menus. Questions to the user go through
    // dialogs_, and the window closes only if the outcome says so.
    Follow(ReturnToMainWindow(model(), StudyOf(model().State.ModeName), dialogs_));
}

void TStudyWindow::CMIncoherentSpaceChargeOn()
{
    // The four space-charge handlers differ only in the function, on or off, and in the kind
    // passed. The kind must agree with the handler's menu entry, as nothing later checks it.
    Follow(SwitchSpaceChargeOn(model(), StudyOf(model().State.ModeName), SpaceChargeKind::Incoherent, dialogs_));
}

void TStudyWindow::CMIncoherentSpaceChargeOff()
{
    Follow(SwitchSpaceChargeOff(model(), StudyOf(model().State.ModeName), SpaceChargeKind::Incoherent, dialogs_));
}

void TStudyWindow::CMCoherentSpaceChargeOn()
{
    Follow(SwitchSpaceChargeOn(model(), StudyOf(model().State.ModeName), SpaceChargeKind::Coherent, dialogs_));
}

void TStudyWindow::CMCoherentSpaceChargeOff()
{
    Follow(SwitchSpaceChargeOff(model(), StudyOf(model().State.ModeName), SpaceChargeKind::Coherent, dialogs_));
}

void TStudyWindow::CMRotationPlanesOn()
{
    // No StudyOf argument here, since only the line's menu has the rotation planes.
    Follow(SwitchRotationPlanesOn(model(), dialogs_));
}

void TStudyWindow::CMRotationPlanesOff()
{
    // Without dialogs_ as an argument, switching off cannot put a question through this window.
    Follow(SwitchRotationPlanesOff(model()));
}

void TStudyWindow::CMGeometryRenew()
{
    Follow(RenewGeometry(model()));
}

void TStudyWindow::CMChangeTwissInput()
{
    // Offered by the line's menu only, so the mode is not passed.
    Follow(ChangeLineTwissInput(model(), dialogs_));
}

void TStudyWindow::CMEnvelopes()
{
    // For the outcome ShowEnvelopes, Follow opens the envelope table and sets the action code.
    Follow(ComputeEnvelopes(model(), StudyOf(model().State.ModeName), dialogs_));
}

void TStudyWindow::CMResetCentralOrbitTwiss()
{
    Follow(ReturnToCentralOrbit(model(), StudyOf(model().State.ModeName), dialogs_));
}

// Serves both as a menu handler and as the way in which Follow shows new optics, so a change here
// affects the end of study commands too.
void TStudyWindow::CMTableTwiss()
{
    ShowTable(TableOf(Result::Twiss), "SD");
}

void TStudyWindow::CMTableSigmaMatrices()
{
    // Names the display kind directly where the neighbouring handlers derive it from a Result
    // through TableOf.
    ShowTable(DisplayKind::SigmaMatrices, "SI");
}

void TStudyWindow::CMTableTengEdwards()
{
    ShowTable(TableOf(Result::TengEdwards), "ST");
}

void TStudyWindow::CMTableSeparatrices()
{
    // The separatrices are shown through the table that belongs to Result::Maps, not through a
    // result of their own.
    ShowTable(TableOf(Result::Maps), "SX", true);
}

void TStudyWindow::CMTableBeamEnvelopes()
{
    ShowTable(TableOf(Result::Envelopes), "SE");
}

void TStudyWindow::CMSynchrotronRadiationData()
{
    // Bypasses Follow, so no table reset or outcome is handled here; Command still refreshes the
    // menu afterwards.
    RunSynchrotronRadiationCommand(*this, model());
}

void TStudyWindow::CMPointToPointMatrix()
{
    RunPointToPointIndicesDialog(*this, model(), tableView());
}

// Asks for a path, writes the kicks there and remembers the path only once the file has been
// written.
void TStudyWindow::CMSaveAsKickFile()
{
    Model& m = model();
    // A copy, so that neither a cancelled dialog nor a failed write alters the path remembered in
    // the settings.
    std::filesystem::path path = m.Settings.FilePaths[FileKind::Kicks];
    TFileDialog files{FileTemplate::KicksSaveAs, path};
    if (!files.Run(*this)) return;
    const IoResult written = WriteKickFile(m, path);
    if (written != IoResult::Ok) {
        // Names the path that was tried. The return keeps the remembered path and the action code
        // as they were.
        ShowFileError(*this, written, path);
        return;
    }
    // Only now does the new path become the one that the dialog proposes next time.
    m.Settings.FilePaths[FileKind::Kicks] = path;
    SetActionCode(m.State, "SA");
}

}  // namespace kesta::ui
