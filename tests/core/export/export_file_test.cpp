/*
 * Writes export files from models in memory, reads them back as a spreadsheet would, and compares
 * the cells with reference optics, with the model or with values worked out from other columns.
 * Exported makes the text, ParseDelimited splits it into rows, and ReadBack turns these into a
 * Table whose cells are found by line and title. Row k holds the values at the entrance of unit k,
 * and one more row holds those at the end, so n units give n + 1 rows unless a track of several
 * turns is shown. EnvelopeCentre and the separatrix export are tested directly.
 */
#include "core/export/export_file.h"

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "core/model/beam_sizes.h"
#include "core/optics/matrix_algebra.h"
#include "support/lattices.h"
#include "support/optics.h"
#include "support/reference.h"

namespace kesta {
namespace {

using Row = std::vector<std::string>;

/// A spreadsheet's reading of the file: fields in double quotes may hold anything and double their quotes, blanks
/// around a field are not part of it, and with the blank as separator a run of blanks separates once.
std::vector<Row> ParseDelimited(const std::string& text, char separator)
{
    std::vector<Row> rows;
    std::istringstream lines{text};
    for (std::string line; std::getline(lines, line);) {
        // getline removes the LF alone, so a correct line still has its CR here.
        EXPECT_TRUE(line.ends_with('\r')) << "each line ends with CR LF";
        if (line.ends_with('\r')) line.pop_back();
        Row& row = rows.emplace_back();
        std::size_t i = 0;
        // Tells whether it passed any blank, which is what counts as a separator when the
        // separator is the blank. Tabs are not skipped, since they may be separators themselves.
        const auto skipBlanks = [&] {
            const std::size_t start = i;
            while (i < line.size() && line[i] == ' ') ++i;
            return i > start;
        };
        skipBlanks();
        while (i < line.size()) {
            std::string field;
            if (line[i] == '"') {
                // Stops at a quote that no second quote follows. In "Q""1,2" the pair behind Q is
                // passed as one quote, and the comma is plain text, which gives Q"1,2.
                for (++i; i < line.size() && !(line[i] == '"' && (i + 1 >= line.size() || line[i + 1] != '"')); ++i) {
                    if (line[i] == '"') ++i;
                    field += line[i];
                }
                ++i;
            } else {
                while (i < line.size() && line[i] != separator) field += line[i++];
            }
            while (!field.empty() && field.back() == ' ' && line[i - 1] != '"') field.pop_back();
            row.push_back(field);
            // Each field, the last too, is followed by the separator.
            const bool blanks = skipBlanks();
            // The comparison also steps over the separator through i++. With the blank as
            // separator, skipBlanks has already passed it.
            if (separator == ' ' ? !blanks : i >= line.size() || line[i++] != separator) {
                ADD_FAILURE() << "no separator behind field " << row.size() << ": " << line;
                break;
            }
            // Padding in front of the next field goes here; behind the last separator this reaches
            // the end of the line, so no empty field is added.
            skipBlanks();
        }
    }
    return rows;
}

ExportChoice AllUnitGroups(char separator)
{
    ExportChoice choice{.Separator = separator};
    // Starts at 1, so group 0 stays as ExportChoice sets it.
    for (int g = 1; g < ExportGroupCount; ++g) choice.Choose(static_cast<ExportGroup>(g));
    return choice;
}

std::string Exported(const Model& model, Study study, const ExportChoice& choice)
{
    std::ostringstream out;
    WriteExportFile(out, model, study, choice);
    return out.str();
}

/// The file read back, by column title without its blanks.
struct Table {
    std::vector<std::string> Titles;
    std::vector<Row> Rows;  ///< Rows[k − 1] is line k

