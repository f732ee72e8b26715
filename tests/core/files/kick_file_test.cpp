/*
 * Checks that reading a kick file is all or nothing. For an accepted file the caller's callback
 * runs first, then header and kicks are replaced, and the model written out reads and writes back
 * to the same bytes. A refused file leaves header and kicks alone and does not run the callback.
 * Acceptance depends on the model too: its valid result sets the kind of kicks, its lattice the
 * number of units.
 */
#include "core/files/kick_file.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/lattices.h"

namespace kesta {
namespace {

using namespace std::string_literals;

// The result marked valid decides which code the file carries: 351 for dipole kicks, 350 for
// quadrupole kicks, 352 for skew kicks.
Model ThreeUnits(Result kind)
{
    Model model = test::ModelOf({test::Drift("A", 1), test::Quadrupole("Q", 0.5, 1), test::Drift("B", 2)});
    model.State.ResultValid[kind] = true;
    return model;
}

// Code and count are written as given and the values appended unchanged, so a test can make them
// contradict each other or end too soon.
std::string KickFileText(int code, int unitCount, std::string_view values)
{
    return fmt::format("01/01/2027\r\nKICKS\r\ncircular machine\r\nFrom the kick window\r\n{}\r\n{}\r\n{}", code,
                       unitCount, values);
}

// Two lines for each unit, H before V: unit 1 gets 1e-3 and -2e-3, unit 2 zero, unit 3 5e-4 and
// 2.5e-4.
constexpr std::string_view ThreeKicks = " 1.0E-03\r\n-2.0E-03\r\n0\r\n0\r\n 5.0E-04\r\n 2.5E-04\r\n";

TEST(KickFile, AnAcceptedFileReplacesKicksAndHeaderAndWritesBackAlike)
{
    test::ScratchFolder folder;
    Model model = ThreeUnits(Result::DipoleKicks);
    for (const int code : {351, 361}) {  // a newer version is read after a warning
        // Emptied so that the second round cannot pass on kicks left by the first.
        model.Orbit.KickArray = {};
        // What a caller clears for the file is cleared once, before the file's kicks arrive.
        int clearings = 0;
        const KickReadResult read = ReadKicks(model, KickFileText(code, 3, ThreeKicks), [&] {
            ++clearings;
            // Unit 2 has a zero kick in the file. The 9s would remain if the callback ran after
            // the kicks were stored, or if zeros were passed over.
            model.Orbit.KickArray[2] = {9, 9};
        });
        ASSERT_TRUE(read.Accepted()) << code;
        EXPECT_EQ(clearings, 1);
        EXPECT_EQ(model.Orbit.KickArray[2], (Kick{0, 0}));
        EXPECT_EQ(read.NewerVersion, code > 352);
        EXPECT_EQ(model.Header.LatticeName.View(), "KICKS");
        EXPECT_EQ(model.Orbit.KickArray[1], (Kick{1e-3, -2e-3}));
        EXPECT_EQ(model.Orbit.KickArray[3], (Kick{5e-4, 2.5e-4}));
    }
    ASSERT_EQ(WriteKickFile(model, folder / "a.kck"), IoResult::Ok);
    const std::string written = ReadWholeFile(folder / "a.kck").Bytes;
    // The last file read had code 361, yet the kicks are written with 351.
    EXPECT_TRUE(written.starts_with("01/01/2027\r\nKICKS\r\ncircular machine\r\nFrom the kick window\r\n351\r\n3\r\n"));

    Model other = ThreeUnits(Result::DipoleKicks);
    ASSERT_TRUE(ReadKickFile(other, folder / "a.kck").Accepted());
    ASSERT_EQ(WriteKickFile(other, folder / "b.kck"), IoResult::Ok);
    EXPECT_TRUE(ReadWholeFile(folder / "b.kck").Bytes == written);

    for (const auto& [kind, code] : {std::pair{Result::QuadrupoleKicks, 350}, std::pair{Result::SkewKicks, 352}}) {
        Model errors = ThreeUnits(kind);
        ASSERT_EQ(WriteKickFile(errors, folder / "c.kck"), IoResult::Ok);
        EXPECT_NE(ReadWholeFile(folder / "c.kck").Bytes.find(fmt::format("\r\n{}\r\n3\r\n", code)), std::string::npos);
        EXPECT_TRUE(ReadKickFile(errors, folder / "c.kck").Accepted());
    }
}

TEST(KickFile, ARefusedFileChangesNothing)
{
    // Fields not named in expected keep their defaults and are compared too. 99999 units must give
    // UnitCountOutOfRange, not a UnitCount mismatch. Texts with zero bytes need the s suffix, or
    // they would end at the first one.
    const struct {
        const char* fault;
        std::string text;
        KickReadResult expected;
    } cases[] = {
        {"another kind", KickFileText(350, 3, ThreeKicks), {.Mismatch = KickMismatch::KickKind}},
        {"newer and of no kind in force",
         KickFileText(353, 3, ThreeKicks),
         {.NewerVersion = true, .Mismatch = KickMismatch::KickKind}},
        {"another lattice", KickFileText(351, 4, ThreeKicks), {.Mismatch = KickMismatch::UnitCount}},
        {"more units than a lattice holds",
         KickFileText(351, 99999, ThreeKicks),
         {.Result = IoResult::UnitCountOutOfRange}},
        {"a negative unit count", KickFileText(351, -1, ThreeKicks), {.Result = IoResult::UnitCountOutOfRange}},
        {"lines that end with CR alone",
         "01/01/2027\rKICKS\rcircular machine\rkicks\r351\r3\r0\r0\r0\r0\r0\r0\r",
         {.Result = IoResult::CarriageReturnLines}},
        {"ends early", KickFileText(351, 3, " 1.0E-03\r\n"), {.Result = IoResult::EndsEarly}},
        {"ends in the header", "01/01/2027\r\nKICKS\r\n", {.Result = IoResult::EndsEarly}},
        {"malformed number",
         KickFileText(351, 3, " 1.0E-03\r\n-2.0F-03\r\n0\r\n0\r\n0\r\n0\r\n"),
         {.Result = IoResult::InvalidNumber}},
        {"zero bytes inside a kick",
         KickFileText(351, 3, " 1.0\0\0\0\0E-03\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"s),
         {.Result = IoResult::InvalidNumber}},
        {"a line of zero bytes in place of a kick",
         KickFileText(351, 3, " 1.0E-03\r\n\0\0\0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n"s),
         {.Result = IoResult::InvalidNumber}},
        {"infinite kick",
         KickFileText(351, 3, " 1.0E-03\r\ninf\r\n0\r\n0\r\n0\r\n0\r\n"),
         {.Result = IoResult::InvalidNumber}},
    };
    for (const auto& [fault, text, expected] : cases) {
        Model model = ThreeUnits(Result::DipoleKicks);
        // Nonzero, so that clearing the kicks on a refusal would show. Several texts fail only
        // after a valid first value, which must not have reached KickArray[1] either.
        model.Orbit.KickArray[2] = {0.5, -0.5};
        const Model before = model;
        bool cleared = false;  // what a caller clears for the file comes only after the file has been accepted
        const KickReadResult read = ReadKicks(model, text, [&cleared] { cleared = true; });
        EXPECT_FALSE(cleared) << fault;
        EXPECT_EQ(read.Result, expected.Result) << fault;
        EXPECT_EQ(read.Mismatch, expected.Mismatch) << fault;
        EXPECT_EQ(read.NewerVersion, expected.NewerVersion) << fault;
        EXPECT_EQ(model.Header, before.Header) << fault;
        EXPECT_EQ(model.Orbit.KickArray, before.Orbit.KickArray) << fault;
    }
}

}  // namespace
}  // namespace kesta
