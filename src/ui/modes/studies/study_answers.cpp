/*
 * Runs the message boxes and forms through which lattice, envelope and space-charge studies talk
 * to the user, and passes the answers back as return values or writes them into the model. A form
 * is a list of controls with numeric ids; validators read the fields back by the same ids, so the
 * builder of a form and its reader must change together. Start values, emittances and space-charge
 * data are read and checked as a whole before they are stored or returned. Buttons inside the
 * space-charge forms act on the model at once, and cancelling the form does not undo them.
 * Sub-division also recomputes the optics and adopts the lattice as the central one, whether or
 * not it was cut.
 */
#include "ui/modes/studies/study_answers.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <tuple>

#include <fmt/format.h>

#include "base/number_text.h"
#include "core/editor/subdivision.h"
#include "core/files/snapshots.h"
#include "core/model/points.h"
#include "core/studies/central_optics.h"
#include "core/studies/particle_current.h"
#include "core/studies/space_charge_study.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "ui/common/beam_dialogs.h"
#include "ui/common/input.h"
#include "ui/common/messages.h"
#include "ui/windows/mode_window.h"

namespace kesta::ui {
namespace {

using namespace platform;

// A message whose caption, text and icon are fixed. Messages that depend on the machine mode, on
// the unstable plane or on a shared message code are handled in the switch of Tell instead.
struct Notice {
    StudyMessage Message;
    const char* Caption;
    const char* Text;
    Icon Mark;
};

// Starts with two blanks because UnstableText appends it directly behind the exclamation mark of
// the plane text.
constexpr const char* TryLess = "  Try reducing current or increasing emittance or changing tune.";

// clang-format off
constexpr Notice Notices[] = {
    {StudyMessage::LatticeIsCompressed, "LATTICE  IS  IN  COMPRESSED  FORM",
     "The lattice is in compressed form.  Decompress it in the editor ('Check Data and Decompress') first.",
     Icon::Information},
    {StudyMessage::SigmaMatrixDiverging, "NO ACTION!",
     "SIGMA matrix is diverging strongly.  Machine is unstable.  Reduce strength of coupling or shift tunes.",
     Icon::Information},
    {StudyMessage::SigmaMatrixNotClosed, "NO ACTION!",
     "Unable to establish the sigma matrix that closes in one turn; - possibly unstable, and/or non-symplectic.",
     Icon::Information},
    {StudyMessage::TengEdwardsUnstable, "NO ACTION!",
     "Teng-Edwards normal-mode matrix appears to be unstable at the point to be fitted.  Try changing tune and/or "
     "reducing step sizes.", Icon::Information},
    {StudyMessage::StableOnlyThroughCoupling, "LATTICE HAS POWERED COUPLING ELEMENTS",
     "The lattice is unstable without its coupling elements, and stable only with them.  The coupling cannot be "
     "treated as a perturbation of the uncoupled lattice: the exact (sigma-matrix and Teng-Edwards) formalisms "
     "will be used.", Icon::Information},
    {StudyMessage::ScatterersNeedHeavyParticles, "NO ACTION",
     "There are scatterers in the line. and the scattering routine cannot deal with electrons, H minus ions or H2 "
     "plus ions.", Icon::Stop},
    {StudyMessage::CoupledLine, "INFORMATION",
     "There are powered coupling units in the lattice.  The lines will be analysed using the sigma matrix "
     "formalism.- See HELP.  ", Icon::Information},
    {StudyMessage::BeamStoppedInScatterer, "WARNING",
     "Low energy. Beam is stopping before end of lattice (<1 MeV /u- few mm in solids).", Icon::Information},
    {StudyMessage::ImagesNeedApertures, "WARNING",
     "Cannot calculate images.  Chamber aperture(s) and/or dipole gap(s) are zero!", Icon::Warning},
    {StudyMessage::IncoherentOffCheckInput, "CONFIRMATION",
     "Incoherent space charge is switched off, but check that input Twiss values are still okay.", Icon::None},
    {StudyMessage::CoherentOffCheckInput, "CONFIRMATION",
     "Coherent space charge is switched off, but check that input Twiss values are still okay. ", Icon::None},
    {StudyMessage::NoRotationPlanes, "INFORMATION",
     "There are no rotation angles in the data file.  Rotation planes and angles can be defined in the File Menu.",
     Icon::Information},
    {StudyMessage::RotationPlanesCouple, "INFORMATION",
     "Rotating sections of the line will introduce coupling.  The line will be analysed using the sigma matrix "
     "formalism.  See HELP.", Icon::None},
};
// clang-format on

/// What a radio button of the space-charge data dialogs shows and hides when chosen; `Text` goes into `TextId`
/// before that control is shown. Ids that a dialog lays out as the labels of its fields are skipped.
struct CageRule {
    int Radio;
    // Must exist in the dialog: ApplyCageRule looks up the ids of the two lists first, but sets
    // this text without a lookup. In the tables below it also stands in `Shows`, otherwise the new
    // text could stay hidden.
    int TextId;
    const char* Text;
    std::initializer_list<int> Shows;
    // Hidden before `Shows` is shown, so an id that stood in both lists would end up visible.
    std::initializer_list<int> Hides;
};

// Asked for a constant clearance (radio 116); with a clearance scaled by root beta (radio 117) the
// user is asked for the largest gap instead.
constexpr const char* GapPrompt = "Enter gap from beam to RF cage";
constexpr const char* MaxGapPrompt = "Enter max. gap from beam to RF cage";

// clang-format off
const CageRule IncoherentCageRules[] = {
    {109, 115, "Is there an RF cage?", {115, 112, 113, 114}, {116, 117, 118, 119, 121, 122, 120}},
    {110, 115, "No data needed for images", {115}, {119, 121, 122, 112, 113, 114, 116, 117, 118, 120}},
    {112, 119, "Is the cage to beam clearance constant or scaled by root beta?", {119, 116, 117, 118}, {121, 122, 120}},
    {113, 119, "Chamber+gap sizes in lattice file will be used to determine electric+magnetic images", {119},
     {121, 122, 120, 116, 117, 118}},
    {116, 121, GapPrompt, {121, 122, 120}, {}},
    {117, 121, MaxGapPrompt, {121, 122, 120}, {}},
};
// The coherent form has no question about image forces, so rules for 109 and 110 are absent.
// Choosing a cage (112) keeps the beam fields 107, 108, 129, 140 and 141 hidden; they appear
// together with the gap once 116 or 117 is chosen.
const CageRule CoherentCageRules[] = {
    {112, 119, "Is the cage to beam clearence constant or scaled by root beta?", {119, 116, 117, 118},
     {121, 122, 120, 130, 131, 132, 133, 134, 135, 136, 137, 107, 108, 129, 138, 139, 140, 141}},
    {113, 119, "Chamber+gap sizes in lattice file will be used to determine electric+magnetic images", {119},
     {121, 122, 120, 116, 117, 118, 130, 131, 132, 133, 134, 135, 136, 137, 107, 108, 129, 138, 139, 140, 141}},
    {116, 121, GapPrompt,
     {121, 122, 120, 130, 131, 132, 133, 134, 135, 136, 137, 107, 108, 129, 138, 139, 140, 141}, {}},
    {117, 121, MaxGapPrompt,
     {121, 122, 120, 130, 131, 132, 133, 134, 135, 136, 137, 107, 108, 129, 138, 139, 140, 141}, {}},
};
// Stands apart from the tables because it replaces the normal rule of radio 109 only while
// off-axis optics is on. It hides nothing, since the follow-up questions are not opened by a
// refused choice.
const CageRule OffAxisRefusal{109, 119, "Sorry.  Cannot include image forces when off-axis.", {119}, {}};
// clang-format on

void ApplyCageRule(Dialog& dialog, const CageRule& rule)
{
    const std::vector<int> ids = dialog.Ids();
    // Lets one rule name ids that the dialog at hand does not contain, such as 122 or 130, without
    // touching a missing control.
    const auto has = [&ids](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    for (const int id : rule.Hides) {
        if (has(id)) dialog.Hide(id);
    }
    dialog.SetText(rule.TextId, rule.Text);
    for (const int id : rule.Shows) {
        if (has(id)) dialog.Show(id);
    }
}

// Affects presentation only in this code: the icons of two warnings in Tell and the digits of the
// sigma count in ConfirmSpaceChargeBeam.
bool IsRing(const Model& model)
{
    return model.State.ModeName == Mode::Ring;
}

/// A real in the fixed form of the fields that show start values and emittances.
NumberText Long(double value)
{
    return AsFixed(value, 10);
}

// Ids 102 to 109 are read back by ReadTwiss in this order. The callers put their own fields around
// that range: 101 for the starting unit, 110 to 113 for the beam.
std::vector<Control> TwissFields(const TwissPoint& start)
{
    return {Edit{102, "Beta-x [m]", Long(start.BetaX), 17, 16},
            Edit{103, "Alpha-x", Long(start.AlphaX), 17, 16},
            Edit{104, "Beta-z [m]", Long(start.BetaZ), 17, 16},
            Edit{105, "Alpha-z", Long(start.AlphaZ), 17, 16},
            Edit{106, "Horizontal dispersion Dx [m]", Long(start.Dx), 17, 16},
            Edit{107, "dDx/ds", Long(start.DDx), 17, 16},
            Edit{108, "Vertical dispersion Dz [m]", Long(start.Dz), 17, 16},
            Edit{109, "dDz/ds", Long(start.DDz), 17, 16}};
}

// Counterpart of TwissFields. `dispersionWord` is merely the name given to the reader for the four
// dispersion fields, which the two callers spell differently.
TwissPoint ReadTwiss(Input& in, std::string_view dispersionWord)
{
    TwissPoint point;
    const auto [betaX, alphaX, betaZ, alphaZ] = in.Reals("Twiss parameter", 102, 103, 104, 105);
    const auto [dx, ddx, dz, ddz] = in.Reals(dispersionWord, 106, 107, 108, 109);
    // Just the betas are restricted; the alphas, dispersions and their slopes may take either sign
    // or be zero. The check follows the reading of all eight fields, so an unreadable dispersion
    // is met before a non-positive beta.
    in.RequirePositive("Beta-x,-z", betaX, betaZ);
    point = {betaX, alphaX, betaZ, alphaZ, dx, ddx, dz, ddz};
    return point;
}

// Carries one complete reading out of the validator, so that the model is written after the whole
// form has passed and never half-way through it.
struct StartWithBeam {
    TwissPoint Point;
    EmittanceInput Beam;
};

/// "TWISS  INPUT": start values at any unit of an uncoupled line without scatterers.
bool RunTwissInputDialog(Owner owner, Model& model)
{
    // The slot behind the last unit counts as a valid start. The index check below therefore
    // accepts 1 up to and including this value, which is also the number quoted in the label.
    const int exit = model.Lattice.EndSlot();
    // The exit's index stands inside the label's bracket, so that the label reads as one sentence.
    std::vector<Control> controls{Edit{101, fmt::format("At entry to element number [for Exit use {} ]", exit),
                                       AsInteger(model.Start.TwissStartUnit), 5, 4, platform::Holds::WholeNumber}};
    for (Control& field : TwissFields(model.Start.TwissStartValues)) controls.push_back(std::move(field));
    Dialog dialog{"TWISS  INPUT", std::move(controls)};
    // An empty result means that the user gave up, and the model is then left as it was.
    const auto start = AskUntilValid(owner, dialog, [exit](Input& in) {
        const int unit = in.Integer("starting index", 101);
        in.RequireIndex("Starting", unit, 1, exit);
        return std::pair{unit, ReadTwiss(in, "dispersion")};
    });
    if (!start) return false;
    // The trajectory start and the Twiss point must name the same unit, so both are set from the
    // one index just validated.
    model.Orbit.TrajectoryStartUnit = start->first;
    PutTwissPoint(model.Twiss, start->first, start->second);
    return true;
}

/// The start values at the line's entry, with the beam: for coupling or for scattering.
bool RunBeamTwissInputDialog(Owner owner, Model& model, bool scattering)
{
    // The fields open with the default beam of the settings, while the answers go into model.Beam.
    // The defaults themselves are not changed here.
    const Beam& defaults = model.Settings.DefaultBeam;
    std::vector<Control> controls = TwissFields(model.Start.TwissStartValues);
    controls.push_back(Edit{110, "Horiz. 1-sigma emittance, Ex [Pi mm mrad]", Long(defaults.EmittanceH), 17, 16});
    controls.push_back(Edit{111, "Vert. 1-sigma emittance, Ez [Pi mm mrad]", Long(defaults.EmittanceV), 17, 16});
    controls.push_back(Edit{112, "# of sigma in horiz. halfwidth", AsFixed(defaults.EnvelopeSigmasH, 4), 7, 6});
    controls.push_back(Edit{113, "# of sigma in vert. halfwidth", AsFixed(defaults.EnvelopeSigmasV, 4), 7, 6});
    // Scattering changes nothing but the title; the fields, the checks and what is stored are the
    // same for both uses.
    Dialog dialog{scattering ? "TWISS  INPUT  (UNCOUPLED)  TO  A  LINE  WITH  SCATTERING/COUPLING"
                             : "TWISS  INPUT  (UNCOUPLED)  TO  A  LINE WITH  COUPLING",
                  std::move(controls)};
    // Both number pairs are read before either is checked, so text that cannot be read is dealt
    // with before a value that is zero or negative.
    const auto start = AskUntilValid(owner, dialog, [](Input& in) {
        const TwissPoint point = ReadTwiss(in, "Dispersion");
        const auto [ex, ez] = in.Reals("Emittance", 110, 111);
        const auto [nx, nz] = in.Reals("# of sigma", 112, 113);
        in.RequirePositive("Emittance", ex, ez);
        in.RequirePositive("# of sigma", nx, nz);
        return StartWithBeam{point, {ex, ez, nx, nz}};
    });
    if (!start) return false;
    // This form has no field for a starting unit: the values hold at the entry, which is unit 1
    // for both the trajectory and the Twiss point.
    model.Orbit.TrajectoryStartUnit = 1;
    PutTwissPoint(model.Twiss, 1, start->Point);
    // Four members of the beam are replaced. The particle, the current and the momentum spread
    // keep what they had.
    Beam& beam = model.Beam;
    beam.EmittanceH = start->Beam.EmittanceH;
    beam.EmittanceV = start->Beam.EmittanceV;
    beam.EnvelopeSigmasH = start->Beam.EnvelopeSigmasH;
    beam.EnvelopeSigmasV = start->Beam.EnvelopeSigmasV;
    return true;
}

/// What the incoherent dialog says of the distribution of this form factor; nothing for one it does not offer.
std::string DistributionText(double formFactor)
{
    // Paired by position with BeamDistributions(): entry k there is described by text k here. A
    // distribution added or moved in that table needs the same change here, or the lookup names
    // the wrong one or runs past the end.
    constexpr const char* Texts[] = {"Uniform 2-D distrib, boundary ellipse at 2 sigma",
                                     "Elliptic 2-D distrib, boundary ellipse at 2.24 sigma",
                                     "Parabolic 2-D distrib, boundary ellipse at 2.45 sigma",
                                     "Gaussian 2-D distrib, boundary ellipse at >2.5 sigma"};
    const std::span<const BeamDistribution> all = BeamDistributions();
    for (std::size_t k = 0; k < all.size(); ++k) {
        // Exact comparison suffices for a factor that RunDistributionDialog took from this same
        // table. A factor from elsewhere that differs in the last bit ends in the empty text.
        if (all[k].FormFactor == formFactor) return Texts[k];
    }
    return "";
}

/// "BEAM  DISTRIBUTION": the form factor chosen; the uniform one when the dialog is closed otherwise.
double RunDistributionDialog(Owner owner)
{
    // The radios 201 to 204 stand in the order of this table, which must have at least four
    // entries for the indexing at the end.
    const std::span<const BeamDistribution> all = BeamDistributions();
    Dialog dialog{"BEAM  DISTRIBUTION",
                  {Group{200,
                         "Select distribution :",
                         {Note{"x,y correlated distributions with an elliptical boundary"},
                          Radio{201, "2D-Uniform.  Boundaries at +/- 2.00 sigma.", true},
                          Radio{202, "2D-Elliptical.  Boundaries at +/- 2.24 sigma."},
                          Radio{203, "2D-Parabolic .  Boundaries at +/- 2.45 sigma."},
                          Note{"Correlated or uncorrelated (within accuracy of calculation)"},
                          Radio{204, "2D-Gaussian  (> 2.5 sigma)"}}}},
                  {OkButton}};
    // Closing the dialog without OK counts as 201, so a choice made before closing is dropped and
    // the previous form factor is not kept either.
    const int chosen = dialog.Run(owner) == IdOk ? dialog.ChosenRadio(200) : 201;
    // Turns the radio id into a table index: 203 gives 203 - 201 = 2, the third entry. An id
    // outside 201 to 204, as when no radio is chosen, gives 0.
    const int index = chosen >= 201 && chosen <= 204 ? chosen - 201 : 0;
    return all[index].FormFactor;
}

/// A field that the user gave up on after a fault keeps a sound value: the beam current none (of the incoherent
/// kind), the emittances 1, the momentum spread none and the cage 2 cm from the beam.
void ApplyFallback(Model& model, SpaceChargeKind kind, std::string_view field)
{
    // `field` is compared with the literal names that the reader in EditSpaceChargeData passes for
    // its fields. Renaming one there without changing it here makes the fallback match nothing,
    // silently. The sigma counts have no fallback, and for the coherent kind the current and the
    // spread keep their values.
    const bool incoherent = kind == SpaceChargeKind::Incoherent;
    if (field == "Beam current" && incoherent) model.Beam.BeamCurrent = 0;
    // 1 rather than 0, because the readers of these forms demand a positive emittance.
    if (field == "Emittance") model.Beam.EmittanceH = model.Beam.EmittanceV = 1;
    if (field == "dp/p" && incoherent) model.Beam.MomentumSpread = 0;
    if (field == "Beam-cage sep.") model.SpaceCharge.RFCageClearance = 0.02;
}

std::string UnstableText(StudyMessage message)
{
    // Names the two single-plane cases and takes anything else as both planes, so call it just
    // with the three instability messages, as Tell does.
    const char* planes = message == StudyMessage::UnstableHorizontally ? "UNSTABLE HORIZONTALLY!"
                         : message == StudyMessage::UnstableVertically ? "UNSTABLE VERTICALLY!"
                                                                       : "UNSTABLE IN BOTH PLANES!";
    return std::string{planes} + TryLess;
}

std::string FactorText(const SpaceChargeConvergence& run)
{
    // An unstable run shows the word in place of its factor, so the number is not taken for a
    // measure of convergence.
    return run.Unstable ? "Unstable!" : FittedNumber(run.Factor, 14, 8);
}

}  // namespace

void WindowStudyDialogs::Tell(StudyMessage message)
{
    // Cases handled here return at once. The others break out to the search in Notices, so that a
    // message is not shown twice.
    switch (message) {
        case StudyMessage::LatticeMayHaveErrors: ShowLatticeMayHaveErrors(owner_); return;
        case StudyMessage::UnstableReturningToMain:
            ShowMessageCode(owner_, MessageCode::ReturningToMainWindow, "Unstable.");
            return;
        case StudyMessage::CentralOrbitAlreadySet:
            ShowMessageCode(owner_, MessageCode::OrbitAlreadySet, "Central");
            return;
        case StudyMessage::StudyLatticeUnreadable:
            ShowMessageCode(owner_, MessageCode::DataCorrupted, "Lattice");
            return;
        case StudyMessage::UnstableHorizontally:
        case StudyMessage::UnstableVertically:
        case StudyMessage::UnstableInBothPlanes: ShowMessage(owner_, "WARNING", UnstableText(message)); return;
        case StudyMessage::ElectronSpaceCharge:
            // The icon depends on the mode: none for a ring, the information sign otherwise. The
            // next case has it the other way round.
            ShowMessage(owner_, "WARNING",
                        "Except at low energies, synchrotron radiation will invalidate incoherent ,space-charge "
                        "routine.",
                        IsRing(model_) ? Icon::None : Icon::Information);
            return;
        case StudyMessage::SubdivisionNotUndone:
            ShowMessage(owner_, "WARNING", "Cannot retrieve lattice file.  Will continue with sub-divided lattice.",
                        IsRing(model_) ? Icon::Information : Icon::None);
            return;
        default: break;
    }
    // A message that is neither a case above nor an entry of the table passes without any box, so
    // a new StudyMessage needs one of the two. The loop does not stop at a match, hence each
    // message may be listed once at most.
    for (const Notice& notice : Notices) {
        if (notice.Message == message) ShowMessage(owner_, notice.Caption, notice.Text, notice.Mark);
    }
}

bool WindowStudyDialogs::Ask(StudyQuestion question)
{
    // In each case the affirmative button alone gives true; any other way of leaving the box
    // counts as a refusal.
    switch (question) {
        case StudyQuestion::ContinueWithPoorSigmaClosure:
            return ShowMessage(owner_, "WARNING",
                               "Poor closure of the sigma matrix.  Lattice maybe close to resonance or is "
                               "non-sympletic. Continue anyway?",
                               Icon::Question, Buttons::YesNo) == Answer::Yes;
        case StudyQuestion::AddEnvelopeToTrack:
            return ShowMessage(owner_, "OPTION",
                               "There is a track, closed orbit, bump or steering track in memory.  Do you wish to add "
                               "the envelope to this track?",
                               Icon::Question, Buttons::YesNo) == Answer::Yes;
        case StudyQuestion::UndoSubdivision: {
            // This asks and nothing more: the caller has to restore the lattice when the answer is
            // true.
            Dialog dialog{"REVERSE SUB-DIVISION",
                          {Note{"IF DESIRED THE LAST SUB-DIVISION PERFORMED ON THE LATTICE CAN BE UNDONE"}},
                          {Button{IdOk, "UNDO", true}, Button{IdCancel, "LEAVE", true}}};
            return dialog.Run(owner_) == IdOk;
        }
    }
    // Reached only by a value outside the cases above, which is taken as a no.
    return false;
}

bool WindowStudyDialogs::ConfirmMachineKindChange(std::string_view previousKind, Mode mode)
{
    // Changes nothing itself. The caller must do the purge that the text announces, and only after
    // a true result. Any mode other than Ring is described as a transfer line.
    Dialog dialog{
        "WARNING",
        {Static{201, "This lattice was previously processed as a :", std::string{previousKind}},
         Static{202, "The current request is for a :", mode == Mode::Ring ? "* ring or cell *" : "* transfer line *"},
         Note{"Only Lattice, Matrix, Geometry and Kick data will be conserved.  Other data will be purged."},
         Note{"Please confirm this change"}}};
    return dialog.Run(owner_) == IdOk;
}

void WindowStudyDialogs::ShowClosureReport(const Survey& survey, bool overrideMode)
{
    const ClosureErrors& closure = survey.SurveyClosure;
    // Empty entries mean rows that are not needed. A closed ring leaves all three empty, a
    // structure with a known number of repeats fills the first, and any other open lattice fills
    // all three.
    std::array<std::string, 3> notes;
    if (!survey.IsCircularMachine) {
        // Zero stands for no usable number of repeats, so the general advice is given instead.
        // With 12 periods, for example, the first row says that 12 repeats make a ring, and rows
        // 109 and 110 are hidden further down.
        if (survey.PeriodsPerRing != 0) {
            notes[0] = Fixed(survey.PeriodsPerRing, 4, 0) + " repeats of the structure would make a ring.";
        } else {
            notes = {"If you are computing a cell or superperiod of a larger structure, then",
                     "ignore this message, but if you have a ring and wish to close it",
                     "return to the MAIN WINDOW and use either EDIT or GEOMETRY."};
        }
    }
    // All three note rows are laid out even when empty, because their fixed ids 108 to 110 are
    // what the loop below uses to hide them.
    Dialog dialog{"GEOMETRY  MESSAGE",
                  {Group{100,
                         "Closure of the survey (end minus start)",
                         {Static{101, "Offset in X [m]", FittedNumber(closure.X, 11, 5)},
                          Static{102, "Offset in Y [m]", FittedNumber(closure.Y, 11, 5)},
                          Static{103, "Offset in Z [m]", FittedNumber(closure.Z, 11, 5)},
                          Static{104, "Offset in horizontal angle [rad]", FittedNumber(closure.HorizontalAngle, 11, 5)},
                          Static{105, "Offset in elevation angle [rad]", FittedNumber(closure.Elevation, 11, 5)}}},
                   Note{overrideMode ? "[Calculated in override mode]" : "[Calculated in standard mode]", 106},
                   Note{survey.IsCircularMachine ? "Lattice is a closed ring" : "Lattice is not closed   ", 107},
                   Note{notes[0], 108}, Note{notes[1], 109}, Note{notes[2], 110}},
                  {OkButton}};
    // The notes that this closure does not need take no room.
    for (int k = 0; k < 3; ++k) {
        // Index k belongs to id 108 + k, so the second note (k = 1) is control 109.
        if (notes[k].empty()) dialog.Hide(108 + k);
    }
    dialog.Run(owner_);
}

void WindowStudyDialogs::ShowUnstableRing(const PeriodicSolution& solution)
{
    // For a 2x2 matrix of determinant 1 the trace is 2 cos(mu), hence the doubling of the stored
    // cosines. A cosine of 1.05 is shown as 2.1, which lies outside the limit of 2 that the note
    // states.
    Dialog dialog{"LATTICE  UNSTABLE",
                  {Note{"Both traces must be in range |Trace|<=2."},
                   Static{111, "Horiz. trace of single-turn matrix", FittedNumber(2 * solution.CosMuX, 11, 5)},
                   Static{112, "Vertical trace of single-turn matrix", FittedNumber(2 * solution.CosMuZ, 11, 5)}},
                  {OkButton}};
    dialog.Run(owner_);
}

CouplingTreatment WindowStudyDialogs::ChooseCouplingTreatment()
{
    // These are button ids that Run hands back, so the switch below can compare its result with
    // them directly.
    constexpr int Perturbation = 101, Exact = 102;
    Dialog dialog{"LATTICE HAS POWERED COUPLING ELEMENTS",
                  {Note{"The coupling can be treated as a perturbation of the uncoupled lattice, or exactly with the "
                        "sigma-matrix and Teng-Edwards formalisms."},
                   Note{"Tracking and maps always use the full coupled matrices."}},
                  {Button{Perturbation, "Perturbation", true}, Button{Exact, "Exact", true}}};
    // Escape and the close box choose neither, so that a heavy calculation is never started by mistake.
    switch (dialog.Run(owner_)) {
        case Perturbation: return CouplingTreatment::Perturbation;
        case Exact: return CouplingTreatment::Exact;
        default: return CouplingTreatment::Neither;
    }
}

std::optional<EmittanceInput> WindowStudyDialogs::EditEmittances(const EmittanceInput&)
{
    // The fields open with the default beam of the settings. The answer is returned without being
    // stored, so the caller decides where it goes; an empty result means the user gave up.
    const Beam& defaults = model_.Settings.DefaultBeam;
    Dialog dialog{
        "INPUT EMITTANCE DATA",
        {Edit{101, "Horiz., geometric, 1-sigma emittance, Ex [pi mm mrad]", Long(defaults.EmittanceH), 17, 16},
         Edit{102, "Vert., geometric, 1-sigma emittance, Ez [pi mm mrad]", Long(defaults.EmittanceV), 17, 16},
         Edit{103, "Number of sigma in horiz. envelope halfwidth (nsigma-x) ", AsFixed(defaults.EnvelopeSigmasH, 4), 7,
              6},
         Edit{104, "Number of sigma in vert. envelope halfwidth (nsigma-z)", AsFixed(defaults.EnvelopeSigmasV, 4), 7,
              6},
         Note{"The sigma matrix will be established with the four-dimensional, 1-sigma emittance equal to "
              "Ex*Ez [pi mm mrad]^2.  This is equivalent to the coupling being applied adiabatically to an "
              "uncoupled beam with the above emittances."},
         Note{"If the sigma matrix closure is bad, check the ends of any solenoids in the lattice.  The "
              "ends of type \"-999\" should only be used between internal subdivisions."}}};
    // Each pair is checked as soon as it has been read, so a non-positive emittance is met before
    // the sigma counts are looked at.
    return AskUntilValid(owner_, dialog, [](Input& in) {
        const auto [ex, ez] = in.Reals("Emittance", 101, 102);
        in.RequirePositive("Emittance", ex, ez);
        const auto [nx, nz] = in.Reals("# of sigma", 103, 104);
        in.RequirePositive("# of sigma", nx, nz);
        return EmittanceInput{ex, ez, nx, nz};
    });
}

bool WindowStudyDialogs::EditLineStart(LineStartKind kind)
{
    // Each kind of start has its own sequence of forms, and true means that the last of them was
    // accepted.
    switch (kind) {
        case LineStartKind::Uncoupled: return RunTwissInputDialog(owner_, model_);
        case LineStartKind::Coupled: return RunBeamTwissInputDialog(owner_, model_, false);
        case LineStartKind::Scattering:
        case LineStartKind::ScatteringCoupled:
            // Two forms in a fixed order: the beam for the scattering first, then the start
            // values. If the first returns false the second is not opened, and the line start as a
            // whole is refused.
            return RunScatteringBeamDialog(owner_, model_, kind == LineStartKind::ScatteringCoupled) &&
                   RunBeamTwissInputDialog(owner_, model_, true);
    }
    return false;
}

bool WindowStudyDialogs::Subdivide(SpaceChargeKind kind)
{
    // Incoherent space charge works on all units, coherent space charge on those with a cage. The
    // category also selects which slice limit in the options is edited.
    const bool sliced = RunSubdivisionDialog(
        owner_, model_, kind == SpaceChargeKind::Incoherent ? SliceCategory::AllUnits : SliceCategory::WithCage);
    // Redraws even when the lattice was not cut, because accepting the form recomputes the optics
    // and changes the central lattice in any case.
    if (sliced) redraw_();
    return sliced;
}

// Returns false only when the user leaves by neither OK nor the slice button; nothing has then
// been cut or recomputed. True means that the form was completed, not that units were divided: a
// plain OK and a refused cut give true as well.
bool RunSubdivisionDialog(Owner owner, Model& model, SliceCategory category)
{
    struct Form {
        const char* Units;
        const char* Suggested;  ///< [m]
        // Decides both which units are measured for the longest length shown in the form and which
        // are cut.
        LengthOf Sliced;
    };
    // Indexed by the numeric value of SliceCategory, so the rows must stay in the order of its
    // enumerators: all units, units with a cage, coupling units.
    constexpr Form forms[] = {
        {"All elements in lattice", "0.10", LengthOf::AnyUnit},
        {"ONLY with a cage-All units", "0.15", LengthOf::AnyUnit},
        {"Skew quads and solenoids", "0.05", LengthOf::CouplingUnits},
    };
    const Form& form = forms[static_cast<int>(category)];
    OpticsOptions& options = model.Options;
    // A reference into the options, so that a limit accepted below is kept there and offered again
    // the next time for the same category.
    double& limit = category == SliceCategory::AllUnits   ? options.SliceLimitIncoherent
                    : category == SliceCategory::WithCage ? options.SliceLimitCoherent
                                                          : options.SliceLimitCoupling;
    constexpr int Slice = 201;
    // Taken before the form opens, because a cut can happen inside the loop and the snapshot has
    // to hold the lattice from before it. It is written even if the user then cancels.
    SaveTempLattice(model, Snapshot::Undivided);
    Dialog dialog{"SUB-DIVISION OF LATTICE",
                  {Group{300,
                         "RECOMMENDATION:",
                         {Note{"Suggested max. element size for this calculation is :"}, Static{101, "", form.Units},
                          Static{102, "", std::string{form.Suggested} + " [m]"},
                          Static{103, "Currently, the largest size is ",
                                 FittedNumber(LongestUnitLength(model.Lattice, form.Sliced), 8, 6) + " [m]"}}},
                   Group{301,
                         "LATTICE SUB-DIVISION:",
                         {Note{"If needed - Edit limit for maximum size of slice [m]"},
                          Edit{100, "Limit for max. length of slice [m] =", AsFixed(limit, 6), 9, 8},
                          Button{Slice, "EXERCISE OPTION TO SUB-DIVIDE ?", true}}},
                   Group{302,
                         "NOTES:",
                         {Note{"- For quick or trial calculations ignore sub-division."},
                          Note{"- Accuracy depends on element size.  Try sub-dividing the element size until the "
                               "result is stable.]"}}}}};
    // Comes round again only after a limit that cannot be used; the other paths return or break.
    for (;;) {
        const int answer = dialog.Run(owner);
        if (answer != IdOk && answer != Slice) return false;
        // OK keeps the lattice undivided. Whatever was typed as the limit is not read and does not
        // reach the options.
        if (answer == IdOk) break;
        const std::optional<double> value = dialog.Real(100);
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // numbers.
        if (!value || !(*value > 0)) {
            // A missing value means unreadable text and a present one a number that is not
            // positive: typing 0 brings the second message, typing letters the first.
            ShowMessageCode(owner, value ? MessageCode::MustBePositive : MessageCode::CannotDecipher,
                            value ? "Slice" : "slice");
            continue;
        }
        // Stored before the cut is tried, so the new limit stays in the options even if the cut is
        // then refused.
        limit = *value;
        const Subdivision cut = SubdivideLongFamilies(model, form.Sliced, limit);
        // Singled out because the result can say which slice names collide; the other refusals get
        // the general text about cutting too finely.
        if (cut == SubdivisionResult::NamesMeet) {
            ShowMessage(owner, "NO ACTION!",
                        fmt::format("The lattice cannot be sub-divided.  {}", SliceNamesMeetText(cut)),
                        Icon::Information);
        } else if (cut != SubdivisionResult::Ok) {
            ShowMessage(owner, "NO ACTION!", "The lattice cannot be sub-divided so finely.", Icon::Information);
        }
        // Orbits and kicks belonged to the units as they were.
        SetResultValid(model, Result::Lattice);
        // Leaves the loop after a refused cut too, so the user does not return to the form but
        // goes on with the lattice as it is.
        break;
    }
    // Whether sliced or not, the optics of the window follows the lattice, which becomes the central one.
    if (RecomputeOptics(model, StudyOf(model.State.ModeName)) == Status::Ok) {
        // Marked only when the recomputation succeeded. A failure is not reported from here, and
        // the function still adopts the lattice and returns true.
        for (const Result result : {Result::Matrices, Result::Geometry, Result::Twiss}) SetResultValid(model, result);
    }
    AdoptAsCentralLattice(model);
    return true;
}

bool WindowStudyDialogs::EditSpaceChargeData(SpaceChargeKind kind)
{
    // References into the model, not copies: what the buttons of the form change later, such as
    // the particle energy, is seen by the reader when it runs.
    const Beam& beam = model_.Beam;
    const BeamParticle& particle = beam.Particle;
    const bool incoherent = kind == SpaceChargeKind::Incoherent;
    // The two kinds share the ids 106, 107, 108, 112, 117, 120 and 129 for the same quantities,
    // which lets one reader and one set of handlers serve both forms.
    std::vector<Control> controls{
        Static{101, "Current beam particle is a", particle.ParticleName.String()},
        Static{103, "Av. K.E./nucleon [GeV/u]", FittedNumber(particle.KineticEnergy, 12, 7)},
        Static{104, "Av. momentum/nucleon [GeV/c/u]", FittedNumber(particle.Momentum, 12, 7)},
        Edit{106,
             incoherent ? "Beam current (if bunched, enter peak )  [A]=" : "Beam current (if bunched, enter peak) [A]=",
             AsFixed(beam.BeamCurrent, 7), 13, 14},
    };
    if (incoherent) {
        controls.push_back(
            Edit{107, "Hor. 1-sigma geom. emit., Ex [Pi mm mrad] =", AsFixed(beam.EmittanceH, 7), 11, 10});
        controls.push_back(
            Edit{108, "Vert. 1-sigma geom.emit., Ez [Pi mm mrad] =", AsFixed(beam.EmittanceV, 7), 11, 10});
        controls.push_back(Edit{129, "FULL momentum spread of beam =", AsFixed(beam.MomentumSpread, 7), 11, 10});
    }
    if (!incoherent) {
        // Without a question about images, the cage question is visible from the start here. In
        // the incoherent form the same radios stay hidden until images are asked for.
        controls.push_back(Group{114, "Is there an RF cage around the beam?", {Radio{112, "Yes"}, Radio{113, "No"}}});
    } else {
        controls.push_back(
            Group{111, "Do you wish to include image forces ?", {Radio{109, "Yes"}, Radio{110, "No", true}}});
        // Empty on purpose: ApplyCageRule fills it with the cage question, or with the remark that
        // no data is needed, when 109 or 110 is chosen.
        controls.push_back(Note{"", 115});
        controls.push_back(Group{114, "", {Radio{112, "Yes"}, Radio{113, "No"}}});
    }
    controls.push_back(Note{"", 119});
    controls.push_back(Group{118, "Cage to beam clearance", {Radio{116, "Const."}, Radio{117, "Scaled"}}});
    controls.push_back(Note{"", 121});
    // Opens with the same 0.02 m that the reader uses without a cage and that ApplyFallback sets.
    controls.push_back(Edit{120, "[m] =", "0.02", 13, 14});
    if (!incoherent) {
        // The beam of a cage, row by row: Ex, its sigmas, Ez, its sigmas, the spread.
        controls.push_back(Edit{107, "Hor. 1-sigma emit. Ex [Pi mm mrad] = ", AsFixed(beam.EmittanceH, 5), 10, 9});
        controls.push_back(Edit{140, "# sigmax =", AsFixed(beam.EnvelopeSigmasH, 4), 7, 6});
        controls.push_back(Edit{108, "Ver. 1-sigma emit. Ez [Pi mm mrad] = ", AsFixed(beam.EmittanceV, 5), 10, 9});
        controls.push_back(Edit{141, "# sigmaz =", AsFixed(beam.EnvelopeSigmasV, 4), 7, 6});
        controls.push_back(Edit{129, "FULL momentum spread of beam =", AsFixed(beam.MomentumSpread, 5), 10, 9});
    }
    controls.push_back(
        Columns{{{Button{102, "Change beam particle?"}},
                 {Button{105, "Change KE/momentum ?"}},
                 {Button{128, incoherent ? "Aid -  Converts # particles > [A]" : "Aid - Converts particle # > [A]"}}}});
    if (incoherent) {
        // Index 3 puts the note after the controls 101, 103 and 104 and directly before the
        // current field 106. Another control added among the first three moves this position.
        controls.insert(controls.begin() + 3, Note{DistributionText(beam.DistributionFormFactor), 127});
        controls.push_back(Button{126, "Change beam distribution?"});
    }
    Dialog dialog{incoherent ? "INCOHERENT  SPACE  CHARGE  DATA" : "COHERENT  SPACE  CHARGE  DATA",
                  std::move(controls)};
    // This button just explains where to go; neither the model nor the form changes.
    dialog.OnChange(102, [](Dialog& d) {
        ShowMessage(d, "CHANGE",
                    "To change beam particle: Quit this dialog box and click on \"Select Beam Particle...\" in the "
                    "Options Menu.",
                    Icon::Information);
    });
    // The nested dialog works on the model, so both texts, which were formatted when the form was
    // built, have to be refreshed afterwards.
    dialog.OnChange(105, [this](Dialog& d) {
        RunChangeKineticEnergyDialog(d, model_);
        d.SetText(103, FittedNumber(model_.Beam.Particle.KineticEnergy, 12, 7));
        d.SetText(104, FittedNumber(model_.Beam.Particle.Momentum, 12, 7));
    });
    if (incoherent) {
        dialog.OnChange(126, [this](Dialog& d) {
            // Written to the working beam and the default beam together, and at once, so
            // cancelling the form later does not bring the old distribution back.
            model_.Beam.DistributionFormFactor = model_.Settings.DefaultBeam.DistributionFormFactor =
                RunDistributionDialog(d);
            d.SetText(127, DistributionText(model_.Beam.DistributionFormFactor));
        });
    }
    dialog.OnChange(128, [this](Dialog& d) {
        RunParticleCurrentDialog(d, model_);
        // Puts the model's current into the field even if nothing was converted, which replaces a
        // number typed there but not yet accepted.
        d.SetNumber(106, AsFixed(model_.Beam.BeamCurrent, 7));
    });
    const std::span<const CageRule> rules =
        incoherent ? std::span<const CageRule>{IncoherentCageRules} : std::span<const CageRule>{CoherentCageRules};
    for (const CageRule& rule : rules) {
        // Capturing the rule by reference is sound because it refers to an element of a table at
        // namespace scope, which outlives the dialog.
        dialog.OnChange(rule.Radio, [this, &rule](Dialog& d) {
            if (rule.Radio == 109 && model_.Options.OffAxisOpticsOn) {
                // Images need the central orbit: the choice is refused.
                ApplyCageRule(d, OffAxisRefusal);
                // Moves the choice back to No, so that the reader later finds 109 unchecked and
                // reports that images are not wanted.
                d.SetChecked(109, false);
                d.SetChecked(110);
                return;
            }
            // Applies the rule only if the button is the chosen one at that moment, so a change
            // that switches it off does not open its questions.
            if (d.Checked(rule.Radio)) ApplyCageRule(d, rule);
        });
    }
    // Each run starts from the radio buttons as described, with what they leave out hidden.
    for (const int id : incoherent ? std::vector{112, 113, 114, 116, 117, 118, 119, 120, 121}
                                   : std::vector{107, 108, 129, 140, 141, 116, 117, 118, 119, 120, 121}) {
        // Hides without a lookup, unlike ApplyCageRule, so each list may contain only ids that its
        // own form really has.
        dialog.Hide(id);
    }
    // In the order of the dialogs: the incoherent one reads the beam first and the cage last, the coherent one reads
    // the beam only for the images in a cage.
    const auto read = [incoherent, &beam](Input& in) {
        const double current = in.Real("Beam current", 106);
        in.RequireNonNegative("Beam current", current);
        const auto readGap = [&in](bool cage) {
            // The gap field stays unread without a cage: it is then hidden, and a faulty text left
            // in it must not block the form. The 2 cm are passed on instead.
            if (!cage) return 0.02;
            const double gap = in.Real("Beam-cage sep.", 120);
            in.RequirePositive("Beam-cage sep.", gap);
            return gap;
        };
        const auto readEmittances = [&in] {
            const auto [ex, ez] = in.Reals("Emittance", 107, 108);
            in.RequirePositive("Emittance", ex, ez);
            return std::pair{ex, ez};
        };
        const auto readSpread = [&in] {
            const double spread = in.Real("dp/p", 129);
            in.RequireNonNegative("dp/p", spread);
            return spread;
        };
        // Only Yes and Scaled are looked at. No choice at all therefore counts as no cage, and
        // with a cage as a constant clearance.
        const bool cage = in.Checked(112), scaled = in.Checked(117);
        if (incoherent) {
            const auto [ex, ez] = readEmittances();
            const double spread = readSpread();
            const double gap = readGap(cage);
            // The tuple always holds both kinds so that the two branches return the same type. The
            // half that does not apply is default-built, and the caller must not use it.
            return std::tuple{IncoherentSpaceChargeInput{current, ex, ez, spread, in.Checked(109), cage, scaled, gap},
                              CoherentSpaceChargeInput{}};
        }
        const double gap = readGap(cage);
        // Starts from the beam as the model has it. Without a cage the beam fields are hidden and
        // unread, so these values pass through unchanged.
        CoherentSpaceChargeInput coherent{
            current,
            cage,
            scaled,
            gap,
            EmittanceInput{beam.EmittanceH, beam.EmittanceV, beam.EnvelopeSigmasH, beam.EnvelopeSigmasV},
            beam.MomentumSpread};
        // With a cage the four widths and the spread are replaced by what the form says. They are
        // gathered in the local input, so the model is still untouched if one of them is faulty.
        if (cage) {
            const auto [ex, ez] = readEmittances();
            const auto [nx, nz] = in.Reals("# of sigma", 140, 141);
            in.RequirePositive("# of sigma", nx, nz);
            coherent.Beam = {ex, ez, nx, nz};
            coherent.MomentumSpread = readSpread();
        }
        return std::tuple{IncoherentSpaceChargeInput{}, coherent};
    };
    std::optional<std::invoke_result_t<decltype(read)&, Input&>> input;
    while (!input) {
        // Leaving without OK applies none of the fields, though what the buttons have already
        // changed in the model remains.
        if (dialog.Run(owner_) != IdOk) return false;
        // `input` is filled only after read has returned, so a fault leaves it empty and the loop
        // shows the same dialog again with what the user typed.
        const auto fault = detail::Attempt([&](Input& in) { input.emplace(read(in)); }, dialog);
        // Giving up after a fault differs from cancelling: the field at fault gets its fallback in
        // the model, while the other fields of the form are discarded.
        if (fault && !RetryAfter(owner_, *fault)) {
            ApplyFallback(model_, kind, fault->Detail);
            return false;
        }
    }
    // Uses the half of the tuple that read filled for this kind.
    if (incoherent) {
        ApplyIncoherentSpaceChargeInput(model_, std::get<0>(*input));
    } else {
        ApplyCoherentSpaceChargeInput(model_, std::get<1>(*input));
    }
    return true;
}

ConvergenceAnswer WindowStudyDialogs::ReviewConvergence(SpaceChargeConvergence& run)
{
    constexpr int MoreCycles = 103, ChangeCurrent = 104;
    const bool offAxis = model_.Options.OffAxisOpticsOn;
    Dialog dialog{
        offAxis ? "COMPUTING OFF-AXIS MATRICES FOR SPACE CHARGE" : "COMPUTING  MATRICES  FOR  SPACE  CHARGE",
        {Static{101, "Cycle number", fmt::format("{:4}", run.CycleCount)},
         Static{102, "Quality-convergence factor", FactorText(run)},
         Note{"[The quality-convergence factor should be << 1]"},
         Columns{{{Button{MoreCycles, "Make 3 more cycles"}}, {Button{ChangeCurrent, "Reduce/Increase beam current"}}}},
         Note{"NOTES:"}, Note{"-If unstable first try reducing the current, or changing"},
         Note{"the emittances, momentum spread, energy or tune."},
         Note{"-To approach space-charge limit increase current slowly."}},
        {Button{IdOk, "OK. Accept convergence", true},
         Button{IdCancel, offAxis ? "Cancel. RESET on-axis" : "Cancel. RESET zero sp.ch.", true}}};
    // Shared by both buttons: warns first if the new state is unstable, then refreshes the two
    // numbers. It does not run when the dialog opens, so the state handed in is shown without a
    // warning from here.
    const auto update = [this, &run](Dialog& d) {
        if (const auto message = InstabilityMessage(run)) Tell(*message);
        d.SetText(101, fmt::format("{:4}", run.CycleCount));
        d.SetText(102, FactorText(run));
    };
    // `run` belongs to the caller and is advanced in place, so the cycles made here are still in
    // it after the dialog closes.
    dialog.OnChange(MoreCycles, [this, &run, update](Dialog& d) {
        RunMoreSpaceChargeCycles(model_, StudyOf(model_.State.ModeName), run);
        update(d);
    });
    dialog.OnChange(ChangeCurrent, [this, &run, update](Dialog& d) {
        Dialog current{"CHANGE  BEAM CURRENT",
                       {Edit{101, "Beam current [A] = ", AsFixed(model_.Beam.BeamCurrent, 8), 15, 14}}};
        const auto value = AskUntilValid(d, current, [](Input& in) {
            const double amps = in.Real("Current", 101);
            in.RequireNonNegative("Current", amps);
            return amps;
        });
        // Cancelling the small form leaves the run and the current alone, so there is nothing to
        // refresh.
        if (!value) return;
        ChangeSpaceChargeCurrent(model_, StudyOf(model_.State.ModeName), run, *value);
        update(d);
    });
    // Closing in any way other than OK asks for a reset. The reset itself is the caller's work;
    // the cycles run here are not undone at this point.
    return dialog.Run(owner_) == IdOk ? ConvergenceAnswer::Accept : ConvergenceAnswer::Reset;
}

bool WindowStudyDialogs::ConfirmSpaceChargeBeam()
{
    const Beam& beam = model_.Beam;
    // The Gaussian factors are k²/2 for a truncation at k sigma.
    constexpr std::pair<double, const char*> Names[] = {
        {1.0, "Uniform 2-D distrib. with elliptical boundary"},
        {1.2, "Elliptic 2-D distrib. with elliptical boundary"},
        {1.33, "Parabolic 2-D distrib. with elliptical boundary"},
        {2.0, "Gaussian 2-D distrib., trunc. +/- 2.0 sigma"},
        {3.125, "Gaussian 2-D distrib., trunc. +/- 2.5 sigma"},
        {4.5, "Gaussian 2-D distrib., trunc. +/- 3.0 sigma"},
        {6.125, "Gaussian 2-D dsitrib., trunc. +/- 3.5 sigma"},
    };
    // Used for a factor that is not in the table: 1.5, for example, keeps this wording, while 4.5
    // (3 squared over 2) is replaced by the Gaussian text for 3 sigma.
    std::string name = "Distribution of form factor " + Fixed(beam.DistributionFormFactor, 3);
    for (const auto& [factor, text] : Names) {
        // Exact equality is meant: a factor such as 1.33 must have been set from the same decimal
        // value to be recognised.
        if (factor == beam.DistributionFormFactor) name = text;
    }
    // Shows the beam in texts and notes without a single editable field, because the envelope must
    // use the values that the space-charge calculation was made with.
    Dialog dialog{
        "PARAMETERS  FOR  ENVELOPE  WITH  INCOH.  SPACE  CHARGE",
        {Static{101, "Horiz. 1-sigma emittance, Ex [Pi mm mrad]", FixedOrScientific(beam.EmittanceH, 14, 8)},
         Static{102, "Vert. 1-sigma emittance, Ez [Pi mm mrad]", FixedOrScientific(beam.EmittanceV, 14, 8)},
         Note{name, 103},
         Static{104, "Number of rms. in the beam half-widths",
                IsRing(model_) ? FittedNumber(beam.EnvelopeSigmasH, 7, 4) : FittedNumber(beam.EnvelopeSigmasH, 5, 2)},
         Static{105, "Mean momentum deviation ", FittedNumber(beam.MomentumDeviation, 14, 6)},
         Static{106, "Full relative momentum spread for a stack", FittedNumber(beam.MomentumSpread, 14, 6)},
         Note{"ENVELOPE PARAMETERS CANNOT BE CHANGED WITHOUT DESTROYING THE SELF-CONSISTENCY OF THE SPACE "
              "CHARGE CALCULATION !"},
         Note{"TO CHANGE PARAMETERS RE-ENTER THE INCOHERENT SPACE ROUTINE AND RE-CALCULATE."}}};
    // True lets the caller go on with this beam; nothing is stored either way.
    return dialog.Run(owner_) == IdOk;
}

std::optional<EnvelopeBeam> WindowStudyDialogs::EditEnvelopeBeam(const EnvelopeBeam& current)
{
    // An empty mean deviation says that the trajectory has already fixed it. The form then shows a
    // note in place of field 109, and the reader must not ask for that field.
    const bool withMean = current.MomentumDeviation.has_value();
    std::vector<Control> controls{Edit{105,
                                       withMean ? "Horiz., geometric, 1-sigma emittance, Ex [pi mm mrad]"
                                                : "Horiz., 1-sigma, geometric. emittance,  Ex [pi mm mrad]",
                                       Long(current.Widths.EmittanceH), 17, 17},
                                  Edit{106,
                                       withMean ? "Vert., geometric, 1-sigma emittance, Ez [pi mm mrad]"
                                                : "Vert., 1-sigma, geometric emittance,  Ez [pi mm mrad]",
                                       Long(current.Widths.EmittanceV), 17, 17},
                                  Edit{107, "Number of sigma in horiz. envelope halfwidth (nsigma-x) ",
                                       AsFixed(current.Widths.EnvelopeSigmasH, 4), 7, 7},
                                  Edit{108, "Number of sigma in vert. envelope halfwidth (nsigma-z)",
                                       AsFixed(current.Widths.EnvelopeSigmasV, 4), 7, 7}};
    if (withMean) {
        controls.push_back(Edit{109, "Mean relative momentum deviation", Long(*current.MomentumDeviation), 17, 17});
    } else {
        controls.push_back(Note{"[ Mean momentum deviation already specified for the trajectory. ]"});
    }
    controls.push_back(Edit{110, "FULL relative momentum spread for a stack", Long(current.MomentumSpread), 17, 17});
    Dialog dialog{"INPUT  FOR  ENVELOPES", std::move(controls)};
    return AskUntilValid(owner_, dialog, [withMean](Input& in) {
        const auto [ex, ez] = in.Reals("Emittance", 105, 106);
        in.RequirePositive("Emittance", ex, ez);
        const auto [nx, nz] = in.Reals("# of sigma", 107, 108);
        in.RequirePositive("# of sigma", nx, nz);
        // Leaves the mean deviation empty, so a caller that passed none gets none back and keeps
        // the value of its trajectory.
        EnvelopeBeam beam{.Widths = {ex, ez, nx, nz}};
        // Reads the field under the same condition under which it was added. The sign is not
        // checked, since a mean deviation can go either way.
        if (withMean) beam.MomentumDeviation = in.Real("relative dp/p", 109);
        beam.MomentumSpread = in.Real("full dp/p", 110);
        return beam;
    });
}

void RunParticleCurrentDialog(Owner owner, Model& model)
{
    // Picks the wording: a ring is asked for the total number of particles, a line for the number
    // per metre. The conversions below receive the same study, so the number must be given in the
    // sense that the label states.
    const bool ring = CountsParticlesInRing(model, StudyOf(model.State.ModeName));
    Dialog dialog{
        "CONVERT PARTICLE # TO BEAM CURRENT",
        {Note{ring ? "FOR A CLOSED RING:" : "FOR A LINE OR MATCHED SECTION:"},
         Edit{101, ring ? "Enter total number of particles in beam " : "Enter the line density in [particles/m ]",
              AsScientific(ParticlesOfBeamCurrent(model, StudyOf(model.State.ModeName), model.Beam.BeamCurrent), 5), 13,
              12},
         Button{102, "Compute beam current"},
         Static{103, "Beam current [A]", FittedNumber(model.Beam.BeamCurrent, 12, 7)}},
        {OkButton}};
    // Converts on each press and keeps the dialog open, so several numbers can be tried; the last
    // good one remains in the model.
    dialog.OnChange(102, [&model](Dialog& d) {
        const std::optional<double> count = d.Real(101);
        // Zero is accepted. A negative number and unreadable text are both refused, each with its
        // own message.
        if (!count || *count < 0) {
            ShowMessageCode(d, count ? MessageCode::MustBePositive : MessageCode::CannotDecipher,
                            count ? "Particle no." : "particle no.");
            // Wipes the earlier result so that it is not read as the answer to the refused number.
            // The current in the model stays as it was.
            d.SetText(103, "     ?      ");
            return;
        }
        // Stored at once rather than on OK, which is why the space-charge form simply copies the
        // model's current after this dialog.
        model.Beam.BeamCurrent = BeamCurrentOfParticles(model, StudyOf(model.State.ModeName), *count);
        d.SetText(103, FittedNumber(model.Beam.BeamCurrent, 12, 7));
        d.Focus(101);
    });
    // The result of Run is not needed: closing the dialog neither stores nor takes back anything.
    dialog.Run(owner);
}

}  // namespace kesta::ui
