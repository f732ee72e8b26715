#include "core/files/scatterer_design_file.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/aids/scatterer_design.h"

namespace kesta {
namespace {

Model DesignOfItsOwn()
{
    Model model;
    SetMode(model.State, Mode::ScattererDesign);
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

TEST(ScattererDesignFile, WriteReadWriteKeepsTheBytesAndTheDesign)
{
    const Model written = DesignOfItsOwn();
    const std::string bytes = ComposeScattererDesign(written).Bytes();
    Model read;
    SetMode(read.State, Mode::ScattererDesign);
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
        {"truncated", bytes.substr(0, bytes.size() / 2), DesignFileFault::None, IoResult::ReadError},
        {"old", WithLine(bytes, VersionLine, "333"), DesignFileFault::TooOld, IoResult::Ok},
        {"six units", WithLine(bytes, UnitCountLine, "6"), DesignFileFault::NotANozzle, IoResult::Ok},
        {"count", WithLine(bytes, EntryCountLine, "-1"), DesignFileFault::NotANozzle, IoResult::Ok},
        {"fewer entries than counted", WithLine(bytes, EntryCountLine, "26"), DesignFileFault::None,
         IoResult::ReadError},
        {"index", WithLine(bytes, FirstEntryLine, "7"), DesignFileFault::NotANozzle, IoResult::Ok},
    };
    for (const Case& c : cases) {
        Model model;
        SetMode(model.State, Mode::ScattererDesign);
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
    SetMode(full.State, Mode::ScattererDesign);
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

}  // namespace
}  // namespace kesta
