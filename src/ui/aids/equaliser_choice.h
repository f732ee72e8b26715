// The shaped foil and its energy equaliser as the scattering law asks for them, with the partition factor that shares
// the scattering between the two chosen in a dialog until the user has finished.
#pragma once

#include <functional>

#include "core/model/model.h"
#include "platform/window.h"

namespace kesta::ui {

/// Computes the profiles and has `show` display them after each computation: the foil alone where the angle map has
/// a region without scattering on an axis (after a note) or the law is uniform; else the partition factor is asked
/// for ("OPTIMISE ENERGY EQUALISER", at most `typed` characters) until "Finished", a cancel or a refused
/// "DEGENERATE" question ends it.
void ChooseEnergyEqualiser(platform::Window& owner, Model& model, int typed, const std::function<void()>& show);

/// Computes the profiles for the law and partition factor as they stand, asking "DEGENERATE" where a single material
/// would have to do; false if that question is refused.
bool ComputeProfilesAsking(platform::Window& owner, Model& model);

}  // namespace kesta::ui
