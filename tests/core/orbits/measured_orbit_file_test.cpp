/*
 * Feeds short texts to the reader of measured orbits and checks which monitor receives which
 * number, which fault is reported and what the model holds afterwards. A table of cases runs
 * against a small line with three monitors, each row on a model of its own, because a good read
 * replaces the orbit. A failed read must leave the orbit as it was, which is checked against a
 * copy taken before the call.
 */
#include "core/orbits/measured_orbit_file.h"

#include <gtest/gtest.h>

#include "support/lattices.h"

namespace kesta {
namespace {

/// Horizontal monitors at units 2, 4 and 6, of which 4 also reads vertically.
Model MonitoredLine()
{
    const Unit drift = test::Drift("D", 1);
    Model model = test::ModelOf({drift,
                                 {.UnitType = UnitKind::HPickup},
                                 drift,
                                 {.UnitType = UnitKind::HVPickup},
                                 drift,
                                 {.UnitType = UnitKind::HPickup},
                                 drift});
    // Unit 3 is a drift, so no reading belongs to it. Its stale orbit and kick show that a good
    // read clears them and that a failed one keeps them.
    model.Orbit.OrbitX[3] = {0.5, 0.5};
    model.Orbit.KickArray[3] = {1e-3, 1e-3};
    return model;
}

TEST(MeasuredOrbitFile, GivesEachMonitorItsReading)
{
    struct Case {
        const char* name;
        Plane plane;
        // A view carries its own length, so the row with a zero byte can pass two bytes where a
        // plain C string would end after the first.
        std::string_view bytes;
        MeasuredOrbitFault fault;
        // On a fault these are the readings taken before it: "1 2.3.4 5" stops at its second word,
        // so only unit 2 has a value.
        std::vector<MonitorReading> readings;
    };
    // Numbers go to the monitors of the chosen plane in unit order: "0,5 7" gives 0 to unit 2, 5
    // to unit 4 and 7 to unit 6. A vertical row needs exactly one number, since unit 4 alone reads
    // that plane.
    const Case cases[] = {
        {"commas, blanks and a line end",
         Plane::Horizontal,
         "0.001, -0.002 0.003\r\n",
         MeasuredOrbitFault::None,
         {{2, 0.001}, {4, -0.002}, {6, 0.003}}},
        {"exponents and semicolons",
         Plane::Horizontal,
         "1e-3;+2E-3\n5",
         MeasuredOrbitFault::None,
         {{2, 1e-3}, {4, 2e-3}, {6, 5}}},
        {"a decimal comma is two readings",
         Plane::Horizontal,
         "0,5 7",
         MeasuredOrbitFault::None,
         {{2, 0}, {4, 5}, {6, 7}}},
        {"the vertical plane", Plane::Vertical, "-4.5e-4", MeasuredOrbitFault::None, {{4, -4.5e-4}}},
        {"an empty file", Plane::Horizontal, "", MeasuredOrbitFault::TooFewReadings, {}},
        {"one reading too many",
         Plane::Horizontal,
         "1 2 3 4",
         MeasuredOrbitFault::TooManyReadings,
         {{2, 1}, {4, 2}, {6, 3}}},
        {"no number", Plane::Horizontal, "1 2.3.4 5", MeasuredOrbitFault::NotANumber, {{2, 1}}},
        {"a dollar", Plane::Horizontal, "$1 2 3", MeasuredOrbitFault::NotANumber, {}},
        {"a zero byte", Plane::Vertical, std::string_view{"1\0", 2}, MeasuredOrbitFault::NotANumber, {}},
        // Other programs write NaN or inf for a monitor that gave no reading: passed over, the word would give
        // that monitor the next monitor's reading.
        {"a NaN among the readings",
         Plane::Horizontal,
         "0.001 NaN 0.003 0.004",
         MeasuredOrbitFault::NotANumber,
         {{2, 0.001}}},
        {"inf and -inf", Plane::Horizontal, "1\ninf\n2", MeasuredOrbitFault::NotANumber, {{2, 1}}},
        {"a minus before a word", Plane::Horizontal, "1 -Infinity 2", MeasuredOrbitFault::NotANumber, {{2, 1}}},
        {"a word with NaN inside it still separates",
         Plane::Horizontal,
         "x=1 nano=2 3",
         MeasuredOrbitFault::None,
         {{2, 1}, {4, 2}, {6, 3}}},
        {"too long", Plane::Vertical, "0.000000000000000000000000000000001", MeasuredOrbitFault::NotANumber, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Model before = MonitoredLine();
        Model model = before;
        const MeasuredOrbit read = ReadMeasuredOrbit(model, c.plane, c.bytes);
        EXPECT_EQ(read.Fault, c.fault);
        EXPECT_EQ(read.Readings, c.readings);
        if (c.fault != MeasuredOrbitFault::None) {
            // The orbit is kept until the whole file has been read, so a bad file loses nothing.
            EXPECT_EQ(model.Orbit, before.Orbit);
            EXPECT_EQ(model.State.ResultValid, before.State.ResultValid);
            continue;
        }
        const UnitArray<Coordinate>& orbit = c.plane == Plane::Horizontal ? model.Orbit.OrbitX : model.Orbit.OrbitZ;
        for (const MonitorReading& reading : c.readings) EXPECT_EQ(orbit[reading.Unit].Position, reading.Position);
        EXPECT_EQ(model.Orbit.OrbitX[3], Coordinate{});
        EXPECT_EQ(model.Orbit.KickArray[3], Kick{});
        // The kicks count as a valid result as well, although the stale one has just been checked
        // to be zero.
        EXPECT_TRUE(model.State.ResultValid[Result::MeasuredOrbit]);
        EXPECT_TRUE(model.State.ResultValid[Result::DipoleKicks]);
    }
}

TEST(MeasuredOrbitFile, AFileThatCannotBeReadChangesNothing)
{
    Model model = MonitoredLine();
    const Model before = model;
    const MeasuredOrbit read = ReadMeasuredOrbitFile(model, Plane::Horizontal, "/no/such/file.mco");
    EXPECT_EQ(read.Fault, MeasuredOrbitFault::Io);
    EXPECT_NE(read.Io, IoResult::Ok);
    EXPECT_EQ(model.Orbit, before.Orbit);
    // The path of the failed file must not replace the remembered one.
    EXPECT_EQ(model.Settings.FilePaths[FileKind::MeasuredOrbit], before.Settings.FilePaths[FileKind::MeasuredOrbit]);
}

}  // namespace
}  // namespace kesta
