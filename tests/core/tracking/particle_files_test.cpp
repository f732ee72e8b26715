#include "core/tracking/particle_files.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/number_text.h"

namespace kesta {
namespace {

ParticleStore ThreeParticles()
{
    ParticleStore store;
    store.Append({1.2345678901234e-3, -2.5e-5}, {0, 7.0000000001e-4}, {1e-3, ParticleRgb(255, 0, 0)});
    store.Append({-0.0625, 1}, {3.3e-10, -4}, {-0.002, LostParticleColour});
    store.Append({0, 0}, {0, 0}, {0, YellowParticle});
    return store;
}

/// Written with any separator, read back with or without the last line end, to the 11 digits the file keeps (half a
/// unit of the eleventh).
TEST(ParticleFiles, RoundTripWithAnySeparator)
{
    const ParticleStore written = ThreeParticles();
    for (const char separator : {' ', '\t', ','}) {
        for (const bool lastLineEnd : {true, false}) {
            std::string text = ParticleFileText(written, separator);
            if (!lastLineEnd) text.erase(text.size() - 3);  // the separator and CR LF after the last colour
            ParticleStore read;
            const ParticleFileRead result = ReadParticleCoordinates(read, text);
            ASSERT_EQ(result.Fault, ParticleFileFault::None);
            ASSERT_EQ(read.ParticleCount, 3);
            EXPECT_EQ(read.LiveCount, 2);
            for (int i = 1; i <= 3; ++i) {
                EXPECT_NEAR(read.ParticlesH[i].Position, written.ParticlesH[i].Position,
                            5e-11 * std::abs(written.ParticlesH[i].Position));
                EXPECT_NEAR(read.ParticlesV[i].Angle, written.ParticlesV[i].Angle,
                            5e-11 * std::abs(written.ParticlesV[i].Angle));
                EXPECT_EQ(read.ParticleStates[i].Colour, written.ParticleStates[i].Colour);
            }
        }
    }
}

/// Every slot of the store, past its count too, and the counts: what a refused file must leave as it was.
bool SameStore(const ParticleStore& a, const ParticleStore& b)
{
    if (a.ParticleCount != b.ParticleCount || a.LiveCount != b.LiveCount) return false;
    for (int i = 1; i <= MaxParticles; ++i) {
        if (!(a.ParticlesH[i] == b.ParticlesH[i]) || !(a.ParticlesV[i] == b.ParticlesV[i]) ||
            !(a.ParticleStates[i] == b.ParticleStates[i])) {
            return false;
        }
    }
    return true;
}

struct BadInput {
    std::string_view Text;
    ParticleFileFault Fault;
    int Line;
    const char* Word;
};

/// Refused files name the line at fault and the text there, and add nothing: not even to the slots behind the count.
using namespace std::literals;

void ExpectRefusals(bool map, const std::vector<BadInput>& cases)
{
    const auto store = std::make_unique<ParticleStore>();
    store->Append({1, 2}, {3, 4}, {0.5, LostParticleColour});
    const auto before = std::make_unique<ParticleStore>(*store);
    for (const BadInput& c : cases) {
        const ParticleFileRead read =
            map ? ReadMapParticles(*store, c.Text, 0.001) : ReadParticleCoordinates(*store, c.Text);
        EXPECT_TRUE(Refused(read)) << c.Text;
        EXPECT_EQ(read.Fault, c.Fault) << c.Text;
        EXPECT_EQ(read.Line, c.Line) << c.Text;
        EXPECT_EQ(read.Word, c.Word) << c.Text;
        EXPECT_EQ(read.Read, 0) << c.Text;
        EXPECT_TRUE(SameStore(*store, *before)) << c.Text;
    }
}

TEST(ParticleFiles, BadParticleFilesAreRefusedAtTheirLine)
{
    using F = ParticleFileFault;
    ExpectRefusals(
        false, {
                   {"", F::Empty, 0, ""},
                   {" \r\n\t\r\n", F::Empty, 0, ""},
                   {"x x' z z' dp/p colour\r\n", F::NoParticle, 0, ""},                  // a heading alone
                   {"1 2 3 4 0 65535\r\nx: 5 6 7 8 0 255\r\n", F::NotANumber, 2, "x:"},  // a label among the numbers
                   {"1 2 3 4 0 65535 1 2 E 4 0 255", F::NotANumber, 1, "E"},             // a lone E
                   {"1 2 3 4 0 65535\n1.5.2 0 0 0 0 255\n", F::NotANumber, 2, "1.5.2"},
                   {"1 2 3 4 0 $FF00\n", F::NotANumber, 1, "$FF00"},  // no hexadecimal colours
                   {"1 2 3 4 0 000000000000000000000000000000065535", F::NotANumber, 1,
                    "000000000000000000000000000000065535"},  // 36 characters
                   {"1 2 3 4 0 1.5", F::NotAColour, 1, "1.5"},
                   {"1 2 3 4 0 4294967295", F::NotAColour, 1, "4294967295"},  // beyond the signed word written
                   {"1 2 3 4 -1 65535", F::MomentumBelowLimit, 1, "-1"},      // dp/p of -1 turns every magnet
                   {"1 2 3 4 0 65535 1 2 3", F::Incomplete, 1, ""},           // an incomplete particle
                   {"1 2 3 4 0 65535\r\n1 2 3\r\n", F::Incomplete, 2, ""},
                   // A seventh column, and a map file read as a particle file: refused before any number moves.
                   {"1 1 2 3 4 0 65535\r\n2 1 2 3 4 0 65535\r\n", F::Layout, 2, "0"},
                   {"1 2 3 4 5 6 7 8 9 10\r\n1 2 3 4 5 6 7 8 9 10\r\n", F::Layout, 2, "3"},
                   // A control byte inside a number marks the file as damaged.
                   {" 5.0\0\0\0000000000E-01 0 0 0 0 65535\r\n"sv, F::Damaged, 1, ""},
                   {"1 2 3 4 0 65535\r\n1 2\x01 3 4 0 65535\r\n", F::Damaged, 2, ""},
                   {"1 2 3 4 0 65535\x1a"
                    "1 2 3 4 0 65535",
                    F::Damaged, 1, ""},  // byte 26 with more behind it
               });
}

TEST(ParticleFiles, BadMapFilesAreRefusedAtTheirLine)
{
    using F = ParticleFileFault;
    ExpectRefusals(true,
                   {
                       {"\r\n", F::Empty, 0, ""},
                       {"1 2 3 4 5 6 7 8 9 10 x\r\n", F::NotANumber, 1, "x"},
                       {"1 2 3 4 5 6 7 8 9\r\n", F::Incomplete, 1, ""},
                       {"1 2 3 4 0 65535\r\n1 2 3 4 0 65535\r\n", F::Layout, 2, "0"},  // a particle file read as a map
                       {"1 2 3 4 5 6 7 8 9 10\r\n\f\r\n", F::Damaged, 2, ""},
                   });
}

/// "nan" and its kin are values, not separators: the particle that holds one is left out and counted, and the numbers
/// of the others stay in their columns.
TEST(ParticleFiles, ParticlesWithValuesThatAreNotFiniteAreLeftOutAndCounted)
{
    ParticleStore store;
    const ParticleFileRead read = ReadParticleCoordinates(store,
                                                          "x xp z zp dpp colour\r\n"
                                                          "nan 0.001 0 0 0 65535\r\n"
                                                          "1e-3 2e-4 3e-3 4e-4 5e-4 255\r\n"
                                                          "-INF 0 0 0 0 8388608\r\n"
                                                          "0 0 1e999 0 0 255\r\n"
                                                          "0 0 0 1.#QNAN 0 255\r\n"
                                                          "0 0 0 0 0 NaN\r\n"
                                                          "2e-3 0 0 0 0 65280\r\n");
    EXPECT_EQ(read.Fault, ParticleFileFault::None);
    EXPECT_EQ(read.Read, 2);
    EXPECT_EQ(read.Skipped, 5);
    EXPECT_EQ(read.FirstSkippedLine, 2);
    ASSERT_EQ(store.ParticleCount, 2);
    EXPECT_EQ(store.ParticlesV[1].Angle, 4e-4);
    EXPECT_EQ(store.ParticleStates[1].MomentumDeviation, 5e-4);
    EXPECT_EQ(store.ParticleStates[1].Colour, 255U);
    EXPECT_EQ(store.ParticlesH[2].Position, 2e-3);

    // Nothing else: no particle, and the store as it was.
    ParticleStore none;
    const ParticleFileRead lost = ReadParticleCoordinates(none, "nan nan nan nan nan 8388608\r\n");
    EXPECT_EQ(lost.Fault, ParticleFileFault::NoParticle);
    EXPECT_EQ(lost.Skipped, 1);
    EXPECT_EQ(none.ParticleCount, 0);

    ParticleStore map;
    const ParticleFileRead turns = ReadMapParticles(map, "1 2 3 4 5 6 7 8 9 10\r\n1 nan 3 4 5 6 7 8 9 10\r\n", 0);
    EXPECT_EQ(turns.Read, 1);
    EXPECT_EQ(turns.Skipped, 1);
    EXPECT_EQ(turns.FirstSkippedLine, 2);
}

/// The layouts that files in use have: any of the separators, headings, particles over several lines or many on one,
/// other line ends, and byte 26 at the end.
TEST(ParticleFiles, LayoutsInUseReadAsWritten)
{
    const char* const texts[] = {
        "1 2 3 4 0 65535\r\n5 6 7 8 0 255\r\n",
        "1\t2,3;4 , 0\t65535\n5 6 7 8 0 255",
        "# x x' z z' dp/p colour\r\n\r\n1 2 3 4 0 65535\r\n\r\n5 6 7 8 0 255\r\n\x1a\x1a",
        "1 2 3 4 0 65535 5 6 7 8 0 255\r\n",
        "1 2 3\r\n4 0 65535\r\n5\r6\r7\r8\r0\r255\r",
        "+1 2. 3.0e0 .4E+1 -0 65535\n5 6 7 8 0 255\n",
    };
    for (const char* text : texts) {
        ParticleStore store;
        const ParticleFileRead read = ReadParticleCoordinates(store, text);
        EXPECT_EQ(read.Fault, ParticleFileFault::None) << text;
        ASSERT_EQ(store.ParticleCount, 2) << text;
        EXPECT_EQ(store.ParticlesH[1].Position, 1) << text;
        EXPECT_EQ(store.ParticlesV[1].Angle, 4) << text;
        EXPECT_EQ(store.ParticleStates[1].Colour, 65535U) << text;
        EXPECT_EQ(store.ParticlesH[2].Angle, 6) << text;
        EXPECT_EQ(store.ParticleStates[2].Colour, 255U) << text;
    }
}

TEST(ParticleFiles, AFileThatFillsTheStoreIsReadWhole)
{
    ParticleStore store;
    for (int i = 0; i < MaxParticles - 2; ++i) store.Append({}, {}, {});
    const ParticleFileRead result = ReadParticleCoordinates(store, "1 2 3 4 0 65535\n5 6 7 8 0 65535\n");
    EXPECT_EQ(result.Fault, ParticleFileFault::StoreFull);
    EXPECT_EQ(store.ParticleCount, MaxParticles);
}

TEST(ParticleFiles, MapTrackReadsBackAsLiveParticlesOfTheGivenMomentum)
{
    ParticleStore store;
    store.ParticleCount = 1;
    for (int t = 1; t <= 5; ++t) store.BeamParticles[t] = {{1e-3 * t, -1e-4}, {2e-3, 3e-4 * t}};
    const TwissPoint at{.BetaX = 9, .AlphaX = 0.5, .BetaZ = 4, .AlphaZ = -1};
    const std::string text = MapFileText(store, 5, at, ',');
    ParticleStore read;
    ASSERT_EQ(ReadMapParticles(read, text, 0.001).Fault, ParticleFileFault::None);
    ASSERT_EQ(read.ParticleCount, 5);
    EXPECT_EQ(read.LiveCount, 5);
    EXPECT_NEAR(read.ParticlesH[3].Position, 3e-3, 1e-14);
    EXPECT_EQ(read.ParticleStates[3].MomentumDeviation, 0.001);
    EXPECT_EQ(read.ParticleStates[3].Colour, YellowParticle);
    // The invariant column is X² + X'² of the normalised coordinates.
    const double x = 2e-3, xp = -1e-4, xn = x / 3, dxn = 0.5 * x / 3 + 3 * xp;
    EXPECT_NE(text.find(FileReal(xn * xn + dxn * dxn)), std::string::npos);
    EXPECT_TRUE(MapFileText(store, 0, at, ' ').empty());
}

}  // namespace
}  // namespace kesta
