#include "core/files/lattice_file.h"

#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "core/model/family_names.h"
#include "support/files.h"
#include "support/lattices.h"
#include "support/lines.h"
#include "support/reference.h"

namespace kesta {
namespace {

using enum FileLayout;
using namespace std::string_literals;

std::string Fixture(std::string_view name)
{
    return ReadWholeFile(test::SourcePath("tests/core/files/fixtures") / name).Bytes;
}

/// One unit of every type, each with all that its type holds as the check leaves it, and something in each of the
/// three tables.
Model EveryKindOfUnit()
{
    std::vector<Unit> units;
    const Walls wide{-0.07, 0.05}, narrow{-0.02, 0.03};
    auto add = [&](Unit unit) {
        unit.ChamberWallsH = wide;
        unit.ChamberWallsV = narrow;
        unit.ApertureShape = "RES"[units.size() % 3];
        unit.MagnetGap = static_cast<double>(units.size()) / 64;
        // As the check leaves it, for a lattice that counts as checked: a gap only where the kind has one.
        UnitNormalisation normal = CheckNormalisation(unit);
        if (normal.Fault) {
            // A scatterer, which no check reads: it takes the place of a drift, which has no gap.
            normal.Normalised = unit;
            normal.Normalised.MagnetGap = 0;
        }
        units.push_back(normal.Normalised);
    };
    add(test::Drift("DRIFT LONG NM", 1.25));  // a name longer than 12 characters is cut
    add({.UnitName = "BEND1",
         .UnitType = "SBEND",
         .UnitLength = 2,
         .BendAngleH = 0.2,
         .EdgeAngle1 = 0.05,
         .EdgeAngle2 = -0.03,
         .QuadGradient = 0.4});
    add({.UnitName = "BENDV", .UnitType = "RBEND", .UnitLength = 1.5, .BendAngleV = -0.1, .EdgeAngle1 = 0.05});
    add(test::Quadrupole("QUADRUPOLE_F", 0.5, -1.2345678901));
    add({.UnitName = "SX", .UnitType = "SEXTU", .UnitLength = 0.2, .SextupoleStrength = 7.5});
    add({.UnitName = "SQ", .UnitType = "SKEWQ", .UnitLength = 0.3, .SkewQuadStrength = 0.2});
    add({.UnitName = "SOL",
         .UnitType = "SOLEN",
         .UnitLength = 1,
         .SolenoidStrength = 0.5,
         .SolenoidEntryEnd = 1,
         .SolenoidExitEnd = -1});
    add({.UnitName = "SOLBARE",
         .UnitType = "SOLEN",
         .UnitLength = 1,
         .SolenoidStrength = -0.5,
         .SolenoidEntryEnd = NoEndField,
         .SolenoidExitEnd = NoEndField});
    add(test::ThinLens("TQ", -0.75));
    for (const int order : {1, 2, 3, 4, 5, -1, -2, -3}) {
        add({.UnitName = fmt::format("MP{}", order),
             .UnitType = "MPOLE",
             .MultipoleStrength = 0.5 * order,
             .MultipoleOrder = order});
    }
    for (const char* type : {"MARK", "HPU", "VPU", "HVPU", "HCORR", "VCORR", "HVCOR"}) {
        add({.UnitName = type, .UnitType = type});
    }
    add({.UnitName = "FOIL", .UnitType = "SCATR", .UnitLength = 0.001});

    Model model = test::ModelOf(units);
    model.Header = {.LatticeDate = "28/12/2026",
                    .LatticeName = "ALLKINDS",
                    .MachineKind = "transfer line",
                    .LatticeTitle = "Every unit type, with its tables"};
    model.Start.TwissStartValues = {
        .BetaX = 12.5, .AlphaX = -1.5, .BetaZ = 7.25, .AlphaZ = 0.5, .Dx = 0.75, .DDx = 0.05};
    model.Start.SurveyStartValues = {.X = {1, 0.01}, .Y = {-2, 0}, .Z = {0.5, 0.002}};
    model.Beam = {.Particle = {.ParticleName = "carbon",
                               .ParticleItem = 16,
                               .RestMass = 11.17486,
                               .ChargeState = 6,
                               .NeutronNumber = 6,
                               .KineticEnergy = 0.4},
                  .EmittanceH = 0.75,
                  .EmittanceV = 0.5,
                  .EnvelopeSigmasH = 2.5,
                  .EnvelopeSigmasV = 3,
                  .MomentumDeviation = 0.001,
                  .MomentumSpread = 0.004,
                  .BeamCurrent = 0.125,
                  .DistributionFormFactor = 1.5};

    UnitTables& tables = model.Tables;
    tables.RotationPlaneTable[1] = {.UnitIndex = 4, .UnitName = "QUADRUPOLE_F", .UnitType = "QUADR", .TiltAngle = 0.7};
    tables.RotationPlaneTable[2] = {.UnitIndex = 5, .UnitName = "SX", .UnitType = "SEXTU", .TiltAngle = -3.1};
    ScattererRecord& foil = tables.ScattererTable[1];
    foil = {.UnitIndex = static_cast<int>(units.size()),
            .UnitName = "FOIL",
            .UnitType = "SCATR",
            .MaterialName = "Beryllium",
            .AtomicNumber = 4,
            .AtomicMass = 9.012,
            .NuclearElasticSlope = 50,
            .Density = 1.848,
            .RadiationLength = 65.19,
            .CollisionLength = 55.8,
            .InelasticLength = 75.2,
            .Spare = {1, 2, 3},
            .RadiationLengthMetres = 0.3528,
            .ShapeText = "F"};
    EddyCurrentRecord& ramp = tables.EddyCurrentTable[1];
    ramp = {.UnitIndex = 2, .UnitName = "BEND1", .UnitType = "SBEND", .PipeDataValid = true, .SolidYoke = true};
    // Values exact in the file's digits, each of its own, so that a field read into another's place shows.
    double next = -1;
    const auto value = [&next] { return next += 0.125; };
    for (double* field :
         {&ramp.PipeWallThickness, &ramp.PipeResistivity, &ramp.LaminationThickness, &ramp.EndPlateThickness,
          &ramp.YokeResistivity, &ramp.IronPathLength, &ramp.RampFieldMin, &ramp.RampFieldMax, &ramp.RampTime,
          &ramp.PoleWidth, &ramp.LaminationTimeConstant, &ramp.EndPlateTimeConstant}) {
        *field = value();
    }
    for (auto* constants : {&ramp.PipeTimeConstants, &ramp.SolidYokeTimeConstants}) {
        for (auto& row : *constants) {
            for (double& tau : row) tau = value();
        }
    }
    return model;
}

/// The file holds no derived data, and the reader leaves them to the caller.
Beam WithDerivedData(Beam beam)
{
    ComputeRelativisticData(beam.Particle, EnergyFrom::KineticEnergy, 1);
    return beam;
}

std::string Compose(const Model& model, FileLayout layout)
{
    return ComposeLattice(DocumentOf(model, layout)).Bytes();
}

Model Read(std::string_view bytes)
{
    Model model;
    EXPECT_EQ(ReadLattice(model, bytes).Result, IoResult::Ok);
    return model;
}

std::string WithLineEnds(std::string bytes, std::string_view end)
{
    std::string changed;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t next = bytes.find("\r\n", at);
        changed.append(bytes, at, next - at).append(end);
        at = next + 2;
    }
    return changed;
}

/// The bytes up to the end of line `lines`, counted from 1.
std::string_view FirstLines(std::string_view bytes, int lines)
{
    std::size_t end = 0;
    for (int i = 0; i < lines; ++i) end = bytes.find('\n', end) + 1;
    return bytes.substr(0, end);
}

/// Replaces line `line`, counted from 1.
std::string ReplaceLine(std::string_view bytes, int line, std::string_view text)
{
    const std::size_t begin = FirstLines(bytes, line - 1).size(), end = FirstLines(bytes, line).size() - 2;
    return std::string{bytes.substr(0, begin)}.append(text).append(bytes.substr(end));
}

constexpr int HeaderLines = 6, RecordLines = 15;

TEST(LatticeFile, EveryReferenceLatticeLoadsAndIsWrittenBackByteForByte)
{
    for (const test::Reference& reference : test::AllReferences()) {
        const Model model = test::LoadLattice(reference.LatticePath);
        EXPECT_TRUE(model.State.LatticeCheckedOk) << reference.Name;
        EXPECT_TRUE(Compose(model, V35) == ReadWholeFile(reference.LatticePath).Bytes) << reference.Name;
    }
}

/// Each reference lattice, written in each layout that is offered, reads back to the same bytes and to its own units:
/// a kind that the layout lacks as a drift space of its length, and in the layout 2.0 without chamber and gap and
/// with the name that it has room for.
TEST(LatticeFile, EveryReferenceLatticeTravelsThroughEveryLayout)
{
    for (const test::Reference& reference : test::AllReferences()) {
        const Model original = test::LoadLattice(reference.LatticePath);
        for (const FileLayout layout : {V20, V32, V34, V35}) {
            SCOPED_TRACE(fmt::format("{} {}", reference.Name, static_cast<int>(layout)));
            const std::string written = Compose(original, layout);
            const Model read = Read(written);
            EXPECT_TRUE(Compose(read, layout) == written);
            ASSERT_EQ(read.Lattice.UnitCount, original.Lattice.UnitCount);
            for (int k = 1; k <= original.Lattice.UnitCount; ++k) {
                Unit expected = GetUnit(original.Lattice, k);
                if (!Declared(expected.Kind()).Layouts.Has(layout)) {
                    expected = {.UnitName = expected.UnitName,
                                .UnitType = UnitKind::Drift,
                                .UnitLength = expected.UnitLength,
                                .ChamberWallsH = expected.ChamberWallsH,
                                .ChamberWallsV = expected.ChamberWallsV,
                                .ApertureShape = expected.ApertureShape};
                }
                Unit unit = GetUnit(read.Lattice, k);
                if (layout == V20) {
                    expected.MagnetGap = 0;
                    expected.ChamberWallsH = expected.ChamberWallsV = {};
                    expected.ApertureShape = unit.ApertureShape;
                    unit.UnitName = expected.UnitName;  // cut, and kept apart from a family that the cut would meet
                }
                EXPECT_EQ(unit, expected) << k;
            }
        }
    }
}

TEST(LatticeFile, EveryWrittenLayoutReadsBackToTheSameBytes)
{
    const Model original = EveryKindOfUnit();
    for (const FileLayout layout : {V20, V32, V34, V35}) {
        SCOPED_TRACE(static_cast<int>(layout));
        const std::string written = Compose(original, layout);
        const Model read = Read(written);
        EXPECT_TRUE(Compose(read, layout) == written);
        EXPECT_TRUE(read.State.LatticeCheckedOk);
        EXPECT_EQ(read.Lattice.UnitCount, original.Lattice.UnitCount);
        if (layout == V20) {
            EXPECT_EQ(read.Lattice.UnitName[1].View(), "DRIFT L");
            continue;
        }
        EXPECT_EQ(read.Start, original.Start);
        for (int k = 1; k <= original.Lattice.UnitCount; ++k) {
            const Unit unit = GetUnit(read.Lattice, k), expected = GetUnit(original.Lattice, k);
            if (layout == V35 || unit.UnitType == expected.UnitType) {
                EXPECT_EQ(unit, expected) << k;  // multipoles of every order among them
            } else {
                EXPECT_EQ(unit.Kind(), UnitKind::Drift) << k;
                EXPECT_EQ(unit.UnitLength, expected.UnitLength) << k;
            }
        }
        if (layout == V32) {
            EXPECT_EQ(read.Tables, UnitTables{});
            EXPECT_EQ(read.Beam.Particle.KineticEnergy, Model{}.Beam.Particle.KineticEnergy);
        } else {
            EXPECT_EQ(read.Tables, original.Tables);
            EXPECT_EQ(WithDerivedData(read.Beam), WithDerivedData(original.Beam));
        }
    }
}

TEST(LatticeFile, ATinyValueIsWrittenAsItIsAndACheckedLatticeReopensChecked)
{
    Model original = EveryKindOfUnit();
    original.Lattice.UnitLength[4] = 1e-300;  // a quadrupole, which must have a length
    original.Lattice.QuadGradient[4] = -2.5e-150;
    for (const FileLayout layout : {V20, V32, V34, V35}) {
        const Model read = Read(Compose(original, layout));
        EXPECT_TRUE(read.State.LatticeCheckedOk) << static_cast<int>(layout);
        EXPECT_EQ(read.Lattice.UnitLength[4], 1e-300) << static_cast<int>(layout);
        EXPECT_EQ(read.Lattice.QuadGradient[4], -2.5e-150) << static_cast<int>(layout);
    }
}

/// For each unit, the first unit of its family as the optics treats them: on an off-axis or distorted orbit each unit
/// is a magnet of its own, one with the same values and name as another as good as a member of its family.
std::vector<int> Families(const Model& model)
{
    const Lattice& lattice = model.Lattice;
    const bool apart = model.Options.OffAxisOpticsOn || model.Options.DistortedOrbitOn;
    const auto together = [&](int j, int k) {
        return !lattice.UnitName[k].IsBlank() && lattice.UnitName[j] == lattice.UnitName[k] &&
               (!apart || IsSameMagnet(GetUnit(lattice, j), GetUnit(lattice, k)));
    };
    std::vector<int> first;
    for (int k = 1; k <= lattice.UnitCount; ++k) {
        int j = 1;
        while (j < k && !together(j, k)) ++j;
        first.push_back(j);
    }
    return first;
}

// The layout 2.0 keeps seven characters of each name, and has no room for the names of their own that an off-axis
// lattice's units take in the other layouts. The reader gives units of one name with other values names of their own,
// so the file read back keeps every value in every layout; what the cut would make one is found before writing, and
// nothing else: the file read back makes one family of units that were apart exactly when something was found.
TEST(LatticeFile, FamiliesThatTheOldLayoutWouldMergeAreFound)
{
    using test::Drift, test::Quadrupole;
    const auto model = [](std::vector<Unit> units, bool offAxis = false, bool distorted = false) {
        Model made = test::ModelOf(units);
        made.Options.OffAxisOpticsOn = offAxis;
        made.Options.DistortedOrbitOn = distorted;
        return made;
    };
    const struct {
        const char* name;
        Model lattice;
        NamesMerged merged;  // by the layout 2.0
    } cases[] = {
        {"names that the cut makes one",
         model({Quadrupole("QUADFOC1", 0.5, -1), Drift("D", 1), Quadrupole("QUADFOC2", 0.5, 1),
                Quadrupole("QUADFOC1", 0.5, -1), Drift("DRIFTLONG_A", 1), Drift("DRIFTLO", 1), Drift("DRIFTLONG_B", 2),
                Quadrupole("SEVENCH", 0.5, 1)}),
         {.Cut = {{"QUADFOC1", "QUADFOC2"}, {"DRIFTLONG_A", "DRIFTLO", "DRIFTLONG_B"}}}},
        {"off axis, units of one name with other values",
         model({Quadrupole("QF", 0.5, -0.6), Drift("D", 1), Quadrupole("QF", 0.5, -0.61), Quadrupole("QD", 0.5, 0.5),
                Drift("D", 1.001), Quadrupole("QD", 0.5, 0.5)},
               true),
         {}},
        {"on a distorted orbit", model({Drift("D", 1), Drift("D", 1.001)}, false, true), {}},
        {"off axis, the units of each name alike",
         model({Quadrupole("QF", 0.5, -0.6), Quadrupole("QF", 0.5, -0.6)}, true),
         {}},
        {"on axis, units of one name with other values are parted on reading",
         model({Quadrupole("QF", 0.5, -0.6), Quadrupole("QF", 0.5, -0.61)}),
         {}},
        {"both at once",
         model({Quadrupole("QUADFOC1", 0.5, -1), Quadrupole("QUADFOC2", 0.5, -1), Quadrupole("QUADFOC2", 0.5, -1.1)},
               true),
         {.Cut = {{"QUADFOC1", "QUADFOC2"}}}},
    };
    for (const auto& [name, lattice, merged] : cases) {
        for (const FileLayout layout : {V20, V32, V34, V35}) {
            const NamesMerged found = NamesMergedByLayout(lattice, layout);
            EXPECT_EQ(found, layout == V20 ? merged : NamesMerged{}) << name << static_cast<int>(layout);
            const Model read = Read(Compose(lattice, layout));
            ASSERT_EQ(read.Lattice.UnitCount, lattice.Lattice.UnitCount) << name;
            EXPECT_TRUE(test::FamiliesAgree(GetUnits(read.Lattice))) << name << static_cast<int>(layout);
            for (int k = 1; k <= read.Lattice.UnitCount; ++k) {
                EXPECT_TRUE(IsSameMagnet(GetUnit(read.Lattice, k), GetUnit(lattice.Lattice, k))) << name << k;
            }
            // Whether the file read back makes one family of units that were apart.
            const std::vector<int> before = Families(lattice), after = Families(read);
            bool joins = false;
            for (std::size_t k = 0; k < after.size(); ++k) joins |= before[after[k] - 1] != before[k];
            EXPECT_EQ(joins, !found.None()) << name << static_cast<int>(layout);
        }
    }
}

// A name holds 12 characters and a longer one is cut on reading. Where the cut would make families with other values
// one, the first keeps the cut name and the others take names of their own, which the reader reports; the values, the
// other names and the entries of the tables stay as the file has them.
TEST(LatticeFile, LongNamesThatTheCutWouldMergeKeepTheirFamiliesApart)
{
    const Unit f = test::Quadrupole("F", 0.5, -0.564986), d = test::Quadrupole("D", 0.5, 0.516774),
               g = test::Quadrupole("G", 0.5, 0.1);
    Unit wideF = f;
    wideF.ChamberWallsH = {-0.1, 0.1};  // the chamber is each unit's own: still one magnet
    const auto named = [](Unit unit, std::string_view name) {
        unit.UnitName = name;
        return unit;
    };
    const struct {
        const char* name;
        std::vector<std::pair<Unit, std::string>> file;  // each unit with its name in the file
        std::vector<NameText> names;                     // as read
        std::vector<SeparatedName> separated;
    } cases[] = {
        {"two long names of other values",
         {{f, "QUADRUPOLE_F1"}, {test::Drift("D", 1), "D"}, {d, "QUADRUPOLE_F2"}, {f, "QUADRUPOLE_F1"}},
         {"QUADRUPOLE_F", "D", "QUADRUPOLE~2", "QUADRUPOLE_F"},
         {{"QUADRUPOLE_F1", "QUADRUPOLE_F"}, {"QUADRUPOLE_F2", "QUADRUPOLE~2"}}},
        {"the same magnet under both joins one family",
         {{f, "QUADRUPOLE_F1"}, {wideF, "QUADRUPOLE_F2"}},
         {"QUADRUPOLE_F", "QUADRUPOLE_F"},
         {}},
        {"a name that needs no cut keeps its family",
         {{f, "QUADRUPOLE_F"}, {d, "QUADRUPOLE_F2"}},
         {"QUADRUPOLE_F", "QUADRUPOLE~2"},
         {{"QUADRUPOLE_F2", "QUADRUPOLE~2"}}},
        {"a new name stays free of the file's own names",
         {{f, "QUADRUPOLE_F1"}, {d, "QUADRUPOLE_F2"}, {g, "QUADRUPOLE~2"}},
         {"QUADRUPOLE_F", "QUADRUPOLE~3", "QUADRUPOLE~2"},
         {{"QUADRUPOLE_F1", "QUADRUPOLE_F"}, {"QUADRUPOLE_F2", "QUADRUPOLE~3"}}},
        {"three families under one cut",
         {{f, "QF_1_LONGNAME"}, {d, "QF_1_LONGNAMF"}, {g, "QF_1_LONGNAMG"}},
         {"QF_1_LONGNAM", "QF_1_LONGN~2", "QF_1_LONGN~3"},
         {{"QF_1_LONGNAME", "QF_1_LONGNAM"}, {"QF_1_LONGNAMF", "QF_1_LONGN~2"}, {"QF_1_LONGNAMG", "QF_1_LONGN~3"}}},
    };
    for (const auto& [name, file, names, separated] : cases) {
        std::vector<Unit> units;
        for (const auto& [unit, inFile] : file) units.push_back(named(unit, "#"));
        Model model = test::ModelOf(units);
        // An entry of a table names its unit as the file does, and the reader cuts that name too.
        model.Tables.RotationPlaneTable[1] = {.UnitIndex = static_cast<int>(units.size()),
                                              .UnitName = file.back().second,
                                              .UnitType = "QUADR",
                                              .TiltAngle = 0.5};
        std::string bytes = Compose(model, V35);
        for (std::size_t k = 0; k < file.size(); ++k) {
            bytes = ReplaceLine(bytes, HeaderLines + RecordLines * static_cast<int>(k) + 1, file[k].second);
        }
        Model read;
        const LatticeReadResult result = ReadLattice(read, bytes);
        ASSERT_EQ(result.Result, IoResult::Ok) << name;
        EXPECT_EQ(result.Separated, separated) << name;
        for (std::size_t k = 0; k < file.size(); ++k) {
            EXPECT_EQ(GetUnit(read.Lattice, static_cast<int>(k) + 1), named(file[k].first, names[k])) << name << k;
        }
        EXPECT_EQ(read.Tables.RotationPlaneTable[1].UnitName, names.back()) << name;

        LatticeDocument imported;  // as the editor's import reads a file
        ASSERT_EQ(ParseLatticeUnits(bytes, imported).Separated, separated) << name;
    }
}

TEST(LatticeFile, OldLayoutsReadAsTheyWereWritten)
{
    const Model v20 = Read(Fixture("v20.lat"));
    EXPECT_EQ(v20.Header.LoadedFileVersion, 2.0);
    EXPECT_TRUE(v20.State.LatticeCheckedOk);
    EXPECT_EQ(v20.Lattice.UnitType[1], UnitKind::Quadrupole);
    EXPECT_EQ(v20.Lattice.QuadGradient[1], -1.25);
    EXPECT_EQ(v20.Lattice.EdgeAngle2[2], 0.1);
    EXPECT_EQ(v20.Lattice.SextupoleStrength[3], 4.5);
    EXPECT_EQ(v20.Lattice.UnitName[5].View(), "Exit   ");
    EXPECT_EQ(v20.Lattice.ChamberWallsH[1], Walls{});  // the layout has no walls

    const Model v30 = Read(Fixture("v30.lat"));
    EXPECT_EQ(v30.Header.LoadedFileVersion, 3.0);
    EXPECT_EQ(v30.Header.LatticeTitle.View(), "");
    EXPECT_EQ(v30.Lattice.UnitType[1], UnitKind::ThinQuadrupole);
    EXPECT_EQ(v30.Lattice.ThinQuadStrength[1], 0.75);
    EXPECT_EQ(v30.Lattice.ApertureShape[1], 'E');
    EXPECT_EQ(v30.Lattice.UnitType[2], UnitKind::Multipole);
    EXPECT_EQ(v30.Lattice.MultipoleOrder[2], 3);  // counted from 0 before 3.3
    EXPECT_EQ(v30.Lattice.MultipoleStrength[2], 12.5);
    EXPECT_EQ(v30.Lattice.BendAngleH[2], 0);
    EXPECT_EQ(v30.Lattice.SolenoidEntryEnd[4], -1);
    EXPECT_EQ(v30.Lattice.SolenoidExitEnd[4], 1);
    EXPECT_EQ(v30.Lattice.EdgeAngle1[4], 0);
    EXPECT_EQ(v30.Lattice.MagnetGap[3], Model{}.Lattice.MagnetGap[3]);
    EXPECT_EQ(v30.Settings.DefaultTwissStart.BetaZ, 7.25);
    EXPECT_EQ(v30.Start, Model{}.Start);

    const Model v31 = Read(Fixture("v31.lat"));
    EXPECT_EQ(v31.Lattice.MultipoleOrder[1], 1);
    EXPECT_EQ(v31.Lattice.SkewQuadStrength[2], 0.2);
    EXPECT_EQ(v31.Lattice.BendAngleV[3], 0.1);
    EXPECT_EQ(v31.Lattice.MagnetGap[2], 0.04);
    EXPECT_EQ((v31.Lattice.ChamberWallsV[3]), (Walls{-0.02, 0.025}));
    EXPECT_EQ(v31.Start.SurveyStartValues.Z.Angle, 0.002);
    EXPECT_EQ(v31.Beam.Particle.ParticleName.View(), "deuteron");
    EXPECT_EQ(v31.Beam.BeamCurrent, 0.125);
    EXPECT_EQ(v31.Beam.DistributionFormFactor, Model{}.Beam.DistributionFormFactor);
    EXPECT_EQ(v31.Beam.Particle.KineticEnergy, Model{}.Beam.Particle.KineticEnergy);
    EXPECT_EQ(v31.Settings.DefaultBeam.EmittanceH, Model{}.Settings.DefaultBeam.EmittanceH);

    const Model v33 = Read(Fixture("v33.lat"));
    EXPECT_EQ(v33.Lattice.MultipoleOrder[1], 4);
    EXPECT_EQ(v33.Lattice.ThinQuadStrength[3], -0.5);
    EXPECT_EQ(v33.Beam.DistributionFormFactor, 1.5);
    EXPECT_EQ(v33.Beam.Particle.KineticEnergy, 0.35);
}

TEST(LatticeFile, NoLayoutThatIsWrittenChangesAMultipoleOrder)
{
    // Either the order reads back as it was, or the layout says which unit it cannot hold: order 0 in 3.2, which
    // stores the orders 1 to 5 as 0 to 4, would read back as 1. Orders beyond ±5 are as a typed lattice may hold them.
    for (const FileLayout layout : {V32, V34, V35}) {
        for (int order = -7; order <= 7; ++order) {
            Model model = test::ModelOf(
                {test::Drift("D", 1),
                 {.UnitName = "MP", .UnitType = "MPOLE", .MultipoleStrength = 0.25, .MultipoleOrder = order}});
            const int refused = UnitOfOrderNotHeld(model.Lattice, layout);
            EXPECT_EQ(refused, layout == V32 && order == 0 ? 2 : 0) << static_cast<int>(layout) << " " << order;
            if (refused != 0) continue;
            const Model read = Read(Compose(model, layout));
            EXPECT_EQ(read.Lattice.MultipoleOrder[2], order) << static_cast<int>(layout);
            EXPECT_EQ(read.Lattice.Kind(2), UnitKind::Multipole) << static_cast<int>(layout);
        }
    }
}

TEST(LatticeFile, WhatASaveLeavesOutOfTheBeamDataOfAnUncheckedLattice)
{
    // The example is a 2 GeV proton ring with its own emittances and momentum spread.
    Model ring = test::LoadExample("fodo");
    ring.Tables.RotationPlaneTable[1] = {.UnitIndex = 5, .UnitName = "SF", .UnitType = "SEXTU", .TiltAngle = 0.25};
    EXPECT_FALSE(BeamDataLeftOutBy(ring, V35).Any());  // checked: the file holds it all
    ring.State.LatticeCheckedOk = false;
    const BeamDataLeftOut left = BeamDataLeftOutBy(ring, V35);
    EXPECT_TRUE(left.Particle && left.Emittances && left.Momentum);
    EXPECT_FALSE(left.StartValues);
    EXPECT_EQ(left.RotationPlanes, 1);
    EXPECT_EQ(left.OpenedParticle.KineticEnergy, 1);
    EXPECT_EQ(BeamDataLeftOutBy(ring, V32).RotationPlanes, 0);  // 3.2 has no tables, checked or not
    EXPECT_TRUE(BeamDataLeftOutBy(ring, V32).Particle);
    EXPECT_FALSE(BeamDataLeftOutBy(ring, V20).Any());  // 2.0 holds no beam data for any lattice

    // What the file would give back anyway is no loss.
    Model plain = test::ModelOf({test::Drift("D", 1), test::Quadrupole("Q", 0.5, 1)});
    plain.State.LatticeCheckedOk = false;
    EXPECT_FALSE(BeamDataLeftOutBy(plain, V35).Any());
    plain.Start.SurveyStartValues.X.Position = 1;
    EXPECT_TRUE(BeamDataLeftOutBy(plain, V35).StartValues);
}

TEST(LatticeFile, LineEndsAndTheEndOfFileMark)
{
    const std::string written = Compose(EveryKindOfUnit(), V35);
    const Model expected = Read(written);
    for (const std::string& variant : {WithLineEnds(written, "\n"), written + "\x1a" + "garbage\r\n"}) {
        const Model read = Read(variant);
        EXPECT_TRUE(GetUnits(read.Lattice) == GetUnits(expected.Lattice));
        EXPECT_EQ(read.Tables, expected.Tables);
        EXPECT_EQ(WithDerivedData(read.Beam), WithDerivedData(expected.Beam));
    }
    // Tabs, blanks around a value, a text after it and a doubled carriage return are read as the layouts have
    // always been read.
    const int length = HeaderLines + 3, gradient = HeaderLines + 8;
    std::string loose = ReplaceLine(written, length, "\t 1.2500000000E+00 \t");
    loose = ReplaceLine(
        loose, gradient,
        std::string{FirstLines(written, gradient).substr(FirstLines(written, gradient - 1).size(), 17)} + " metres\r");
    EXPECT_TRUE(GetUnits(Read(loose).Lattice) == GetUnits(expected.Lattice));

    // The mark ends the file even inside the records.
    const std::string cut = ReplaceLine(written, HeaderLines + RecordLines + 1, "\x1a");
    Model model;
    EXPECT_EQ(ReadLattice(model, cut).Result, IoResult::EndsEarly);
}

TEST(LatticeFile, ADamagedFileIsRefusedAndChangesNothing)
{
    const std::string good = Compose(EveryKindOfUnit(), V35);
    const int beamBlock = HeaderLines + RecordLines * EveryKindOfUnit().Lattice.UnitCount;
    const int tables = beamBlock + 28;
    const struct {
        const char* fault;
        std::string bytes;
        IoResult result;
    } cases[] = {
        {"ends in the header", std::string{FirstLines(good, 4)}, IoResult::EndsEarly},
        {"ends in a record", std::string{FirstLines(good, HeaderLines + 20)}, IoResult::EndsEarly},
        {"ends in the beam block", std::string{FirstLines(good, beamBlock + 3)}, IoResult::EndsEarly},
        {"ends in a table", std::string{FirstLines(good, tables + 2)}, IoResult::EndsEarly},
        {"malformed number", ReplaceLine(good, HeaderLines + 3, "1.5x"), IoResult::InvalidNumber},
        {"infinite length", ReplaceLine(good, HeaderLines + 3, "inf"), IoResult::InvalidNumber},
        {"length not a number", ReplaceLine(good, HeaderLines + 3, "nan"), IoResult::InvalidNumber},
        {"length beyond any real", ReplaceLine(good, HeaderLines + 3, "1e999"), IoResult::InvalidNumber},
        // A block of zeros or other control bytes: the digits behind them would be lost, or a line shifted.
        {"zero bytes inside a length", ReplaceLine(good, HeaderLines + 3, " 5.0\0\0\0000000000E-01"s),
         IoResult::InvalidNumber},
        {"zero bytes in place of a length", ReplaceLine(good, HeaderLines + 3, std::string(17, '\0')),
         IoResult::InvalidNumber},
        {"control byte after a count", ReplaceLine(good, HeaderLines, "33\x01"), IoResult::InvalidNumber},
        {"form feed before a table count", ReplaceLine(good, tables + 1, "\f1"), IoResult::InvalidNumber},
        {"carriage return inside a number", ReplaceLine(good, HeaderLines + 4, " 1.5\r000000000E-01"),
         IoResult::CarriageReturnLines},
        {"carriage return inside a name", ReplaceLine(good, HeaderLines + 1, "QF\rQUADR"),
         IoResult::CarriageReturnLines},
        {"lines that end with CR alone", WithLineEnds(good, "\r"), IoResult::CarriageReturnLines},
        {"too many units", ReplaceLine(good, HeaderLines, "5002"), IoResult::UnitCountOutOfRange},
        {"more units than an integer of the file", ReplaceLine(good, HeaderLines, "99999"),
         IoResult::UnitCountOutOfRange},
        {"negative unit count", ReplaceLine(good, HeaderLines, "-1"), IoResult::UnitCountOutOfRange},
        {"unit count not a number", ReplaceLine(good, HeaderLines, "12a"), IoResult::InvalidNumber},
        {"solenoid end beyond an integer", ReplaceLine(good, HeaderLines + 6 * RecordLines + 6, "1e6"),
         IoResult::InvalidNumber},
        {"negative table count", ReplaceLine(good, tables + 1, "-2"), IoResult::InvalidNumber},
        {"table entry behind the lattice", ReplaceLine(good, tables + 2, "99"), IoResult::InvalidNumber},
        {"table entry of no unit", ReplaceLine(good, tables + 2, "0"), IoResult::InvalidNumber},
        // An ion (item 20 has 10 protons) that would have no nucleons, or fewer: γ would divide by them.
        {"ion of no nucleons", ReplaceLine(ReplaceLine(good, beamBlock + 22, "20"), beamBlock + 25, "-10"),
         IoResult::InvalidNumber},
        {"ion of fewer than none", ReplaceLine(ReplaceLine(good, beamBlock + 22, "20"), beamBlock + 25, "-13"),
         IoResult::InvalidNumber},
    };
    for (const auto& [fault, bytes, result] : cases) {
        Model model = test::LoadExample("fodo");
        const Model before = model;
        EXPECT_EQ(ReadLattice(model, bytes).Result, result) << fault;
        EXPECT_TRUE(GetUnits(model.Lattice) == GetUnits(before.Lattice)) << fault;
        EXPECT_EQ(model.Header, before.Header) << fault;
        EXPECT_EQ(model.Beam, before.Beam) << fault;
        EXPECT_EQ(model.Tables, before.Tables) << fault;
        EXPECT_EQ(model.State.ResultValid, before.State.ResultValid) << fault;
        EXPECT_EQ(model.State.LatticeCheckedOk, before.State.LatticeCheckedOk) << fault;
        EXPECT_EQ(model.Start, before.Start) << fault;
        EXPECT_EQ(model.Settings.DefaultBeam, before.Settings.DefaultBeam) << fault;
    }
}

TEST(LatticeFile, WhatTheFileDoesNotClaimIsNotTrusted)
{
    const Model original = EveryKindOfUnit();
    const std::string good = Compose(original, V35);
    const int tables = HeaderLines + RecordLines * original.Lattice.UnitCount + 28;

    // Without its beam block the file keeps the beam in memory.
    Model model = test::LoadExample("fodo");
    const Beam beam = model.Beam;
    ASSERT_EQ(ReadLattice(model, FirstLines(good, tables - 28)).Result, IoResult::Ok);
    EXPECT_EQ(model.Beam, beam);
    EXPECT_EQ(model.Lattice.UnitCount, original.Lattice.UnitCount);

    // A checked digit does not make a lattice that the check would refuse a checked one. Units: 1 drift, 2 sector
    // bend, 3 vertical rectangular bend, 4 quadrupole, 5 sextupole, 6 skew quadrupole, 7 solenoid, 10 multipole of
    // order 1. Before, only the keyword and the lengths of units 2 and 4 to 7 were looked at, and the others opened
    // as checked.
    const auto at = [](int unit, int line) { return HeaderLines + (unit - 1) * RecordLines + line; };
    constexpr int Type = 2, Length = 3, AngleH = 4, AngleV = 5, Edge1 = 6, Gap = 15;
    using enum FaultKind;
    const struct {
        int Line;
        const char* Text;
        std::optional<LatticeFault> Fault;
    } cases[] = {
        {at(1, Type), "KICK", LatticeFault{UnknownType, 1, UnitField::Type}},
        // The check would read these as kinds, but in the form that it writes them they would read otherwise.
        {at(1, Type), "SBENT", LatticeFault{KeywordNotNormal, 1, UnitField::Type}},
        {at(1, Type), "sbend", LatticeFault{KeywordNotNormal, 1, UnitField::Type}},
        {at(2, Length), " 0", LatticeFault{ZeroLength, 2, UnitField::Length}},
        {at(4, Length), " 0", LatticeFault{ZeroLength, 4, UnitField::Length}},
        {at(5, Length), "-0.2", LatticeFault{NegativeLength, 5, UnitField::Length}},
        {at(6, Length), " 0", LatticeFault{ZeroLength, 6, UnitField::Length}},
        {at(7, Length), "-1", LatticeFault{NegativeLength, 7, UnitField::Length}},
        {at(7, Length), "0", LatticeFault{ZeroLength, 7, UnitField::Length}},
        {at(10, AngleV), "0", LatticeFault{BadMultipoleOrder, 10, UnitField::MultipoleOrder}},
        {at(10, AngleV), "6", LatticeFault{BadMultipoleOrder, 10, UnitField::MultipoleOrder}},
        {at(2, AngleH), "2.2", LatticeFault{SectorBendTooStrong, 2, UnitField::BendAngleH}},
        {at(2, Edge1), "-0.8", LatticeFault{EdgeAngleTooLarge, 2, UnitField::EdgeAngle1}},
        {at(3, AngleH), "0.1", LatticeFault{BendsInBothPlanes, 3, UnitField::BendAngleH}},
        {at(3, AngleV), "-1.5", LatticeFault{RectangularBendTooStrong, 3, UnitField::BendAngleV}},
        {at(1, Length), "-1", LatticeFault{NegativeLength, 1, UnitField::Length}},
        {at(1, Gap), "-0.01", LatticeFault{NegativeGap, 1, UnitField::MagnetGap}},
        // Within the limits: a skew decapole, and a sector bend at its limits.
        {at(10, AngleV), "-5", std::nullopt},
        {at(2, AngleH), "2.1", std::nullopt},
        {at(2, Edge1), "0.7", std::nullopt},
    };
    for (const auto& [line, text, fault] : cases) {
        Model read;
        const LatticeReadResult result = ReadLattice(read, ReplaceLine(good, line, text));
        ASSERT_EQ(result.Result, IoResult::Ok) << line << " " << text;
        EXPECT_EQ(result.Unchecked, fault) << line << " " << text;
        EXPECT_EQ(read.State.LatticeCheckedOk, !fault) << line << " " << text;
    }
    // A file that does not claim to be checked has nothing to be told.
    Model unchecked;
    const std::string orderZero = ReplaceLine(good, at(10, AngleV), "0");
    const LatticeReadResult plain = ReadLattice(unchecked, ReplaceLine(orderZero, 5, "350"));
    EXPECT_FALSE(plain.Unchecked);
    EXPECT_FALSE(unchecked.State.LatticeCheckedOk);
    EXPECT_EQ(unchecked.Lattice.MultipoleOrder[10], 0);

    // Entries beyond the 25th are passed over whole, and the next list is read where it stands.
    std::string many{FirstLines(good, tables)};
    const auto entry = [](int k) { return fmt::format("{}\r\nR{}\r\nDRIFT\r\n 1.0000000000E-01\r\n", k, k); };
    many += "0\r\n0\r\n30\r\n";
    for (int k = 1; k <= 30; ++k) many += entry(k);
    Model read;
    ASSERT_EQ(ReadLattice(read, many).Result, IoResult::Ok);
    EXPECT_EQ(CountEntries(read.Tables.RotationPlaneTable), MaxTableEntries);
    EXPECT_EQ(read.Tables.RotationPlaneTable[25].UnitName.View(), "R25");

    many = std::string{FirstLines(good, tables)} + "27\r\n";
    for (int k = 1; k <= 27; ++k) {
        many += fmt::format("{}\r\nE\r\nSBEND\r\n", k);
        for (int i = 0; i < 33; ++i) many += "0\r\n";
    }
    many += "0\r\n1\r\n" + entry(7);
    read = Model{};
    ASSERT_EQ(ReadLattice(read, many).Result, IoResult::Ok);
    EXPECT_EQ(CountEntries(read.Tables.EddyCurrentTable), MaxTableEntries);
    EXPECT_EQ(read.Tables.RotationPlaneTable[1].UnitIndex, 7);
}

// A failed write is reported and leaves the old file whole. Root may write into any folder, so the folder that
// refuses and the full disk are file systems of their own; elsewhere they are skipped.
class FailedWrite : public testing::Test {
protected:
    void Mount(const char* options, unsigned long flags)
    {
        if (mount("tmpfs", folder_.Path().c_str(), "tmpfs", flags, options) != 0) {
            GTEST_SKIP() << "cannot mount a file system here";
        }
        mounted_ = true;
    }
    void TearDown() override
    {
        if (mounted_) umount(folder_.Path().c_str());
    }

