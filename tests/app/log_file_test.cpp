/*
 * Tests the watch log: its seal lines, its replacement on a new start, its creation on a first
 * append and its place in the XDG documents folder. The fixture points HOME and XDG_CONFIG_HOME
 * into a temporary folder for each test and restores them afterwards, so the log functions resolve
 * their path there instead of in the real home.
 */
#include "app/core/log_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/crc32.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name, old ? old : "");
        }
        ::setenv("HOME", dir_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    std::string content() {
        // The log is read as raw bytes so that the "\r\n" line ends are checked exactly.
        std::vector<uint8_t> bytes = testing::read_bytes(dir_.file("Kestrun/watch.log"));
        return std::string(bytes.begin(), bytes.end());
    }

    // Every seal line with the offset where it starts.
    std::vector<std::pair<std::size_t, std::string>> seals(const std::string& text) {
        std::vector<std::pair<std::size_t, std::string>> found;
        for (std::size_t at = text.find("; -------- "); at != std::string::npos;
             at = text.find("; -------- ", at + 1))
            found.emplace_back(at, text.substr(at, text.find("\r\n", at) - at));
        return found;
    }

    testing::TempDir dir_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The seal line written out independently of the code under test; the mask is pinned to its value
// ("KEST"), since logs already sealed are checked against it.
std::string expected_seal(uint32_t crc) {
    char line[64];
    // The second field is the CRC XORed with the fixed mask, both as eight upper-case hex digits.
    std::snprintf(line, sizeof line, "; -------- %08X-%08X --------", crc, crc ^ 0x4B455354u);
    return line;
}

TEST(LogSeal, KnownAnswer) {
    EXPECT_EQ(log_seal_line(0x12345678u), "; -------- 12345678-5971052C --------");
    // With a CRC of 0 the second field is the mask itself, which pins the mask's value.
    EXPECT_EQ(log_seal_line(0u), "; -------- 00000000-4B455354 --------");
}

TEST(Crc32, KnownAnswer) {
    // 0xCBF43926 is the standard CRC-32 check value for "123456789"; an empty input gives 0.
    EXPECT_EQ(crc32(std::string_view("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32(std::string_view("")), 0u);
}

TEST_F(LogFile, EachBlockIsSealedWithTheCrcOfEverythingBeforeIt) {
    CreateLog();
    AppendLogLine("Watch version : 01 02 A0 FF\r\n");
    AppendLogLine("Watch version : 01 02 A0 FE\r\n");
    std::string text = content();

    auto found = seals(text);
    // One seal after the start block written by CreateLog, and one after each appended line.
    ASSERT_EQ(found.size(), 3u);
    for (const auto& [offset, line] : found) {
        // Each seal's CRC covers every byte before the seal line, earlier seals included.
        uint32_t crc = crc32(std::string_view(text).substr(0, offset));
        EXPECT_EQ(line, expected_seal(crc));
    }

    std::size_t start_lines = 0;
    for (std::size_t at = 0; at < found[0].first; at = text.find("\r\n", at) + 2)
        ++start_lines;
    // The start block spans seven lines before its seal.
    EXPECT_EQ(start_lines, 7u);
    EXPECT_EQ(text.rfind("[", 0), 0u);
    EXPECT_NE(text.find("\r\nApplication name : Kestrun\r\n"), std::string::npos);
    // Pins the exact bytes between an appended line and the seal that follows it.
    EXPECT_NE(text.find("Watch version : 01 02 A0 FF\r\r\n\r\n; -------- "), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(LogFile, NewStartReplacesTheOldLog) {
    CreateLog();
    AppendLogLine("Watch version : 01 02 03 04\r\n");
    // A second CreateLog drops everything before it, leaving one seal and no appended line.
    CreateLog();
    std::string text = content();
    EXPECT_EQ(seals(text).size(), 1u);
    EXPECT_EQ(text.find("Watch version"), std::string::npos);
}

TEST_F(LogFile, AppendWithoutStartCreatesASealedFile) {
    AppendLogLine("Watch version : 01 02 03 04\r\n");
    std::string text = content();
    auto found = seals(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].second,
              expected_seal(crc32(std::string_view(text).substr(0, found[0].first))));
    // Sealing with no block pending must leave the file byte for byte unchanged.
    SealLog();
    EXPECT_EQ(content(), text) << "no block pending: nothing is added";
}

TEST_F(LogFile, LivesInTheXdgDocumentsFolder) {
    std::filesystem::create_directories(dir_.file("config"));
    // The user-dirs file names the documents folder through $HOME, so the log should land under
    // the temporary home's "Dokumente" folder.
    std::ofstream(dir_.file("config/user-dirs.dirs"))
        << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    CreateLog();
    EXPECT_EQ(log_file_path(), dir_.file("Dokumente/Kestrun/watch.log"));
    EXPECT_TRUE(testing::file_exists(dir_.file("Dokumente/Kestrun/watch.log")));
}

}  // namespace
}  // namespace kestrun
