// A user who answers the study commands from a script, and keeps what he was told.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "core/model/points.h"
#include "core/studies/study_dialogs.h"

namespace kesta::test {

// Pass it to a study in place of real dialogs: set the script members before the study runs and
// read the records after it. It keeps a reference to the model, which must outlive it.
class ScriptedDialogs : public StudyDialogs {
public:
    explicit ScriptedDialogs(Model& model) : model_{model} {}

    // The script. Each answer defaults to what a user who agrees to everything would give.
    bool MachineKindChange = true;
    CouplingTreatment Coupling = CouplingTreatment::Perturbation;
    // Returned whatever values the study proposes.
    std::optional<EmittanceInput> Emittances = EmittanceInput{1, 1, 2, 2};
    // A question without an entry here is answered yes, so a test lists only its refusals.
    std::map<StudyQuestion, bool> Answers;
    /// The start values and their unit; none cancels. Unset, the shown values are taken as they stand.
    std::optional<std::pair<int, TwissPoint>> LineStart;
    // Takes precedence over `LineStart`: the request is still recorded, but the model stays as it
    // was.
    bool CancelLineStart = false;
    std::function<bool(SpaceChargeKind)> OnSubdivide = [](SpaceChargeKind) { return true; };
    std::function<bool(SpaceChargeKind)> OnSpaceChargeData = [](SpaceChargeKind) { return true; };
    // The run is passed by mutable reference, so a script can alter it as well as choose the
    // answer.
    std::function<ConvergenceAnswer(SpaceChargeConvergence&)> OnConvergence = [](SpaceChargeConvergence&) {
        return ConvergenceAnswer::Accept;
    };
    bool SpaceChargeBeamConfirmed = true;
    std::function<std::optional<EnvelopeBeam>(const EnvelopeBeam&)> OnEnvelopeBeam = [](const EnvelopeBeam& beam) {
        return std::optional{beam};
    };

    // What happened.
    std::vector<StudyMessage> Told;
    std::vector<StudyQuestion> Asked;
    std::vector<LineStartKind> LineStartsAsked;
    // Holds the last solution shown; stays empty if no unstable ring was reported.
    std::optional<PeriodicSolution> UnstableRingShown;
    int ClosureReports = 0;
    int Convergences = 0;

    // True if the message came at least once; order and repeats can be read from `Told`.
    bool WasTold(StudyMessage message) const { return std::ranges::find(Told, message) != Told.end(); }

    void Tell(StudyMessage message) override { Told.push_back(message); }
    bool Ask(StudyQuestion question) override
    {
        // Recorded before the answer is looked up, so refused questions are listed too.
        Asked.push_back(question);
        return Answers.contains(question) ? Answers.at(question) : true;
    }
    void Redraw() override {}
    bool ConfirmMachineKindChange(std::string_view, Mode) override { return MachineKindChange; }
    void ShowClosureReport(const Survey&, bool) override { ++ClosureReports; }
    void ShowUnstableRing(const PeriodicSolution& solution) override { UnstableRingShown = solution; }
    CouplingTreatment ChooseCouplingTreatment() override { return Coupling; }
    std::optional<EmittanceInput> EditEmittances(const EmittanceInput&) override { return Emittances; }
    bool EditLineStart(LineStartKind kind) override
    {
        LineStartsAsked.push_back(kind);
        if (CancelLineStart) return false;
        const auto [unit, values] =
            LineStart.value_or(std::pair{model_.Start.TwissStartUnit, model_.Start.TwissStartValues});
        // An accepted start is written straight into the trajectory start unit and the Twiss
        // table. `Start` itself is only read, so a scripted `LineStart` does not change the values
        // that a later call falls back on.
        model_.Orbit.TrajectoryStartUnit = unit;
        PutTwissPoint(model_.Twiss, unit, values);
        return true;
    }
    bool Subdivide(SpaceChargeKind kind) override { return OnSubdivide(kind); }
    bool EditSpaceChargeData(SpaceChargeKind kind) override { return OnSpaceChargeData(kind); }
    ConvergenceAnswer ReviewConvergence(SpaceChargeConvergence& run) override
    {
        // Counted before the callback, which therefore sees 1 on its first call.
        ++Convergences;
        return OnConvergence(run);
    }
    bool ConfirmSpaceChargeBeam() override { return SpaceChargeBeamConfirmed; }
    std::optional<EnvelopeBeam> EditEnvelopeBeam(const EnvelopeBeam& current) override
    {
        return OnEnvelopeBeam(current);
    }

private:
    Model& model_;
};

}  // namespace kesta::test
