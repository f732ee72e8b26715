// The progress box of a statistics run in its window: a bar that grows with the machines made, and the right button
// that stops the run between two machines.
#pragma once

#include <memory>
#include <string_view>

#include "core/orbits/statistics_runs.h"
#include "platform/long_run.h"
#include "platform/window.h"

namespace kesta::ui {

/// Held while the run goes on, with the hourglass on show; `Look` is the run's progress callback.
class StatisticsProgressBox {
public:
    StatisticsProgressBox(platform::Window& window, std::string_view title);

    /// Draws the bar up to `done` of `total` machines; false once the right button has gone down.
    bool Look(int done, int total);
    StatisticsProgress Callback()
    {
        return [this](int done, int total) { return Look(done, total); };
    }

private:
    platform::Window& window_;
    std::string_view title_;
    platform::BusyCursor busy_;
    platform::LongRun run_;
    int drawn_ = 0;
};

}  // namespace kesta::ui
