// The safe writer's durability rests on the order of its system calls: content written, file
// synced, renamed over the target, folder synced. A recording shim checks that order and that a
// failing step stops the write before the rename.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

using testing::TempDir;

// Passes every call on to the real FileCalls while logging it by name, labels descriptors as file
// or folder by the flags they were opened with, and can make one named call fail with EIO.
class RecordingCalls : public FileCalls {
public:
    std::vector<std::string> calls;
    // Compared with the exact log labels; the matching call logs "<label> failed" instead of its
    // label and returns -1.
    std::string fail_call;  // "fsync file", "write", "close file", "rename" or empty

    int open(const char* path, int flags, mode_t mode) override {
        int fd = FileCalls::open(path, flags, mode);
        if (fd >= 0)
            kinds_[fd] = (flags & O_DIRECTORY) ? "folder" : "file";
        // A failed open has no map entry and logs as "open ?".
        calls.push_back("open " + kind(fd));
        return fd;
    }
    ssize_t write(int fd, const void* data, std::size_t size) override {
        if (should_fail("write"))
            return -1;
        calls.push_back("write");
        return FileCalls::write(fd, data, size);
    }
    int fsync(int fd) override {
        std::string call = "fsync " + kind(fd);
        if (should_fail(call))
            return -1;
        calls.push_back(call);
        return FileCalls::fsync(fd);
    }
    // The descriptor is erased from the map and really closed before the failure check, so a
    // simulated close failure still releases it and a reused number gets a fresh label.
    int close(int fd) override {
        std::string call = "close " + kind(fd);
        kinds_.erase(fd);
        int result = FileCalls::close(fd);
        if (should_fail(call))
            return -1;
        calls.push_back(call);
        return result;
    }
    int rename(const char* from, const char* to) override {
        if (should_fail("rename"))
            return -1;
        calls.push_back("rename");
        return FileCalls::rename(from, to);
    }
    // Never made to fail, so every run shows whether the temporary file was removed.
    int unlink(const char* path) override {
        calls.push_back("unlink");
        return FileCalls::unlink(path);
    }

private:
    // Sets errno to EIO as a real failed call would, so the writer sees an error code along with
    // the -1.
    bool should_fail(const std::string& call) {
        if (call != fail_call)
            return false;
        calls.push_back(call + " failed");
        errno = EIO;
        return true;
    }
    // Descriptors not opened through this shim read as "?".
    std::string kind(int fd) const {
        auto found = kinds_.find(fd);
        return found == kinds_.end() ? "?" : found->second;
    }
    std::map<int, std::string> kinds_;
};

std::size_t entries_in(const std::string& folder) {
    std::size_t n = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(AtomicFileWriterOrder, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
    TempDir dir;
    std::string path = dir.file("w.tkl");
    // A target already exists, so the rename replaces a file.
    ASSERT_EQ(write_file_atomically(path, std::string_view("old")), 0);
    RecordingCalls calls;
    AtomicFileWriter writer(calls);
    ASSERT_TRUE(writer.open(path));
    // Each write call reaches the shim as its own write, so two writes appear before the file
    // sync.
    writer.write(std::string(100000, 'x'));
    writer.write(std::string_view("tail"));
    ASSERT_TRUE(writer.commit());
    const std::vector<std::string> expected = {"open file",   "write",        "write",
                                               "fsync file",  "close file",   "rename",
                                               "open folder", "fsync folder", "close folder"};
    EXPECT_EQ(calls.calls, expected);
    // 100000 bytes of 'x' plus the 4 bytes of "tail" give 100004, the whole new content.
    EXPECT_EQ(std::filesystem::file_size(path), 100004u);
}

TEST(AtomicFileWriterOrder, AFailedStepStopsBeforeTheRename) {
    // The same check runs once for each step that may fail, each in a fresh folder.
    for (const char* failing : {"write", "fsync file", "close file", "rename"}) {
        SCOPED_TRACE(failing);
        TempDir dir;
        std::string path = dir.file("w.tkl");
        ASSERT_EQ(write_file_atomically(path, std::string_view("old")), 0);
        RecordingCalls calls;
        calls.fail_call = failing;
        AtomicFileWriter writer(calls);
        ASSERT_TRUE(writer.open(path));
        writer.write(std::string_view("new"));
        EXPECT_FALSE(writer.commit());
        // Each of these steps reports the same kCannotWrite failure.
        EXPECT_EQ(writer.failure(), WriteFailure::kCannotWrite);
        // Nothing after a failure points the target at the new bytes.
        auto failed_at =
            std::find(calls.calls.begin(), calls.calls.end(), std::string(failing) + " failed");
        ASSERT_NE(failed_at, calls.calls.end());
        EXPECT_EQ(std::find(failed_at, calls.calls.end(), "rename"), calls.calls.end());
        // The temporary file is removed as the last call.
        EXPECT_EQ(calls.calls.back(), "unlink");
        std::string read;
        ASSERT_EQ(read_whole_file(path, read, 100), 0);
        EXPECT_EQ(read, "old");
        // Only the target is left in the folder.
        EXPECT_EQ(entries_in(dir.path()), 1u);
    }
}

}  // namespace
}  // namespace kestrun
