/*
 * Checks the written Peltra data file against the model it came from, the natural chromaticity per
 * tune, and which units count as coupling. Written text goes through Lines and then Fields, so
 * each value is compared at its own place. The tests of values start from a solved example ring,
 * because tune, phases and dispersion come from its optics; those of the unit limit and of
 * coupling build bare lattices and solve nothing.
 */
#include "core/export/peltra_file.h"

#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/optics/chromaticity.h"
#include "support/lattices.h"
#include "support/optics.h"

namespace kesta {
namespace {

// Splits at LF and takes the CR off, reporting a line that lacks it. The last LF opens no further
// line, so a header and 50 units give 51 entries.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream{text};
    for (std::string line; std::getline(stream, line);) {
        EXPECT_TRUE(line.ends_with('\r'));
        line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Splits at each comma without regard to quotes, so a name with a comma would count as two fields.
// The quotes stay in the field.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream stream{line};
    for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
    return fields;
}

Model SolvedFodo()
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    ComputeRingChromaticity(model);
    return model;
}

TEST(PeltraFile, TheNaturalChromaticityIsThatWithoutSextupolesAndLeavesTheLatticeAsItWas)
{
    Model model = SolvedFodo();
    const Lattice before = model.Lattice;
    const double chromaticity = model.Twiss.ChromaticityX;
    const double ratio = NaturalChromaticityPerTune(model);
    EXPECT_EQ(model.Lattice, before);
    EXPECT_EQ(model.Twiss.ChromaticityX, chromaticity);

    Model natural = SolvedFodo();
    natural.Lattice.SextupoleStrength.Fill(0);
    ComputeRingChromaticity(natural);
    // Guards the comparison below: were the sextupoles zero already, a ratio that included them
    // would pass as well.
    EXPECT_NE(natural.Twiss.ChromaticityX, chromaticity) << "the ring has sextupoles";
    EXPECT_DOUBLE_EQ(ratio, natural.Twiss.ChromaticityX / natural.Twiss.TuneX);
    EXPECT_DOUBLE_EQ(NaturalChromaticityPerTune(natural), ratio);
}

TEST(PeltraFile, AHeaderAndALineOfTenFieldsForEachUnit)
{
    Model model = SolvedFodo();
    const int n = model.Lattice.UnitCount;
    // The quote must come out as an apostrophe, the tab as a blank, and the ten characters cut to
    // six: A'B CD.
    model.Lattice.UnitName[2] = "A\"B\tCDEFGH";
    std::ostringstream out;
    const ExportOutcome outcome = WritePeltraDataFile(out, model, -1.25);
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), n + 1u);

    const std::vector<std::string> header = Fields(lines[0]);
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[0], std::to_string(n));
    EXPECT_EQ(header[1], FileReal(model.Beam.Particle.Momentum));
    EXPECT_EQ(header[2], FileReal(model.Twiss.TuneX));
    EXPECT_EQ(header[3], header[2]);
    EXPECT_EQ(header[4], FileReal(-1.25));

    bool sextupoles = false, bends = false;
    for (int k = 1; k <= n; ++k) {
        const std::vector<std::string> fields = Fields(lines[k]);
        ASSERT_EQ(fields.size(), 10u) << lines[k];
        const Lattice& lattice = model.Lattice;
        // Phases go out in turns and dispersion times 1000. The tolerances allow for rounding in
        // the text: 1234 written with ten decimals in its mantissa is off by up to 5e-8, within
        // 1e-7.
        EXPECT_NEAR(ParseReal(fields[0]).value(), model.Twiss.MuX[k] / (2 * std::numbers::pi), 1e-10);
        EXPECT_NEAR(ParseReal(fields[3]).value(), model.Twiss.Dx[k] * 1000, 1e-7);
        const double strength = ParseReal(fields[7]).value();
        if (lattice.Kind(k) == UnitKind::Sextupole) {
            sextupoles = true;
            EXPECT_EQ(fields[5], "\"Sext\"");
            EXPECT_NEAR(strength, -lattice.SextupoleStrength[k] * lattice.UnitLength[k] / 1000, 1e-15);
        } else {
            EXPECT_EQ(fields[5], "\"Dipo\"");
            bends |= IsBend(lattice.Kind(k));
            // A BendAngleH of 0.2 gives 200, while a drift or a quadrupole is a "Dipo" of strength
            // zero.
            EXPECT_NEAR(strength, IsBend(lattice.Kind(k)) ? lattice.BendAngleH[k] * 1000 : 0, 1e-9);
        }
        EXPECT_EQ(fields[8], FileReal(0));
        EXPECT_EQ(fields[9], FileReal(0));
    }
    // Without a unit of each kind, one of the branches above would have tested nothing.
    EXPECT_TRUE(sextupoles && bends);
    EXPECT_EQ(Fields(lines[2])[6], "\"A'B CD\"");
    ASSERT_EQ(outcome.Notices.size(), 1u);
    EXPECT_EQ(outcome.Notices[0].Caption, "WARNING") << "the ring has more than 49 units";
}

TEST(PeltraFile, FortyNineUnitsAreWithinWhatPeltraTakes)
{
    // Both sides of the limit: 49 units still bring a notice, but the 50th makes it a warning.
    for (const auto& [count, caption] : {std::pair{49, "INFORMATION"}, std::pair{50, "WARNING"}}) {
        Model model = test::ModelOf(std::vector<Unit>(count, test::Drift("D", 1)));
        std::ostringstream out;
        EXPECT_EQ(WritePeltraDataFile(out, model, 0).Notices.at(0).Caption, caption);
        EXPECT_EQ(Lines(out.str()).size(), count + 1u);
    }
}

TEST(PeltraFile, SolenoidsSkewQuadrupolesAndSkewMultipolesCouple)
{
    // A negative order marks a skew multipole. Order -1, a skew dipole, kicks alike at each
    // position and so does not couple the planes.
    const std::pair<Unit, bool> cases[] = {
        {{.UnitType = UnitKind::Solenoid}, true},
        {{.UnitType = UnitKind::SkewQuadrupole}, true},
        {{.UnitType = UnitKind::Multipole, .MultipoleOrder = -2}, true},
        {{.UnitType = UnitKind::Multipole, .MultipoleOrder = -4}, true},
        {{.UnitType = UnitKind::Multipole, .MultipoleOrder = -1}, false},
        {{.UnitType = UnitKind::Multipole, .MultipoleOrder = 2}, false},
    };
    for (const auto& [unit, coupling] : cases) {
        const Model model = test::ModelOf({test::Drift("D", 1), unit});
        EXPECT_EQ(HasCouplingUnits(model.Lattice), coupling) << unit.UnitType.View() << unit.MultipoleOrder;
    }
}

}  // namespace
}  // namespace kesta
