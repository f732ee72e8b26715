// The dialog that switches on tracking with incoherent space charge: the beam current, and how many beamlets of 100
// macro-particles carry it; and the cutting of the lattice into units short enough for the kicks.
#pragma once

#include <functional>
#include <optional>

#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

/// The step figure of merit of a lattice: the largest L·√γ of any unit of length, in either plane, with the Twiss
/// values at its entry; 0 when no unit has a length.
double StepFigureOfMerit(const Model& model);

struct SpaceChargeTrackingHelp {
    std::function<void(platform::Owner)> CurrentAid;  ///< converts a number of particles into a current
    /// Cuts the lattice until the figure is below the target, and answers the figure then.
    std::function<double(platform::Owner, double target)> Subdivide;
};

/// The current [A] of one macro-particle; none when cancelled.
std::optional<double> RunSpaceChargeTrackingDialog(platform::Owner owner, Model& model,
                                                   const SpaceChargeTrackingHelp& help);

}  // namespace kesta::ui
