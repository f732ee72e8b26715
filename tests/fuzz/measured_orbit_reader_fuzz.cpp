// The measured-orbit reader on any bytes: it never fails on its own account, a refused file changes nothing, and what
// it accepts gives each monitor of the plane one reading, which reads back the same once written out.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "core/orbits/measured_orbit_file.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fputs(what, stderr);
    std::fputc('\n', stderr);
    std::abort();
}

/// Horizontal monitors at units 1, 3 and 5, vertical ones at 3 and 4.
kesta::Model& MonitorModel()
{
    using namespace kesta;
    static const std::unique_ptr<Model> model = [] {
        auto made = std::make_unique<Model>();
        const Unit drift{.UnitType = UnitKind::Drift, .UnitLength = 1};
        SetUnits(made->Lattice, std::vector<Unit>{{.UnitType = UnitKind::HPickup},
                                                  drift,
                                                  {.UnitType = UnitKind::HVPickup},
                                                  {.UnitType = UnitKind::VPickup},
                                                  {.UnitType = UnitKind::HPickup},
                                                  drift});
        made->Orbit.OrbitX[2] = {1, 2};
        made->Orbit.KickArray[2] = {3, 4};
        return made;
    }();
    return *model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kesta;
    const std::string_view bytes{reinterpret_cast<const char*>(data), size};
    // One model for all inputs, whose orbit and flags are put back after each; a whole model is too large to copy.
    Model& model = MonitorModel();
    static const Orbit kept = model.Orbit;
    static const ResultFlags flags = model.State.ResultValid;
    for (const Plane plane : BothPlanes) {
        const MeasuredOrbit read = ReadMeasuredOrbit(model, plane, bytes);
        if (read.Fault != MeasuredOrbitFault::None) {
            if (!(model.Orbit == kept) || !(model.State.ResultValid == flags)) Fail("a refused file changed the orbit");
            continue;
        }
        const std::size_t monitors = plane == Plane::Horizontal ? 3 : 2;
        if (read.Readings.size() != monitors) Fail("an accepted file does not give every monitor one reading");
        std::string written;
        for (const MonitorReading& reading : read.Readings) {
            const Coordinate& point = InPlane(plane, model.Orbit.OrbitX, model.Orbit.OrbitZ)[reading.Unit];
            if (!(point.Position == reading.Position)) Fail("a reading is not where its monitor is");
            written += fmt::format("{}\r\n", reading.Position);
        }
        if (model.Orbit.KickArray[2] != Kick{}) Fail("the kicks were not cleared");
        if (ParseMeasuredOrbit(model.Lattice, plane, written).Readings != read.Readings) {
            Fail("the readings do not read back");
        }
        model.Orbit = kept;
        model.State.ResultValid = flags;
    }
    return 0;
}
