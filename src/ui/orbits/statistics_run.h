// A statistics run as the user sees it: the progress box on the window that asked for it, the right mouse button
// to stop it, and the messages of a run that made no data or left machines out.
#pragma once

#include <functional>

#include "core/model/model.h"
#include "core/orbits/statistics_runs.h"
#include "platform/window.h"

namespace kesta::ui {

/// A run of `kind` made by `make`, with the kind's progress box on `window`, the right button to stop it and a seed
/// of the clock.
StatisticsRun RunWithProgress(platform::Window& window, StatisticsKind kind,
                              const std::function<StatisticsRun(RandomGenerator&, const StatisticsProgress&)>& make);

/// Runs the kind that `kind` names ("TS", "CS", "CC", "ES", "BS") with the settings of `model.Statistics`, from a seed
/// of the clock, and keeps its data set. True when it made data; otherwise the user has been told why, if there is
/// something to tell.
bool RunStatistics(platform::Window& window, Model& model, StatisticsKind kind);

}  // namespace kesta::ui
