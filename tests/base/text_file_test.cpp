/*
 * Exercises whole-file reading and writing against real files, links, pipes and devices in a
 * scratch folder, checking both the result code and what is left on disk. Each test builds its own
 * folder, usually seeds it through WriteWholeFile, and then judges a later write by reading the
 * bytes back or counting the folder's entries. Two tests lower the process's file size limit to
 * make a write fail part-way, and put it back before checking anything. One forks a child, because
 * giving up root cannot be undone in the test process.
 */
#include "base/text_file.h"

#include <csignal>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/files.h"

namespace kesta {
namespace {

namespace fs = std::filesystem;

TEST(TextFile, ReplacesTheTargetOfALinkAndKeepsItsPermissions)
{
    const test::ScratchFolder folder;
    ASSERT_EQ(WriteWholeFile(folder / "Ring.lat", "old"), IoResult::Ok);
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
    // replacement that dropped the old permissions would show.
    fs::permissions(folder / "Ring.lat", fs::perms{0640});
    fs::create_symlink("Ring.lat", folder / "link.lat");

    ASSERT_EQ(WriteWholeFile(folder / "link.lat", "new"), IoResult::Ok);
    // Read by its real name: had the link itself been replaced by a file, Ring.lat would still
    // hold "old".
    EXPECT_EQ(ReadWholeFile(folder / "Ring.lat").Bytes, "new");
    EXPECT_EQ(fs::status(folder / "Ring.lat").permissions(), fs::perms{0640});
}

TEST(TextFile, AWriteThatRunsOutOfRoomLeavesTheOldFileAndNothingElse)
{
    const test::ScratchFolder folder;
    ASSERT_EQ(WriteWholeFile(folder / "ring.lat", "old"), IoResult::Ok);

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit drops to 100 bytes. Keeping the hard limit lets a process without
    // privileges raise the soft one again.
    const rlimit small{100, usual.rlim_max};
    // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with
    // EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const IoResult result = WriteWholeFile(folder / "ring.lat", std::string(1000, 'x'));
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // go to a file too.
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(result, IoResult::WriteError);
    EXPECT_EQ(ReadWholeFile(folder / "ring.lat").Bytes, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.Path()}, {}), 1);
}

TEST(TextFile, EachCauseHasItsOwnResult)
{
    const test::ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    fs::create_symlink("loop-b.lat", folder / "loop-a.lat");
    fs::create_symlink("loop-a.lat", folder / "loop-b.lat");
    const fs::path tooLong = folder.Path() / std::string(300, 'r');  // longer than a name may be
    const struct {
        fs::path Path;
        IoResult Read, Write;
    } cases[] = {
        {folder / "absent", IoResult::NotFound, IoResult::Ok},
        {folder / "absent/file", IoResult::MissingFolder, IoResult::MissingFolder},
        {folder.Path(), IoResult::IsFolder, IoResult::IsFolder},
        // Neither may block: a pipe that no one writes to never ends.
        {folder / "pipe", IoResult::NotRegularFile, IoResult::NotRegularFile},
        {"/dev/zero", IoResult::NotRegularFile, IoResult::NotRegularFile},
        {"/dev/full", IoResult::NotRegularFile, IoResult::NotRegularFile},
        {folder / "loop-a.lat", IoResult::LinkLoop, IoResult::LinkLoop},
        {tooLong, IoResult::NameTooLong, IoResult::NameTooLong},
    };
    // The order matters: the first row's write creates "absent" as a regular file, so the second
    // row's path runs through a file, not through a name that does not exist.
    for (const auto& c : cases) {
        EXPECT_EQ(ReadWholeFile(c.Path).Result, c.Read) << c.Path;
        EXPECT_EQ(WriteWholeFile(c.Path, "x"), c.Write) << c.Path;
    }
    EXPECT_TRUE(fs::is_fifo(folder / "pipe")) << "not replaced by a file";
}