    test::ScratchFolder folder_;
    bool mounted_ = false;
};

TEST_F(FailedWrite, OnAFullDiskLeavesTheOldFileWhole)
{
    ASSERT_NO_FATAL_FAILURE(Mount("size=64k", 0));
    if (!mounted_) return;
    const std::filesystem::path path = folder_ / "ring.lat";
    const Model small = EveryKindOfUnit(), large = test::LoadExample("dba");  // 117 kB
    ASSERT_EQ(WriteLatticeFile(small, path), IoResult::Ok);
    const std::string old = ReadWholeFile(path).Bytes;

    EXPECT_EQ(WriteLatticeFile(large, path), IoResult::DiskFull);
    EXPECT_TRUE(ReadWholeFile(path).Bytes == old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator{folder_.Path()}, {}), 1);  // no draft is left
}

TEST_F(FailedWrite, InAReadOnlyFolderLeavesTheOldFileWhole)
{
    ASSERT_NO_FATAL_FAILURE(Mount("size=256k", 0));
    if (!mounted_) return;
    const std::filesystem::path path = folder_ / "ring.lat";
    ASSERT_EQ(WriteLatticeFile(test::LoadExample("fodo"), path), IoResult::Ok);
    const std::string old = ReadWholeFile(path).Bytes;
    ASSERT_EQ(mount("tmpfs", folder_.Path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k"), 0);

    EXPECT_EQ(WriteLatticeFile(EveryKindOfUnit(), path), IoResult::WriteProtected);
    EXPECT_EQ(WriteLatticeFile(EveryKindOfUnit(), folder_ / "new.lat"), IoResult::WriteProtected);
    EXPECT_TRUE(ReadWholeFile(path).Bytes == old);
}

TEST(LatticeFile, AFailedWriteIsReported)
{
    test::ScratchFolder folder;
    const std::filesystem::path path = folder / "ring.lat";
    Model model = EveryKindOfUnit();
    ASSERT_EQ(WriteLatticeFile(model, path), IoResult::Ok);
    const std::string old = ReadWholeFile(path).Bytes;

    EXPECT_EQ(WriteLatticeFile(model, "/dev/full"), IoResult::NotRegularFile);
    EXPECT_EQ(WriteLatticeFile(model, folder / "missing" / "ring.lat"), IoResult::MissingFolder);
    model.Lattice.UnitLength[3] = std::numeric_limits<double>::infinity();  // would not read back
    EXPECT_EQ(WriteLatticeFile(model, path), IoResult::InvalidNumber);
    EXPECT_TRUE(ReadWholeFile(path).Bytes == old);
}

}  // namespace
}  // namespace kesta
