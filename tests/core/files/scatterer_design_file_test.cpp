#include "core/files/scatterer_design_file.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/aids/scatterer_design.h"

namespace kesta {
namespace {

Model DesignOfItsOwn()
{
    Model model;
    SetDefaultScattererSystem(model);
    ScattererDesign& d = model.Scatterer;
    d.ScatterPolynomial = {1.25e-4, 0.5, -0.25, 12.5, 3};
    d.CollimatorRadiusSigmas = 2.5;
    d.FieldDiameter = 0.15;
    d.FieldUniformity = 1.5;
    model.Beam.Particle.KineticEnergy = 0.2;
    model.Header.LatticeTitle = "A nozzle of its own";
    ComputeScattererDesign(model);
    return model;
}

/// The file with line `index` (from 0) in place of its own.
std::string WithLine(const std::string& bytes, int index, std::string_view line)
{
    std::size_t start = 0;
    for (int k = 0; k < index; ++k) start = bytes.find("\r\n", start) + 2;
    const std::size_t end = bytes.find("\r\n", start);
    return bytes.substr(0, start) + std::string{line} + bytes.substr(end);
}

// Lines of the file: the version code, the unit count, the count of entries and the first entry's unit.
constexpr int VersionLine = 4, UnitCountLine = 5, EntryCountLine = 57, FirstEntryLine = 58, EntryLines = 16;
/// The line of the length of row k (1 to 8: the units, the overall length, the field's diameter and uniformity).
constexpr int LengthLine(int row)
{
    return 5 + 3 * row;
}
// Lines of the collimator, β-x, the horizontal emittance, the rest mass, the charge, the neutrons and the energy;
// the density and the radiation length of the first entry.
constexpr int CollimatorLine = 35, BetaXLine = 36, EmittanceLine = 44, MassLine = 52, ChargeLine = 53, NeutronLine = 54,
              EnergyLine = 56, DensityLine = FirstEntryLine + 7, RadiationLine = FirstEntryLine + 8;

/// The text of line `index` (from 0).
std::string LineOf(const std::string& bytes, int index)
{
    std::size_t start = 0;
    for (int k = 0; k < index; ++k) start = bytes.find("\r\n", start) + 2;
    return bytes.substr(start, bytes.find("\r\n", start) - start);
}

/// Everything that a design and its file are made of, for a comparison of the whole.
void ExpectSameDesign(const Model& a, const Model& b, const std::string& name)
{
    EXPECT_EQ(ComposeScattererDesign(a).Bytes(), ComposeScattererDesign(b).Bytes()) << name;
    EXPECT_EQ(a.Lattice, b.Lattice) << name;
    EXPECT_EQ(a.Scatterer, b.Scatterer) << name;
    EXPECT_EQ(a.Header, b.Header) << name;
    EXPECT_EQ(a.Beam, b.Beam) << name;
    EXPECT_EQ(a.Tables, b.Tables) << name;
    EXPECT_EQ(a.Twiss, b.Twiss) << name;
    EXPECT_EQ(a.Start.TwissStartValues, b.Start.TwissStartValues) << name;
    EXPECT_EQ(a.State.ResultValid, b.State.ResultValid) << name;
}

TEST(ScattererDesignFile, WriteReadWriteKeepsTheBytesAndTheDesign)
{
    const Model written = DesignOfItsOwn();
    const std::string bytes = ComposeScattererDesign(written).Bytes();
    Model read;
    ASSERT_TRUE(ReadScattererDesign(read, bytes).Ok());
    EXPECT_EQ(ComposeScattererDesign(read).Bytes(), bytes);
    // The file keeps nine digits of each real.
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(read.Scatterer.ScatterPolynomial[k], written.Scatterer.ScatterPolynomial[k],
                    1e-8 * std::abs(written.Scatterer.ScatterPolynomial[k]));
    }
    EXPECT_EQ(read.Scatterer.CollimatorRadiusSigmas, 2.5);
    EXPECT_EQ(read.Scatterer.FieldDiameter, 0.15);
    EXPECT_EQ(read.Scatterer.FieldUniformity, 1.5);
    for (int k = 1; k <= 3; ++k) {
        const ScattererRecord &a = read.Tables.ScattererTable[k], &b = written.Tables.ScattererTable[k];
        EXPECT_EQ(a.UnitIndex, b.UnitIndex);
        EXPECT_EQ(a.UnitName, b.UnitName);
        EXPECT_EQ(a.MaterialName, b.MaterialName);
        EXPECT_EQ(a.AtomicNumber, b.AtomicNumber);
        EXPECT_NEAR(a.Density, b.Density, 1e-8 * b.Density);
        EXPECT_EQ(a.ShapeText, b.ShapeText);
    }
    for (int k = 1; k <= NozzleUnitCount + 3; ++k) {
        EXPECT_EQ(read.Lattice.UnitName[k], written.Lattice.UnitName[k]);
        EXPECT_NEAR(read.Lattice.UnitLength[k], written.Lattice.UnitLength[k], 1e-8 * written.Lattice.UnitLength[k]);
    }
    // The beam's derived data are those of the energy read, not of the beam that was in memory.
    EXPECT_EQ(read.Beam.Particle.KineticEnergy, 0.2);
    BeamParticle expected = written.Beam.Particle;
    ComputeRelativisticData(expected, EnergyFrom::KineticEnergy, 1);
    EXPECT_NE(written.Beam.Particle.Momentum, expected.Momentum);  // the design's beam was not brought up to date
    EXPECT_NEAR(read.Beam.Particle.Momentum, expected.Momentum, 1e-12);
}

// A file cut short, of a version that holds no design, or that claims what no nozzle has, is refused whole.
TEST(ScattererDesignFile, RefusedFilesChangeNothing)
{
    const std::string bytes = ComposeScattererDesign(DesignOfItsOwn()).Bytes();
    ASSERT_EQ(WithLine(bytes, EntryCountLine, "3"), bytes);
    ASSERT_EQ(WithLine(bytes, FirstEntryLine, "1"), bytes);
    struct Case {
        std::string Name, Bytes;
        DesignFileFault Fault;
        IoResult Result;
    };
    const Case cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2), DesignFileFault::None, IoResult::EndsEarly},
        {"old", WithLine(bytes, VersionLine, "333"), DesignFileFault::TooOld, IoResult::Ok},
        {"six units", WithLine(bytes, UnitCountLine, "6"), DesignFileFault::NotANozzle, IoResult::Ok},
        {"count", WithLine(bytes, EntryCountLine, "-1"), DesignFileFault::NotANozzle, IoResult::Ok},
        {"fewer entries than counted", WithLine(bytes, EntryCountLine, "26"), DesignFileFault::None,
         IoResult::EndsEarly},
        {"index", WithLine(bytes, FirstEntryLine, "7"), DesignFileFault::NotANozzle, IoResult::Ok},
    };
    for (const Case& c : cases) {
        Model model;
        SetDefaultScattererSystem(model);
        ComputeScattererDesign(model);
        const std::string before = ComposeScattererDesign(model).Bytes();
        const DesignReadResult read = ReadScattererDesign(model, c.Bytes);
        EXPECT_FALSE(read.Ok()) << c.Name;
        EXPECT_EQ(read.Fault, c.Fault) << c.Name;
        EXPECT_EQ(read.Result, c.Result) << c.Name;
        EXPECT_EQ(ComposeScattererDesign(model).Bytes(), before) << c.Name;
    }
    // A list of more entries than the table holds is read as far as its room: 25 entries.
    std::size_t thirdEntry = 0;
    for (int k = 0; k < FirstEntryLine + 2 * EntryLines; ++k) thirdEntry = bytes.find("\r\n", thirdEntry) + 2;
    std::string many = WithLine(bytes, EntryCountLine, "30");
    for (int k = 4; k <= 30; ++k) many += bytes.substr(thirdEntry);
    Model full;
    ASSERT_TRUE(ReadScattererDesign(full, many).Ok());
    EXPECT_EQ(CountEntries(full.Tables.ScattererTable), MaxTableEntries);
    EXPECT_EQ(full.Tables.ScattererTable[25], full.Tables.ScattererTable[3]);
    EXPECT_EQ(full.Tables.ScattererTable[1].UnitName, "Flat foil");

    // A newer version is read, with a warning.
    Model model;
    const DesignReadResult newer = ReadScattererDesign(model, WithLine(bytes, VersionLine, "353"));
    EXPECT_TRUE(newer.Ok());
    EXPECT_TRUE(newer.NewerVersion);
}

