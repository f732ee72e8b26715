#include "base/text_file.h"

#include <csignal>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "support/files.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;

TEST(TextFile, ReplacesTheTargetOfALinkAndKeepsItsPermissions)
{
    const test::ScratchFolder folder;
    ASSERT_EQ(WriteWholeFile(folder / "Ring.lat", "old"), IoResult::Ok);
    fs::permissions(folder / "Ring.lat", fs::perms{0640});
    fs::create_symlink("Ring.lat", folder / "link.lat");

    ASSERT_EQ(WriteWholeFile(folder / "link.lat", "new"), IoResult::Ok);
    EXPECT_EQ(ReadWholeFile(folder / "Ring.lat").Bytes, "new");
    EXPECT_EQ(fs::status(folder / "Ring.lat").permissions(), fs::perms{0640});
}

TEST(TextFile, AWriteThatRunsOutOfRoomLeavesTheOldFileAndNothingElse)
{
    const test::ScratchFolder folder;
    ASSERT_EQ(WriteWholeFile(folder / "ring.lat", "old"), IoResult::Ok);

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit small{100, usual.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const IoResult result = WriteWholeFile(folder / "ring.lat", std::string(1000, 'x'));
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(result, IoResult::WriteError);
    EXPECT_EQ(ReadWholeFile(folder / "ring.lat").Bytes, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.Path()}, {}), 1);
}

TEST(TextFile, SystemErrorsBecomeMessageCodes)
{
    const test::ScratchFolder folder;
    EXPECT_EQ(ReadWholeFile(folder / "absent").Result, IoResult::NotFound);
    EXPECT_EQ(ReadWholeFile(folder.Path()).Result, IoResult::NoAccess);
    EXPECT_EQ(ReadWholeFile("/dev/zero").Result, IoResult::ReadError);
    EXPECT_EQ(WriteWholeFile(folder / "absent/file", "x"), IoResult::NotFound);
    EXPECT_EQ(WriteWholeFile("/dev/full", "x"), IoResult::WriteError);
}

}  // namespace
}  // namespace kesta
