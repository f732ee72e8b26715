// The fit dialogs of the ring and line windows. Each copies the arrays it varies as it opens; OK keeps the values of
// the last Compute with their optics, "Reset original values" (or Cancel in an input message) puts the copies back
// and works out the optics again. Action codes, result flags and the table on show are the caller's.
#pragma once

#include "core/fits/fit_quantities.h"
#include "core/model/model.h"
#include "platform/owner.h"

namespace kesta::ui {

/// Tunes of a closed ring in the ring window, else phase advances, with two gradient units.
void RunTuneFit(platform::Owner owner, Model& model);
/// Tunes and Dx and, with `slope`, dDx/ds at one unit of a closed ring, with three or four gradient units.
void RunTunesDispersionFit(platform::Owner owner, Model& model, bool slope);
/// Chromaticities with two sextupole units.
void RunChromaticityFit(platform::Owner owner, Model& model);

enum class [[nodiscard]] FitResult{Accepted = 1, Reset = 2, Failed = 3};

/// C (two units) or C and K (four units) at the observer. On OK the correctors' shares go to the fit settings.
FitResult RunCouplingFit(platform::Owner owner, Model& model, const CouplingObservation& where, bool withSum);
/// C, K and the normal-mode tunes with four coupling and two gradient units; the optics afterwards.
FitResult RunCouplingWithTunesFit(platform::Owner owner, Model& model, const CouplingObservation& where);
/// R13, R14, R23, R24 of the one-turn matrix at the observer to 0 with four coupling units; afterwards the
/// Twiss functions, sigma matrices and normal modes. `Failed` if the normal modes are not stable.
FitResult RunDecouplingFit(platform::Owner owner, Model& model, int observer);
/// The same with the normal-mode tunes set by two gradient units.
FitResult RunDecouplingWithTunesFit(platform::Owner owner, Model& model, int observer);

}  // namespace kesta::ui
