// Drawing a graph's curve: one wide pen over 5000 points, on a window of a large screen; and a curve that swings
// across its height at every point, as the betatron functions of a long ring do, on a very large screen.
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/canvas.h"
#include "platform/detail/native.h"
#include "platform/window.h"
#include "qt_application.h"

namespace {

/// Strokes a sine of 5000 points, `swing` radians apart, across a window of the screen's size, with the pen's width
/// on the program's screen as the argument.
void StrokeSine(benchmark::State& state, int width, int height, double middle, double swing,
                kesta::platform::Color colour)
{
    kesta::bench::Application();
    kesta::platform::Window window("GRAPH", 740);
    QWidget* widget = kesta::platform::detail::NativeWidget(&window);
    widget->setGeometry(0, 0, width, height);
    widget->show();
    QCoreApplication::processEvents();
    std::vector<kesta::platform::Point> curve;
    for (int i = 0; i < 5000; ++i) {
        curve.push_back({125 + 850.0 * i / 4999, middle + 140 * std::sin(i * swing)});
    }
    for (auto _ : state) {
        kesta::platform::Canvas canvas = window.Draw();
        canvas.Select(kesta::platform::Pen{colour, static_cast<int>(state.range(0))});
        canvas.Polyline(curve);
    }
}

void Polyline5000(benchmark::State& state)
{
    StrokeSine(state, 1920, 1080, 160, 0.01, kesta::platform::Rgb(0x0000ff));
}
BENCHMARK(Polyline5000)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond);

/// Argument: the pen's width on the program's screen (1 is 3 device pixels here).
void SwingingPolyline5000(benchmark::State& state)
{
    StrokeSine(state, 3840, 2160, 300, 1.3, kesta::platform::Rgb(0xffff00));
}
BENCHMARK(SwingingPolyline5000)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