    double Value(int line, std::string_view title) const
    {
        const auto column = std::find(Titles.begin(), Titles.end(), title);
        EXPECT_NE(column, Titles.end()) << title;
        // Lines count from 1. An unknown title gives the index behind the last column, for which
        // at() throws after the failure has been noted.
        return ParseReal(Rows.at(line - 1).at(column - Titles.begin())).value();
    }
};

Table ReadBack(const std::string& text, char separator)
{
    std::vector<Row> rows = ParseDelimited(text, separator);
    Table table;
    // The first row holds the titles. Their blanks go, so that a test can ask for a column without
    // knowing how its title is spaced or padded.
    for (const std::string& title : rows.at(0)) {
        std::string bare = title;
        std::erase(bare, ' ');
        table.Titles.push_back(bare);
    }
    table.Rows.assign(rows.begin() + 1, rows.end());
    return table;
}

// The expected files hold 11 digits, and so does the export.
constexpr double BetaTolerance = 1e-7;  // relative
// An absolute tolerance, unlike the one for the beta functions, because the values it is used for
// can be zero.
constexpr double Tolerance = 1e-6;

TEST(ExportFile, EachSeparatorGivesEqualRowsThatHoldTheReferenceOptics)
{
    // Names in the reference files and the matching titles of the export. The beta functions are
    // missing here because they are compared by ratio below.
    const std::pair<const char*, const char*> columns[] = {
        {"alfx", "Alpha-x"},   {"mux", "Mu-x"},       {"dx", "Dx"},          {"ddx", "dDx/ds"},
        {"alfz", "Alpha-z"},   {"muz", "Mu-z"},       {"dz", "Dz"},          {"ddz", "dDz/ds"},
        {"X", "X-coordinate"}, {"Y", "Y-coordinate"}, {"Z", "Z-coordinate"}, {"s", "TotalDist."}};
    for (const test::Reference& reference : test::AllReferences()) {
        SCOPED_TRACE(reference.Name);
        const Model model = test::SolvedModel(reference);
        const int n = model.Lattice.UnitCount;
        for (const char separator : {' ', ',', '\t'}) {
            // Shown as a number, since a tab or a blank would be invisible in the message.
            SCOPED_TRACE(int{separator});
            const Table table = ReadBack(
                Exported(model, reference.IsRing() ? Study::Ring : Study::Line, AllUnitGroups(separator)), separator);
            ASSERT_EQ(table.Rows.size(), n + 1u);
            // An empty name or a title with blanks must still count as one field, also when the
            // blank is the separator.
            for (const Row& row : table.Rows) ASSERT_EQ(row.size(), table.Titles.size());
            for (int k = 1; k <= n + 1; ++k) {
                ASSERT_EQ(table.Rows[k - 1][0], model.Lattice.UnitName[k].View());
                ASSERT_EQ(table.Rows[k - 1][2], std::to_string(k));
            }
            // Distances are those at the entrance of each unit, so the extra row at the end
            // carries the full length.
            EXPECT_NEAR(table.Value(n + 1, "TotalDist."), model.Lattice.TotalLength(), Tolerance);
            for (const test::NamedValues& expected : reference.Rows) {
                // The reference names the lines it has values for, and those are the ones
                // compared.
                const int k = static_cast<int>(expected.at("index"));
                for (const auto& [name, title] : columns) {
                    ASSERT_NEAR(table.Value(k, title), expected.at(name), Tolerance) << title << " of " << k;
                }
                ASSERT_NEAR(table.Value(k, "Beta-x") / expected.at("betx"), 1, BetaTolerance) << k;
                ASSERT_NEAR(table.Value(k, "Beta-z") / expected.at("betz"), 1, BetaTolerance) << k;
            }
        }
    }
}

/// The exit values of a unit from its exported matrix and its entry values.
TwissPoint CarryThrough(const Table& table, int k)
{
    // Builds a title from block, row and column: hh, 1 and 2 give hh12.
    const auto r = [&](const char* prefix, int i, int j) {
        return table.Value(k, fmt::format("{}{}{}", prefix, i, j));
    };
    TwissPoint exit;
    const auto plane = [&](const char* block, const char* dispersive, std::string_view x, double& beta, double& alpha,
                           double& d, double& dd) {
        const double b = table.Value(k, fmt::format("Beta-{}", x)), a = table.Value(k, fmt::format("Alpha-{}", x));
        // Gamma is not read from the file but follows from beta and alpha: 8 and -1.2 give 2.44 /
        // 8 = 0.305.
        const double g = (1 + a * a) / b;
        const double m11 = r(block, 1, 1), m12 = r(block, 1, 2), m21 = r(block, 2, 1), m22 = r(block, 2, 2);
        // The usual transport of the Twiss functions through a 2x2 matrix. For a drift space of 1
        // m, with m11 = m22 = 1, m12 = 1 and m21 = 0, the values 8 and -1.2 become 8 + 2.4 + 0.305
        // = 10.705 and -1.2 - 0.305 = -1.505.
        beta = m11 * m11 * b - 2 * m11 * m12 * a + m12 * m12 * g;
        alpha = -m11 * m21 * b + (m11 * m22 + m12 * m21) * a - m12 * m22 * g;
        const double d0 = table.Value(k, fmt::format("D{}", x)), dd0 = table.Value(k, fmt::format("dD{}/ds", x));
        // Dispersion passes like a particle's position and slope, plus what the unit itself adds
        // for a momentum deviation of one.
        d = m11 * d0 + m12 * dd0 + r(dispersive, 1, 2);
        dd = m21 * d0 + m22 * dd0 + r(dispersive, 2, 2);
    };
    // hh is x from x, vv z from z; hs12 is R16, hs22 R26, vs12 R36 and vs22 R46.
    plane("hh", "hs", "x", exit.BetaX, exit.AlphaX, exit.Dx, exit.DDx);
    plane("vv", "vs", "z", exit.BetaZ, exit.AlphaZ, exit.Dz, exit.DDz);
    return exit;
}

TEST(ExportFile, EachRowsMatrixCarriesItsTwissValuesToTheNextRow)
{
    for (const char* name : {"fodo", "dba", "combfunc", "rbend", "line", "coupled"}) {
        SCOPED_TRACE(name);
        Model model = test::LoadExample(name);
        model.Start.TwissStartValues = {.BetaX = 8, .AlphaX = -1.2, .BetaZ = 6, .AlphaZ = 0.9, .Dx = 0.4, .DDx = 0.05};
        std::string_view{name} == "line" ? test::ComputeLineOptics(model) : test::ComputeRingOptics(model);
        const Table table = ReadBack(
            Exported(model, std::string_view{name} == "line" ? Study::Line : Study::Ring, AllUnitGroups(',')), ',');
        // The last unit can be compared too, because row k + 1 is then the row of the end.
        for (int k = 1; k <= model.Lattice.UnitCount; ++k) {
            // The uncoupled functions pass a coupling unit as a drift space of its length.
            const UnitKind kind = model.Lattice.Kind(k);
            if (kind == UnitKind::Solenoid || kind == UnitKind::SkewQuadrupole) continue;
            const TwissPoint exit = CarryThrough(table, k);
            // The tolerance grows with the beta functions at the exit: with 8 and 6 it is 1.4e-7.
            // Alpha and dispersion are measured by the same scale.
            const double scale = table.Value(k + 1, "Beta-x") + table.Value(k + 1, "Beta-z");
            ASSERT_NEAR(exit.BetaX, table.Value(k + 1, "Beta-x"), 1e-8 * scale) << k;
            ASSERT_NEAR(exit.AlphaX, table.Value(k + 1, "Alpha-x"), 1e-8 * scale) << k;
            ASSERT_NEAR(exit.BetaZ, table.Value(k + 1, "Beta-z"), 1e-8 * scale) << k;
            ASSERT_NEAR(exit.AlphaZ, table.Value(k + 1, "Alpha-z"), 1e-8 * scale) << k;
            ASSERT_NEAR(exit.Dx, table.Value(k + 1, "Dx"), 1e-8 * scale) << k;
            ASSERT_NEAR(exit.DDx, table.Value(k + 1, "dDx/ds"), 1e-8 * scale) << k;
            ASSERT_NEAR(exit.Dz, table.Value(k + 1, "Dz"), 1e-8 * scale) << k;
            ASSERT_NEAR(exit.DDz, table.Value(k + 1, "dDz/ds"), 1e-8 * scale) << k;
        }
    }
}

TEST(ExportFile, NamesWithQuotesSeparatorsAndControlCharactersStayInTheirFields)
{
    Model model = test::ModelOf(
        {test::Drift("Q\"1,2", 1), test::Drift("a\tb\rc", 1), test::Drift("x;\"\"", 1), test::Drift("", 1)});
    ExportChoice choice{.Separator = ','};
    choice.Choose(ExportGroup::Identifiers);
    for (const char separator : {' ', ',', '\t'}) {
        choice.Separator = separator;
        const std::vector<Row> rows = ParseDelimited(Exported(model, Study::Line, choice), separator);
        // One row of titles, four units and the end.
        ASSERT_EQ(rows.size(), 6u);
        // Quotes and separators come back unchanged, while the tab and the CR in a name have
        // become blanks. The blanks of the last row survive because they stand in quotes; the
        // reader would strip them from a bare field.
        const std::vector<Row> expected = {{"Element Name", "Element Type"},
                                           {"Q\"1,2", "DRIFT"},
                                           {"a b c", "DRIFT"},
                                           {"x;\"\"", "DRIFT"},
                                           {"", "DRIFT"},
                                           {"            ", "     "}};
        EXPECT_EQ(rows, expected);
    }
}

TEST(ExportFile, ATrackOfSeveralTurnsHasALineForEachPointAndTheEnd)
{
    // Ten units over three turns make 30 points, and the end makes 31.
    Model model = test::ModelOf(test::Repeat({test::Drift("D", 0.5), test::Quadrupole("Q", 0.25, 0.8)}, 5));
    Orbit& orbit = model.Orbit;
    orbit.MultiTurnDisplay = true;
    orbit.DisplayTurnCount = 3;
    for (int point = 1; point <= 31; ++point) orbit.OrbitX[point] = {point * 1e-3, -point * 1e-4};
    ExportChoice choice{.Separator = '\t'};
    choice.Choose(ExportGroup::Position);
    choice.Choose(ExportGroup::Tracking);
    const Table table = ReadBack(Exported(model, Study::Line, choice), '\t');
    ASSERT_EQ(table.Rows.size(), 31u);
    for (int r = 1; r <= 31; ++r) {
        // The unit number starts again with each turn, so rows 11, 21 and 31 all show 1.
        EXPECT_EQ(table.Rows[r - 1][0], std::to_string((r - 1) % 10 + 1));
        // The distance runs on over the turns. The first division is one of integers and counts
        // whole pairs of 0.75 m: row 4 gives 1 * 0.75 + 0.5 = 1.25, row 31 gives 15 * 0.75 =
        // 11.25.
        EXPECT_NEAR(table.Value(r, "TotalDist."), (r - 1) / 2 * 0.75 + (r - 1) % 2 * 0.5, 1e-12) << r;
        EXPECT_DOUBLE_EQ(table.Value(r, "x-track"), r * 1e-3);
        EXPECT_DOUBLE_EQ(table.Value(r, "dx-track/ds"), -r * 1e-4);
    }
}

TEST(ExportFile, SigmaMatricesAndEnvelopesAreThoseOfTheCurrentOptics)
{
    Model model = test::LoadExample("fodo");
    test::ComputeRingOptics(model);
    model.Beam.EmittanceH = 4;
    model.Beam.EmittanceV = 2;
    model.Beam.MomentumSpread = 0.002;
    model.Beam.MomentumDeviation = 0.001;
    // What an earlier study left: a sigma matrix and a survey that the optics in memory no longer fit.
    for (int k = 1; k <= model.Lattice.EndSlot(); ++k) model.Sigma[k] = 7.0 * Matrix4::Identity();
    const Survey survey = model.Survey;
    const Table table = ReadBack(Exported(model, Study::Ring, AllUnitGroups(' ')), ' ');
    const Twiss& twiss = model.Twiss;
    for (const int k : {1, 50, model.Lattice.EndSlot()}) {
        SCOPED_TRACE(k);
        const double gammaX = (1 + twiss.AlphaX[k] * twiss.AlphaX[k]) / twiss.BetaX[k];
        // The sigma matrix must be the emittance times beta, -alpha and gamma. The stale one in
        // the model would give 7 here and 0 for x_xp.
        EXPECT_NEAR(table.Value(k, "x_x_"), 4 * twiss.BetaX[k], 1e-9);
        EXPECT_NEAR(table.Value(k, "x_xp"), -4 * twiss.AlphaX[k], 1e-9);
        EXPECT_NEAR(table.Value(k, "xpxp"), 4 * gammaX, 1e-9);
        EXPECT_NEAR(table.Value(k, "z_z_"), 2 * twiss.BetaZ[k], 1e-9);
        // The two planes are not coupled in this lattice, so the mixed term is exactly zero.
        EXPECT_EQ(table.Value(k, "x_z_"), 0);
        EXPECT_NEAR(table.Value(k, "Sigma-x"), std::sqrt(table.Value(k, "x_x_")), 1e-9);
        EXPECT_NEAR(table.Value(k, "X-coordinate"), survey.SurveyX[k].Position, 1e-9);

        // Around the dispersion orbit of the momentum deviation: betatron half-width at the chosen sigmas [m], and
        // half the spread along the dispersion.
        const double centre = twiss.Dx[k] * 0.001;
        // The root of emittance times beta comes out in millimetres, hence the 0.001: a beta of 9
        // m gives 6 mm, or 0.006 m, for each sigma.
        const double betatron = 0.001 * model.Beam.EnvelopeSigmasH * std::sqrt(4 * twiss.BetaX[k]);
        // Half of the spread of 0.002. The absolute value lets a negative dispersion widen the
        // envelope as well, whereas the centre keeps its sign.
        const double momentum = std::abs(twiss.Dx[k]) * 0.001;
        // The xp columns hold the momentum part alone, the x columns add the betatron width
        // outside it. With a dispersion of 2 m the inner edges lie at 0 and 0.004.
        EXPECT_NEAR(table.Value(k, "-xenvelope"), centre - momentum - betatron, 1e-12);
        EXPECT_NEAR(table.Value(k, "-xpenvelope"), centre - momentum, 1e-12);
        EXPECT_NEAR(table.Value(k, "+xpenvelope"), centre + momentum, 1e-12);
        EXPECT_NEAR(table.Value(k, "+xenvelope"), centre + momentum + betatron, 1e-12);
    }
}

TEST(ExportFile, TheEnvelopeCentreFollowsTheTrackOnlyWhenTheEnvelopeWasPutOnIt)
{
    Model model = test::ModelOf({test::Drift("D", 1)});
    model.Twiss.Dx[1] = 2;
    model.Beam.MomentumDeviation = 0.001;
    model.Orbit.OrbitX[1] = {0.003, 0};
    struct Case {
        bool OnTrack, OnMomentum;
        double Centre;
    };
    // The dispersion of 2 m times 0.001 gives 0.002 and the track stands at 0.003. Off the track
    // the first counts alone; on it the two add up to 0.005, or the track counts alone when
    // OrbitOnMomentum is false.
    for (const Case& c : {Case{false, true, 0.002}, Case{true, true, 0.005}, Case{true, false, 0.003}}) {
        model.Orbit.EnvelopeOnTrack = c.OnTrack;
        model.Orbit.OrbitOnMomentum = c.OnMomentum;
        EXPECT_DOUBLE_EQ(EnvelopeCentre(model, Plane::Horizontal, 1), c.Centre) << c.OnTrack << c.OnMomentum;
    }
    model.Options.ScatterersInBeam = true;
    // With scatterers the average deviation at the line takes the place of the beam's: 2 * -0.004
    // = -0.008. EnvelopeOnTrack is still set from the last case, yet the track adds nothing.
    model.Scattered.AverageDpp[1] = -0.004;
    EXPECT_DOUBLE_EQ(EnvelopeCentre(model, Plane::Horizontal, 1), -0.008);
}

TEST(ExportFile, SeparatricesGiveThreePointsOfEachListALineAndMarkTheirEnds)
{
    // A coordinate of 9999 marks a place without a point. The first list has ten points, and the
    // second has a gap from point 11 to point 1000.
    std::vector<Coordinate> first(2000, {9999, 9999}), second(2000, {0, 0});
    for (int k = 1; k <= 10; ++k) first[k - 1] = {k * 0.001, -k * 0.0001};
    for (int k = 11; k <= 1000; ++k) second[k - 1] = {9999, 9999};
    std::ostringstream out;
    WriteSeparatrixExport(out, first, second, ',');
    const std::vector<Row> rows = ParseDelimited(out.str(), ',');
    // One row of titles and 665 lines, which at three points a line cover points 1 to 1995 of each
    // list.
    ASSERT_EQ(rows.size(), 666u);
    for (const Row& row : rows) ASSERT_EQ(row.size(), 18u);
    EXPECT_EQ(rows[0][0], "     x1     ");
    const auto value = [&](int line, int field) { return ParseReal(rows.at(line).at(field)).value(); };
    EXPECT_DOUBLE_EQ(value(1, 0), 0.001);
    EXPECT_DOUBLE_EQ(value(1, 1), -0.0001);
    // The third field is the step in x to the point three further on: 0.004 - 0.001.
    EXPECT_NEAR(value(1, 2), 0.003, 1e-15);  // to point 4
    EXPECT_NEAR(value(3, 2), 0.003, 1e-15);  // point 7 to point 10
    EXPECT_EQ(value(3, 5), 9999);            // point 9 has no point 12
    EXPECT_EQ(value(5, 0), 9999);
    // The second list begins at field 9, halfway through the 18.
    EXPECT_EQ(value(1, 9), 0);
}

}  // namespace
}  // namespace kesta
