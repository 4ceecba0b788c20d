/*
 * Exercises the atomic writer and its helpers on the real file system. write_file_atomically and
 * AtomicFileWriter are checked to replace a target whole or leave the old bytes, to leave no
 * temporary file behind, to write through symbolic links while keeping them, to refuse targets
 * that are not regular files, to keep a replaced file's mode, owner and group, and to remove stale
 * temporary files of gone processes. read_whole_file is checked against its size bound and against
 * non-regular files, and is_same_file against links.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/regular_file.h"
#include "platform/temporary_files.h"
#include "support/skip.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

using testing::TempDir;

// Counts every entry, hidden ones included, so a leftover temporary file shows as one entry too
// many.
std::size_t files_in(const std::string& folder) {
    std::size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(AtomicFileWriter, CommitReplacesTargetAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.file("a.bin");
    // The first call creates the file, the second replaces it.
    ASSERT_EQ(write_file_atomically(path, std::string_view("old")), 0);
    ASSERT_EQ(write_file_atomically(path, std::string_view("new contents")), 0);
    std::string read;
    ASSERT_EQ(read_whole_file(path, read, 1000), 0);
    EXPECT_EQ(read, "new contents");
    EXPECT_EQ(files_in(dir.path()), 1u);
}

// The writer is destroyed without commit() at the end of the block, which drops the new bytes.
TEST(AtomicFileWriter, WriterDroppedWithoutCommitKeepsOldFile) {
    TempDir dir;
    std::string path = dir.file("a.bin");
    ASSERT_EQ(write_file_atomically(path, std::string_view("old")), 0);
    {
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.open(path));
        std::string big(200000, 'x');
        writer.write(big);
    }
    std::string read;
    ASSERT_EQ(read_whole_file(path, read, 1000), 0);
    EXPECT_EQ(read, "old");
    EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(AtomicFileWriter, MissingFolderFailsCleanly) {
    TempDir dir;
    // The missing folders are reported as -1.
    EXPECT_EQ(write_file_atomically(dir.file("no/such/a.bin"), std::string_view("x")), -1);
}

TEST(AtomicFileWriter, AFailedWriteKeepsTheOldFile) {
    // A file-size limit makes the write fail part way, as a full disk would, even as root.
    TempDir dir;
    std::string path = dir.file(std::string(250, 'n'));
    ASSERT_EQ(write_file_atomically(path, std::string_view("old")), 0);
    // Going over the file-size limit otherwise sends SIGXFSZ, which ends the process; with it
    // ignored, the write call fails instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // 100000 bytes is a third of the 300000 to be written, so the write fails part way.
    limited.rlim_cur = 100000;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    std::string big(300000, 'x');
    int result = write_file_atomically(path, big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, -1);
    std::string read;
    ASSERT_EQ(read_whole_file(path, read, 1000), 0);
    EXPECT_EQ(read, "old");
    EXPECT_EQ(files_in(dir.path()), 1u);
}

TEST(ReadWholeFile, RefusesFilesOverTheBound) {
    TempDir dir;
    std::string path = dir.file("a.bin");
    ASSERT_EQ(write_file_atomically(path, std::string_view("0123456789")), 0);
    std::string read;
    // Ten bytes exceed the bound of 9, which gives -2; a missing file gives -1.
    EXPECT_EQ(read_whole_file(path, read, 9), -2);
    EXPECT_EQ(read_whole_file(dir.file("missing"), read, 9), -1);
}

}  // namespace
}  // namespace kestrun

namespace kestrun {
namespace {

using testing::TempDir;

// Reads at most 1 MiB; a failed read is logged as a test failure and text is still returned.
std::string content_of(const std::string& path) {
    std::string text;
    EXPECT_EQ(read_whole_file(path, text, 1 << 20), 0) << path;
    return text;
}

// Keeps the permission and special bits; a failed stat leaves st zeroed, so the result is then 0.
mode_t mode_of(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// chain.tkl points to link.tkl, which points to real/w.tkl; dangling.csv points to real/new.csv,
// which does not exist yet.
TEST(AtomicFileWriter, WritesThroughSymbolicLinksAndKeepsThem) {
    TempDir dir;
    ::mkdir(dir.file("real").c_str(), 0755);
    ASSERT_EQ(write_file_atomically(dir.file("real/w.tkl"), std::string_view("old")), 0);
    ASSERT_EQ(::symlink("real/w.tkl", dir.file("link.tkl").c_str()), 0);
    ASSERT_EQ(::symlink("link.tkl", dir.file("chain.tkl").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("real/new.csv").c_str(), dir.file("dangling.csv").c_str()), 0);

    // Writing through the chain replaces the final file, and writing through the dangling link
    // creates its target.
    ASSERT_EQ(write_file_atomically(dir.file("chain.tkl"), std::string_view("new")), 0);
    ASSERT_EQ(write_file_atomically(dir.file("dangling.csv"), std::string_view("made")), 0);

    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("chain.tkl").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat(dir.file("link.tkl").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(content_of(dir.file("real/w.tkl")), "new");
    EXPECT_EQ(content_of(dir.file("real/new.csv")), "made");
    // The temporary file was made beside the real file, and is gone.
    EXPECT_EQ(files_in(dir.path()), 4u);
    // real/ holds only w.tkl and new.csv.
    EXPECT_EQ(files_in(dir.file("real")), 2u);
}

// A fifo, a folder and a link to a character device are refused as kNotRegularTarget; a link to
// itself cannot be resolved and gives kCannotCreate.
TEST(AtomicFileWriter, RefusesTargetsThatAreNotRegularFiles) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/dev/null", dir.file("null-link").c_str()), 0);
    ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
    struct Case {
        const char* name;
        WriteFailure expected;
    } cases[] = {{"fifo", WriteFailure::kNotRegularTarget},
                 {"folder", WriteFailure::kNotRegularTarget},
                 {"null-link", WriteFailure::kNotRegularTarget},
                 {"loop", WriteFailure::kCannotCreate}};
    for (const Case& c : cases) {
        AtomicFileWriter writer;
        EXPECT_FALSE(writer.open(dir.file(c.name))) << c.name;
        EXPECT_EQ(writer.failure(), c.expected) << c.name;
        // The one-call helper refuses the same targets with -1.
        EXPECT_EQ(write_file_atomically(dir.file(c.name), std::string_view("x")), -1) << c.name;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("fifo").c_str(), &st), 0);
    // The refused targets are left as they were.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Nothing was added: fifo, folder, null-link and loop are the only entries.
    EXPECT_EQ(files_in(dir.path()), 4u);
}

TEST(AtomicFileWriter, ReplacedFileKeepsItsModeAndNewFileFollowsTheUmask) {
    TempDir dir;
    std::string kept = dir.file("kept.tkl");
    ASSERT_EQ(write_file_atomically(kept, std::string_view("old")), 0);
    // 0444 is included: the replaced file stays read-only, since a rename depends on write access
    // to the folder, not to the file.
    const mode_t modes[] = {0664, 0600, 0640, 0444};
    for (mode_t mode : modes) {
        ASSERT_EQ(::chmod(kept.c_str(), mode), 0);
        ASSERT_EQ(write_file_atomically(kept, std::string_view("new")), 0);
        EXPECT_EQ(mode_of(kept), mode);
    }
    // With umask 027 the expected 0640 is 0666 with group write and every bit for others masked
    // off.
    mode_t saved = ::umask(027);
    int result = write_file_atomically(dir.file("fresh.tkl"), std::string_view("x"));
    ::umask(saved);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(mode_of(dir.file("fresh.tkl")), 0640u);
}

// The replacement is a new file, made with the writer's own primary group: the replaced file's
// owner and group carry over where the process may set them. Root may give any owner; a user in
// two groups may give its file the group that is not its primary one (scripts/test runs this case
// as such a user as well).
TEST(AtomicFileWriter, ReplacedFileKeepsItsOwnerAndGroup) {
    TempDir dir;
    const std::string kept = dir.file("kept.tkl");
    ASSERT_EQ(write_file_atomically(kept, std::string_view("old")), 0);
    uid_t owner = ::geteuid();
    gid_t group = 0;
    // Root may give any ids, so two arbitrary ones are used.
    if (owner == 0) {
        owner = 4321;
        group = 4322;
    } else {
        // Otherwise look for a supplementary group other than the effective one; 0 stands for none
        // found.
        gid_t groups[64];
        const int count = ::getgroups(64, groups);
        for (int i = 0; i < count && group == 0; ++i)
            if (groups[i] != ::getegid())
                group = groups[i];
        if (group == 0)
            KESTRUN_SKIP_WITHOUT_SETUP(
                "the owner and group case needs root or a user in two groups");
    }
    ASSERT_EQ(::chown(kept.c_str(), owner, group), 0);
    ASSERT_EQ(write_file_atomically(kept, std::string_view("newer")), 0);
    struct stat st {};
    ASSERT_EQ(::stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    // Checks that the group really differs from the writer's own primary group, which a new file
    // would get anyway.
    EXPECT_NE(st.st_gid, ::getegid());
}

TEST(AtomicFileWriter, NextWriteRemovesTemporaryFilesOfGoneProcessesOnly) {
    TempDir dir;
    // A child that exits at once and is reaped leaves a process id that no longer runs, so a
    // temporary name carrying it is stale.
    pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // stale carries the gone id, live this process's id, and other lacks the id and random part of
    // the pattern.
    const std::string stale = ".kestrun-" + std::to_string(gone) + "-abcdefgh.tmp";
    const std::string live = ".kestrun-" + std::to_string(::getpid()) + "-abcdefgh.tmp";
    const std::string other = ".kestrun-notes.tmp";
    for (const std::string& name : {stale, live, other})
        testing::write_bytes(dir.file(name), {1, 2, 3});
    EXPECT_TRUE(is_temporary_file_name(stale));
    EXPECT_FALSE(is_temporary_file_name(other));
    EXPECT_FALSE(is_temporary_file_name("w.tkl"));

    // Writing any file in the folder is what triggers the clean-up.
    ASSERT_EQ(write_file_atomically(dir.file("w.tkl"), std::string_view("x")), 0);
    EXPECT_FALSE(testing::file_exists(dir.file(stale)));
    EXPECT_TRUE(testing::file_exists(dir.file(live)));
    EXPECT_TRUE(testing::file_exists(dir.file(other)));
}

TEST(ReadWholeFile, ReadsRegularFilesOnly) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // /dev/urandom and /dev/zero never end, so only a refusal before reading keeps these calls
    // short.
    ASSERT_EQ(::symlink("/dev/urandom", dir.file("endless").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("zeros").c_str()), 0);
    std::string read;
    // None of these may block or read on: each is refused at once.
    for (const char* name : {"fifo", "endless", "zeros"})
        EXPECT_EQ(read_whole_file(dir.file(name), read, 1 << 20), -2) << name;
    // A folder is refused the same way.
    EXPECT_EQ(read_whole_file(dir.path(), read, 1 << 20), -2);
    uint64_t size = 0;
    // open_regular_file follows the link and reports the character device as kOpenNotRegular.
    EXPECT_EQ(open_regular_file(dir.file("endless"), 1 << 20, size), kOpenNotRegular);
}

// is_same_file compares the files named, not the path strings: a symbolic link, a hard link and a
// path with "/./" all name w.tkl, while another file or a missing one does not.
TEST(SameFile, LinksAndHardLinksNameTheSameFile) {
    TempDir dir;
    ASSERT_EQ(write_file_atomically(dir.file("w.tkl"), std::string_view("x")), 0);
    ASSERT_EQ(write_file_atomically(dir.file("other.tkl"), std::string_view("x")), 0);
    ASSERT_EQ(::symlink("w.tkl", dir.file("link.tkl").c_str()), 0);
    ASSERT_EQ(::link(dir.file("w.tkl").c_str(), dir.file("hard.tkl").c_str()), 0);
    EXPECT_TRUE(is_same_file(dir.file("w.tkl"), dir.file("link.tkl")));
    EXPECT_TRUE(is_same_file(dir.file("w.tkl"), dir.file("hard.tkl")));
    EXPECT_TRUE(is_same_file(dir.file("w.tkl"), dir.path() + "/./w.tkl"));
    EXPECT_FALSE(is_same_file(dir.file("w.tkl"), dir.file("other.tkl")));
    EXPECT_FALSE(is_same_file(dir.file("w.tkl"), dir.file("missing.tkl")));
}

}  // namespace
}  // namespace kestrun
