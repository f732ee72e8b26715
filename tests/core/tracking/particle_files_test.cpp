#include "core/tracking/particle_files.h"

#include <cmath>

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

TEST(ParticleFiles, FaultsKeepTheStoreAsItWas)
{
    struct Case {
        const char* text;
        ParticleFileFault fault;
        int read;
    };
    const Case cases[] = {
        {"1 2 3 4 0 65535\r\nx: 5 6 7 8 0 255\r\n", ParticleFileFault::None, 2},  // words and labels separate
        {"1 2 3 4 0 65535 1 2 E 4 0 255", ParticleFileFault::NotANumber, 0},      // a lone E
        {"1 2 3 4 -1 65535", ParticleFileFault::NotANumber, 0},                   // dp/p of −1 turns every magnet
        {"1 2 3 4 0 1.5", ParticleFileFault::NotANumber, 0},                      // a colour is a whole number
        {"1 2 3 4 0 65535 1 2 3", ParticleFileFault::None, 1},                    // an incomplete particle
        {"1 2 3 4 0 000000000000000000000000000000065535", ParticleFileFault::NotANumber, 0},  // 33 characters
    };
    for (const Case& c : cases) {
        ParticleStore store;
        store.Append({}, {}, {});
        const ParticleFileRead result = ReadParticleCoordinates(store, c.text);
        EXPECT_EQ(result.Fault, c.fault) << c.text;
        EXPECT_EQ(store.ParticleCount, 1 + c.read) << c.text;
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