// A file that the user may not read is not one that is read-only, and one beyond the size of any of the program's
// files is no disk fault.
TEST(TextFile, AReadIsRefusedForItsOwnCause)
{
    const test::ScratchFolder folder;
    ASSERT_EQ(WriteWholeFile(folder / "huge.lat", ""), IoResult::Ok);
    fs::resize_file(folder / "huge.lat", (64 << 20) + (1 << 17));  // a hole, which takes no room
    EXPECT_EQ(ReadWholeFile(folder / "huge.lat").Result, IoResult::TooLarge);

    ASSERT_EQ(WriteWholeFile(folder / "secret.lat", "x"), IoResult::Ok);
    fs::permissions(folder / "secret.lat", fs::perms::none);
    // The child's user needs search permission on the folder to reach the file, so that the
    // refusal comes from the file's own permissions.
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_exec);
    // Root reads every file, so the read is made as a user without rights, in a child process.
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(255);
        // An exit status carries only eight bits. _exit leaves the parent's copied output buffers
        // unflushed and the scratch folder in place.
        _exit(static_cast<int>(ReadWholeFile(folder / "secret.lat").Result) & 0xff);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(IoResult::CannotRead));
    fs::permissions(folder.Path(), fs::perms::owner_all);
}

TEST(TextFile, ADanglingLinkMakesTheFileItNames)
{
    const test::ScratchFolder folder;
    fs::create_directory(folder / "sub");
    // A relative link target resolves from the link's own folder, so the chain second.lat,
    // link.lat ends at sub/made.lat.
    fs::create_symlink("sub/made.lat", folder / "link.lat");
    fs::create_symlink("link.lat", folder / "second.lat");

    ASSERT_EQ(WriteWholeFile(folder / "second.lat", "made"), IoResult::Ok);
    EXPECT_TRUE(fs::is_symlink(folder / "link.lat"));
    EXPECT_TRUE(fs::is_symlink(folder / "second.lat"));
    EXPECT_EQ(ReadWholeFile(folder / "sub/made.lat").Bytes, "made");
}

TEST(TextFile, ANameWithNoRoomForADraftIsWrittenInPlace)
{
    const test::ScratchFolder folder;
    std::string name(252, 'r');  // near the longest name that a folder may hold
    // Still 252 characters: 248 and ".lat". A draft named like those in the last test adds 14, a
    // dot before and ".draft-" with six characters after, making 266 where common file systems
    // allow 255.
    name.replace(248, 4, ".lat");
    const fs::path target = folder / name;
    ASSERT_EQ(WriteWholeFile(target, "old"), IoResult::Ok);
    ASSERT_EQ(WriteWholeFile(target, "new"), IoResult::Ok);
    EXPECT_EQ(ReadWholeFile(target).Bytes, "new");
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.Path()}, {}), 1);
}

TEST(TextFile, AWriteInPlaceThatRunsOutOfRoomLeavesTheOldFile)
{
    const test::ScratchFolder folder;
    std::string name(252, 'r');  // no room for a draft's mark
    name.replace(248, 4, ".lat");
    const fs::path target = folder / name;
    ASSERT_EQ(WriteWholeFile(target, "old"), IoResult::Ok);

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    const rlimit small{100, usual.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const IoResult result = WriteWholeFile(target, std::string(1000, 'x'));
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(result, IoResult::WriteError);
    // Here the target itself is written, with no draft to discard, yet a failure after the first
    // bytes must still leave the old content.
    EXPECT_EQ(ReadWholeFile(target).Bytes, "old");
}

TEST(TextFile, ASaveRemovesTheDraftsThatAnEndedRunLeftOfItsTarget)
{
    const test::ScratchFolder folder;
    for (const char* name : {".ring.lat.draft-a1B2c3", ".ring.lat.draft-zzzzzz", ".fodo.lat.draft-a1B2c3"}) {
        ASSERT_EQ(WriteWholeFile(folder / name, "half"), IoResult::Ok);
    }
    ASSERT_EQ(WriteWholeFile(folder / "ring.lat", "whole"), IoResult::Ok);
    EXPECT_FALSE(fs::exists(folder / ".ring.lat.draft-a1B2c3"));
    EXPECT_FALSE(fs::exists(folder / ".ring.lat.draft-zzzzzz"));
    EXPECT_TRUE(fs::exists(folder / ".fodo.lat.draft-a1B2c3")) << "another file's draft is left alone";
    EXPECT_EQ(ReadWholeFile(folder / "ring.lat").Bytes, "whole");
}

}  // namespace
}  // namespace kesta