// Values that the design's dialogs refuse are refused on Open with the limit that names the dialog's message, and a
// byte below the blank among the numbers marks the file as damaged; the design in memory stays whole. Each of these
// opened without a word before: a NUL in the flat foil's line read as a foil 5 m thick.
TEST(ScattererDesignFile, ValuesThatTheDialogsRefuseAreRefusedOnOpen)
{
    const std::string bytes = ComposeScattererDesign(DesignOfItsOwn()).Bytes();
    const std::string flat = LineOf(bytes, LengthLine(FlatFoil));
    ASSERT_EQ(flat.substr(0, 4), " 5.0");
    std::string withNul = flat;
    withNul.replace(4, 3, std::string(3, '\0'));
    struct Case {
        std::string Name, Bytes;
        DesignLimit Limit;
        IoResult Result = IoResult::Ok;
    };
    const auto with = [&bytes](int line, std::string_view text) { return WithLine(bytes, line, text); };
    const Case cases[] = {
        {"negative flat foil", with(LengthLine(FlatFoil), "-1E-03"), DesignLimit::Distances},
        {"negative shaped foil", with(LengthLine(ShapedFoil), "-1E-03"), DesignLimit::Distances},
        {"negative equaliser", with(LengthLine(Equaliser), "-1E-03"), DesignLimit::Distances},
        {"foils apart by nothing", with(LengthLine(InterDrift), "0"), DesignLimit::Distances},
        {"field of no diameter", with(LengthLine(NozzleUnitCount + 2), "0"), DesignLimit::Distances},
        {"collimator of 0", with(CollimatorLine, "0"), DesignLimit::Collimator},
        {"foils of 1e300", with(LengthLine(ShapedFoil), "1E+300"), DesignLimit::TooShort},
        {"drift of 1e300", with(LengthLine(InterDrift), "1E+300"), DesignLimit::TooShort},
        {"overall length of 1e300", with(LengthLine(NozzleUnitCount + 1), "1E+300"), DesignLimit::TooLong},
        {"overall length of 1e7", with(LengthLine(NozzleUnitCount + 1), "1E+07"), DesignLimit::TooLong},
        {"main drift of 1e300", with(LengthLine(MainDrift), "1E+300"), DesignLimit::MainDrift},
        {"uniformity of 11 %", with(LengthLine(NozzleUnitCount + 3), "11"), DesignLimit::Precision},
        {"beta-x of 0", with(BetaXLine, "0"), DesignLimit::Beta},
        {"negative beta-z", with(BetaXLine + 4, "-2"), DesignLimit::Beta},
        {"emittance of 0", with(EmittanceLine, "0"), DesignLimit::Emittance},
        {"kinetic energy of 0", with(EnergyLine, "0"), DesignLimit::Energy},
        {"negative kinetic energy", with(EnergyLine, "-0.1"), DesignLimit::Energy},
        {"rest mass of 0", with(MassLine, "0"), DesignLimit::Mass},
        {"charge of 0", with(ChargeLine, "0"), DesignLimit::Charge},
        {"fewer neutrons than none", with(NeutronLine, "-1"), DesignLimit::Neutrons},
        {"density of 0", with(DensityLine, "0"), DesignLimit::Density},
        {"negative radiation length", with(RadiationLine, "-1"), DesignLimit::Lengths},
        {"NUL inside a number", with(LengthLine(FlatFoil), withNul), DesignLimit::None, IoResult::InvalidNumber},
        {"control byte before a number", with(CollimatorLine, "\x01 2.5"), DesignLimit::None, IoResult::InvalidNumber},
        {"control byte after a number", with(EnergyLine, "0.2\x7f\x02"), DesignLimit::None, IoResult::InvalidNumber},
        {"line of control bytes between numbers", with(CollimatorLine, "\x03\r\n2.5"), DesignLimit::None,
         IoResult::InvalidNumber},
    };
    for (const Case& c : cases) {
        Model model;
        SetDefaultScattererSystem(model);
        ComputeScattererDesign(model);
        const Model before = model;
        const DesignReadResult read = ReadScattererDesign(model, c.Bytes);
        EXPECT_FALSE(read.Ok()) << c.Name;
        EXPECT_EQ(read.Limit, c.Limit) << c.Name;
        EXPECT_EQ(read.Fault, c.Limit == DesignLimit::None ? DesignFileFault::None : DesignFileFault::OutOfLimits)
            << c.Name;
        EXPECT_EQ(read.Result, c.Result) << c.Name;
        ExpectSameDesign(model, before, c.Name);
    }
    // Blanks, tabs and empty lines around the numbers, and any byte inside a text, are read as before.
    Model model;
    std::string spaced = with(CollimatorLine, "\t 2.5 \t");
    spaced = WithLine(spaced, CollimatorLine + 1, "\r\n" + LineOf(bytes, CollimatorLine + 1));
    ASSERT_TRUE(ReadScattererDesign(model, spaced).Ok());
    EXPECT_EQ(model.Scatterer.CollimatorRadiusSigmas, 2.5);
    EXPECT_TRUE(ReadScattererDesign(model, with(VersionLine - 1, "A title\x01 of its own")).Ok());
}

