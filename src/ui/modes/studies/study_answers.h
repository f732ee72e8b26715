// The dialogs and message boxes with which a window answers the sequences of the ring and line studies.
#pragma once

#include <functional>

#include "core/studies/study_dialogs.h"
#include "platform/owner.h"

namespace kesta::ui {

class WindowStudyDialogs : public StudyDialogs {
public:
    /// `redraw` repaints the owner's panes in full.
    WindowStudyDialogs(platform::Owner owner, Model& model, std::function<void()> redraw)
        : owner_{owner}, model_{model}, redraw_{std::move(redraw)}
    {
    }

    void Tell(StudyMessage message) override;
    bool Ask(StudyQuestion question) override;
    void Redraw() override { redraw_(); }

    bool ConfirmMachineKindChange(std::string_view previousKind, Mode mode) override;
    void ShowClosureReport(const Survey& survey, bool overrideMode) override;
    void ShowUnstableRing(const PeriodicSolution& solution) override;
    CouplingTreatment ChooseCouplingTreatment() override;
    std::optional<EmittanceInput> EditEmittances(const EmittanceInput& current) override;
    bool EditLineStart(LineStartKind kind) override;

    bool Subdivide(SpaceChargeKind kind) override;
    bool EditSpaceChargeData(SpaceChargeKind kind) override;
    ConvergenceAnswer ReviewConvergence(SpaceChargeConvergence& run) override;

    bool ConfirmSpaceChargeBeam() override;
    std::optional<EnvelopeBeam> EditEnvelopeBeam(const EnvelopeBeam& current) override;

private:
    platform::Owner owner_;
    Model& model_;
    std::function<void()> redraw_;
};

/// The units that a sub-division before a calculation cuts, with the limit of their length that it remembers.
enum class SliceCategory {
    AllUnits,       ///< for incoherent space charge
    WithCage,       ///< for coherent space charge
    CouplingUnits,  ///< skew quadrupoles and solenoids, for the coupling calculations
};

/// "SUB-DIVISION OF LATTICE": cuts the units of the category that are longer than the limit typed, if the user
/// asks; on OK, sliced or not, the optics is worked out again and the lattice becomes the window's central one.
/// False if cancelled. The caller redraws.
bool RunSubdivisionDialog(platform::Owner owner, Model& model, SliceCategory category);

/// "CONVERT PARTICLE # TO BEAM CURRENT": the number of particles in a ring, or per metre of a line, gives the beam
/// current.
void RunParticleCurrentDialog(platform::Owner owner, Model& model);

}  // namespace kesta::ui
