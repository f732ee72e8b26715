// What every reader of the program's files shares: a UTF-8 byte-order mark before the text is passed over, and a
// number too small for a double reads as zero, as it does in a field.
#include <functional>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/aids/scatterer_design.h"
#include "core/files/kick_file.h"
#include "core/files/lattice_file.h"
#include "core/files/scatterer_design_file.h"
#include "core/orbits/measured_orbit_file.h"
#include "core/tracking/particle_files.h"
#include "support/lattices.h"

namespace kesta {
namespace {

/// A marked value in a file: "1e-400" or "0" takes its place.
constexpr std::string_view Mark = "@";

/// What a reader made of a file: its verdict and the values it took, as text.
using Reading = std::function<std::string(std::string_view bytes)>;

// One kind of file with its reader. Read starts from a fresh model or store at each call, so two
// readings differ only by the bytes given.
struct Reader {
    const char* Name;
    std::string File;  ///< with `Mark` in place of one value
    Reading Read;
};

// Puts the value in place of the first Mark. The text must contain one: without it find gives npos
// and replace throws std::out_of_range.
std::string Replaced(std::string text, std::string_view by)
{
    return text.replace(text.find(Mark), Mark.size(), by);
}

// Pickups at units 1 and 3 with a drift between them: the two values of the measured orbit file
// are looked for in OrbitX[1] and OrbitX[3].
Model Monitors()
{
    return test::ModelOf({{.UnitName = "BPM", .UnitType = UnitKind::HPickup},
                          test::Drift("D", 1),
                          {.UnitName = "BPM2", .UnitType = UnitKind::HPickup}});
}

// Puts the verdict, the counts and the values into one text, so that a line skipped in one reading
// and taken in the other shows as a difference even where the remaining values agree.
std::string ParticlesRead(const ParticleFileRead& read, const ParticleStore& store)
{
    std::vector<double> values;
    for (int i = 1; i <= store.ParticleCount; ++i) {
        values.insert(values.end(), {store.ParticlesH[i].Position, store.ParticlesH[i].Angle,
                                     store.ParticlesV[i].Position, store.ParticleStates[i].MomentumDeviation});
    }
    return fmt::format("fault {} read {} left out {}: {}", static_cast<int>(read.Fault), read.Read, read.Skipped,
                       values);
}

std::vector<Reader> EveryReader()
{
    Model lattice = test::ModelOf({test::Drift("D1", 1), test::Quadrupole("QF", 0.25, 1.5)});
    lattice.Lattice.QuadGradient[2] = 0.125;  // written as " 1.2500000000E-01", the marked value
    std::string latticeFile = ComposeLattice(DocumentOf(lattice)).Bytes();
    // Takes the first place where the written form of 0.125 stands, so no value earlier in the
    // file may be 0.125 too.
    latticeFile.replace(latticeFile.find(FileReal(0.125)), FileReal(0.125).size(), Mark);

    Model design;
    SetDefaultScattererSystem(design);
    ComputeScattererDesign(design);
    // Set after the design has been computed, so that the computation cannot replace the value
    // that is searched for in the written file.
    design.Scatterer.ScatterPolynomial[0] = 0.125;
    std::string designFile = ComposeScattererDesign(design).Bytes();
    designFile.replace(designFile.find(FileReal(0.125)), FileReal(0.125).size(), Mark);

    return {
        {"lattice", latticeFile,
         [](std::string_view bytes) {
             Model model;
             const LatticeReadResult read = ReadLattice(model, bytes);
             return fmt::format("{} {} {} checked {}: {}", static_cast<int>(read.Result),
                                model.Header.LatticeDate.View(), model.Header.LatticeName.View(),
                                model.State.LatticeCheckedOk, model.Lattice.QuadGradient[2]);
         }},
        {"kick",
         fmt::format("26/12/2026\r\nKICKS\r\ncircular machine\r\nkicks\r\n351\r\n2\r\n1.0E-03\r\n{}\r\n0\r\n0\r\n",
                     Mark),
         [lattice](std::string_view bytes) {
             // The lattice is captured by copy because the reader is called after EveryReader has
             // returned.
             Model model = lattice;
             // Code 351 in the text stands for dipole kicks, and its count of 2 matches the two
             // units. The values come in pairs, H before V, so the marked one is KickArray[1].V.
             model.State.ResultValid[Result::DipoleKicks] = true;
             const KickReadResult read = ReadKicks(model, bytes);
             return fmt::format("{} {} {}: {} {}", static_cast<int>(read.Result), read.Accepted(),
                                model.Header.LatticeDate.View(), model.Orbit.KickArray[1].H,
                                model.Orbit.KickArray[1].V);
         }},
        {"scatterer design", designFile,
         [](std::string_view bytes) {
             Model model;
             const DesignReadResult read = ReadScattererDesign(model, bytes);
             return fmt::format("{} {} {}: {}", static_cast<int>(read.Result), read.Ok(),
                                model.Header.LatticeDate.View(), model.Scatterer.ScatterPolynomial[0]);
         }},
        {"particle", fmt::format("1e-3 2e-3 3e-3 4e-3 0.001 255\r\n{} 0 0 0 0 255\r\n", Mark),
         [](std::string_view bytes) {
             ParticleStore store;
             const ParticleFileRead read = ReadParticleCoordinates(store, bytes);
             return ParticlesRead(read, store);
         }},
        {"map", fmt::format("1 2 3 4 5 6 7 8 9 10\r\n{} 0 0 0 0 0 0 0 0 0\r\n", Mark),
         [](std::string_view bytes) {
             ParticleStore store;
             const ParticleFileRead read = ReadMapParticles(store, bytes, 0.001);
             return ParticlesRead(read, store);
         }},
        {"measured orbit", fmt::format("1.5e-3\r\n{}\r\n", Mark),
         [](std::string_view bytes) {
             Model model = Monitors();
             const MeasuredOrbit read = ReadMeasuredOrbit(model, Plane::Horizontal, bytes);
             return fmt::format("{}: {} {}", static_cast<int>(read.Fault), model.Orbit.OrbitX[1].Position,
                                model.Orbit.OrbitX[3].Position);
         }},
    };
}

TEST(FileReaders, PassOverEveryByteOrderMarkBeforeTheText)
{
    for (const auto& [name, file, read] : EveryReader()) {
        const std::string plain = Replaced(file, "0.5");
        EXPECT_EQ(read("\xEF\xBB\xBF" + plain), read(plain)) << name;
        EXPECT_EQ(read("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF" + plain), read(plain)) << name << ": three marks";
        // Only a mark at the very start is one; the same bytes later on are text.
        EXPECT_NE(read(plain.substr(0, 2) + "\xEF\xBB\xBF" + plain.substr(2)), read(plain)) << name;
    }
}

TEST(FileReaders, ReadANumberTooSmallForADoubleAsZero)
{
    for (const auto& [name, file, read] : EveryReader()) {
        const std::string zero = read(Replaced(file, "0"));
        // Were the marked value passed over, the comparisons below would hold without showing
        // anything.
        EXPECT_NE(zero, read(Replaced(file, "0.5"))) << name << ": the marked value is not read";
        // The smallest positive double is about 4.9e-324. The third text has an exponent still
        // within reach, but its value is 1e-326; the exponent of the fourth does not fit in 64
        // bits. As fmt prints a negative zero as -0, the second must come out as zero without its
        // sign.
        for (const char* tiny : {"1e-400", "-1.0E-400", "0.000001e-320", "1e-99999999999999999999"}) {
            EXPECT_EQ(read(Replaced(file, tiny)), zero) << name << " " << tiny;
        }
    }
}

}  // namespace
}  // namespace kesta