// A design is read back as it was saved: a shaped foil with its energy equaliser and the scattering law that made
// them, though the design computation would take the equaliser away and work out a0 again.
TEST(ScattererDesignFile, ADesignWithAnEqualiserReopensAsSaved)
{
    Model written = DesignOfItsOwn();
    written.Scatterer.ScatterPolynomial = {written.Scatterer.ScatterPolynomial[0], 2, 2, 0, 0};
    ComputeScatterAngleMap(written);
    written.Scatterer.PartitionFactor = 0.25;
    ASSERT_TRUE(ComputeScattererProfiles(written, [] { return false; }));
    ASSERT_GT(written.Lattice.UnitLength[Equaliser], 0);
    const std::string bytes = ComposeScattererDesign(written).Bytes();

    Model read;
    ASSERT_TRUE(ReadScattererDesign(read, bytes).Ok());
    DeriveScattererDesign(read);
    EXPECT_EQ(ComposeScattererDesign(read).Bytes(), bytes);
    EXPECT_NEAR(read.Lattice.UnitLength[Equaliser], written.Lattice.UnitLength[Equaliser],
                1e-9 * written.Lattice.UnitLength[Equaliser]);
    EXPECT_FALSE(BeamStopsInNozzle(read));
    // The design computation of an edit would change it: what Open must not do.
    Model computed = read;
    ComputeScattererDesign(computed);
    EXPECT_NE(ComposeScattererDesign(computed).Bytes(), bytes);
}

}  // namespace
}  // namespace kesta
