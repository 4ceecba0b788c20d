/*
 * Checks the INI profile reader and writer against exact file bytes. New files are UTF-16LE with a
 * byte order mark and CR LF line ends. Reads match section and key names without case, trim
 * spaces, strip quotes and return -1 for missing or empty values. Writes edit the file in place
 * and keep its other lines and its encoding: 8-bit text stays Windows-1252 and unmarked UTF-16
 * gains the mark. Files judged damaged are neither read nor written. Most calls return 0 on
 * success and -1 otherwise.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kestrun {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

std::vector<uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

// Each byte becomes one little-endian unit with a zero high byte. Bytes above 0x7F therefore map
// to U+0080..U+00FF: for example 0xE9 gives é, which the UTF-16 tests below rely on.
std::vector<uint8_t> utf16le_with_bom(std::string_view ascii) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char c : ascii) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

TEST(Profile, NewFileIsUtf16LeWithByteOrderMarkAndCrLf) {
    TempDir dir;
    const std::string path = dir.file("Watch.ini");
    ASSERT_EQ(write_profile_string(path, "Main", "Key", "Value"), 0);
    EXPECT_EQ(read_bytes(path), utf16le_with_bom("[Main]\r\nKey=Value\r\n"));
}

TEST(Profile, NonAsciiTextSurvivesUtf16RoundTrip) {
    TempDir dir;
    const std::string path = dir.file("Watch.ini");
    // The UTF-8 input is stored as UTF-16 and decoded back. € lies outside U+00FF, so this goes
    // beyond what 8-bit units could hold.
    ASSERT_EQ(write_profile_string(path, "user", "DataPath", "/home/jürgen/Läufe €"), 0);
    std::string value;
    ASSERT_EQ(read_profile_string(path, "user", "DataPath", value), 0);
    EXPECT_EQ(value, "/home/jürgen/Läufe €");
}

TEST(Profile, NamesCompareWithoutCaseAndEmptyValuesReadAsAbsent) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    // Spaces around keys and values are trimmed, so "  VSPort = 9 " reads as "9". Quotes are
    // removed but the spaces inside them stay. A line starting with ';' is a comment, not a key.
    write_bytes(path, utf16le_with_bom("[Dorivore Viri Zevuzer Settings]\r\n"
                                       "  VSPort = 9 \r\n"
                                       "Empty=\r\n"
                                       "Quoted=\"  spaced  \"\r\n"
                                       "; comment=1\r\n"));
    struct Case {
        const char* section;
        const char* key;
        int result;
        const char* value;
    } cases[] = {
        {"dorivore viri zevuzer settings", "vsport", 0, "9"},
        {"DORIVORE VIRI ZEVUZER SETTINGS", "VSPORT", 0, "9"},
        {"Dorivore Viri Zevuzer Settings", "Empty", -1, "untouched"},
        {"Dorivore Viri Zevuzer Settings", "Missing", -1, "untouched"},
        {"Other", "VSPort", -1, "untouched"},
        {"Dorivore Viri Zevuzer Settings", "Quoted", 0, "  spaced  "},
        {"Dorivore Viri Zevuzer Settings", "; comment", -1, "untouched"},
    };
    // value starts as "untouched" each time, which shows that a failed read leaves the caller's
    // string alone. An empty value fails like a missing key.
    for (const Case& c : cases) {
        std::string value = "untouched";
        EXPECT_EQ(read_profile_string(path, c.section, c.key, value), c.result) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
}

// The size counts a terminator: a size of 5 yields 4 characters. The default read of the
// 300-character value stops at 259.
TEST(Profile, ReadCutsValueToBufferSize) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    ASSERT_EQ(write_profile_string(path, "S", "K", std::string(300, 'x')), 0);
    std::string value;
    ASSERT_EQ(read_profile_string(path, "S", "K", value), 0);
    EXPECT_EQ(value.size(), 259u);
    ASSERT_EQ(read_profile_string(path, "S", "K", value, 5), 0);
    EXPECT_EQ(value, "xxxx");
}

TEST(Profile, WriteReplacesInPlaceAndKeepsEveryOtherLine) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    write_bytes(path,
                utf16le_with_bom("; kept comment\r\n[One]\r\nA=1\r\nB=2\r\n\r\n[Two]\r\nC=3\r\n"));
    // Lowercase "one"/"a" still finds A=1, and the line takes the name as written ("a=10"). A new
    // key goes after the last entry of [One], before its blank line. A new section is appended at
    // the end of the file.
    ASSERT_EQ(write_profile_string(path, "one", "a", "10"), 0);
    ASSERT_EQ(write_profile_string(path, "One", "New", "x"), 0);
    ASSERT_EQ(write_profile_string(path, "Three", "D", "4"), 0);
    EXPECT_EQ(
        read_bytes(path),
        utf16le_with_bom("; kept comment\r\n[One]\r\na=10\r\nB=2\r\nNew=x\r\n\r\n[Two]\r\nC=3\r\n"
                         "[Three]\r\nD=4\r\n"));
}

TEST(Profile, WholeSectionWriteReplacesOnlyThatSection) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    write_bytes(path, utf16le_with_bom("[user]\r\nOld=1\r\nGone=2\r\n\r\n[Other]\r\nC=3\r\n"));
    // "USER" matches [user], but the header keeps its stored spelling. Every old entry of the
    // section is replaced and [Other] is kept. Sections are listed in file order, and a missing
    // file gives -1.
    ASSERT_EQ(write_profile_section(path, "USER", {{"Weight", "1540"}, {"GE", "2"}}), 0);
    std::vector<ProfileEntry> entries;
    ASSERT_EQ(read_profile_section(path, "user", entries), 0);
    EXPECT_EQ(entries, (std::vector<ProfileEntry>{{"Weight", "1540"}, {"GE", "2"}}));
    std::string value;
    EXPECT_EQ(read_profile_string(path, "user", "Old", value), -1);
    EXPECT_EQ(read_profile_string(path, "Other", "C", value), 0);

    std::vector<std::string> names;
    ASSERT_EQ(list_profile_sections(path, names), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"user", "Other"}));
    EXPECT_EQ(list_profile_sections(dir.file("missing.ini"), names), -1);
}

// With no mark and no UTF-16 shape, the file is read as Windows-1252, so byte 0xFC reads as ü. A
// write keeps it 8-bit and rewrites every line end as CR LF.
TEST(Profile, EightBitFileIsReadAsWindows1252AndKeepsItsEncoding) {
    TempDir dir;
    const std::string path = dir.file("de.ini");
    write_bytes(path, bytes_of("[String]\n0001=218,Nachricht f\xFCr Sie\n"));
    std::string value;
    ASSERT_EQ(read_profile_string(path, "String", "0001", value), 0);
    EXPECT_EQ(value, "218,Nachricht für Sie");
    ASSERT_EQ(write_profile_string(path, "Watch", "ID", "0000ABCD"), 0);
    EXPECT_EQ(read_bytes(path),
              bytes_of("[String]\r\n0001=218,Nachricht f\xFCr Sie\r\n[Watch]\r\nID=0000ABCD\r\n"));
}

// Line breaks or control bytes in a value, and '=' in a key or an empty key, are refused before
// the file is created.
TEST(Profile, RefusesKeysAndValuesThatWouldBreakTheFile) {
    TempDir dir;
    const std::string path = dir.file("a.ini");
    EXPECT_EQ(write_profile_string(path, "S", "K", "two\r\nlines"), -1);
    EXPECT_EQ(write_profile_string(path, "S", "K=V", "x"), -1);
    EXPECT_EQ(write_profile_string(path, "S", "", "x"), -1);
    EXPECT_EQ(write_profile_string(path, "S", "K", "bell\x07"), -1);
    EXPECT_FALSE(testing::file_exists(path));
}

// The first two bytes, the mark, are removed. The reader still detects UTF-16LE, does not call the
// file damaged, and the next write puts the mark back.
TEST(Profile, Utf16LeWithoutMarkIsReadAsUtf16AndRewrittenWithTheMark) {
    TempDir dir;
    const std::string path = dir.file("Watch.ini");
    std::vector<uint8_t> unmarked = utf16le_with_bom("[S]\r\nName=J\xE9r\xF4me\r\n");
    unmarked.erase(unmarked.begin(), unmarked.begin() + 2);
    write_bytes(path, unmarked);
    std::string value;
    ASSERT_EQ(read_profile_string(path, "S", "Name", value), 0);
    EXPECT_EQ(value, "J\u00E9r\u00F4me");
    EXPECT_FALSE(profile_file_is_damaged(path));
    ASSERT_EQ(write_profile_string(path, "S", "Id", "7"), 0);
    EXPECT_EQ(read_bytes(path), utf16le_with_bom("[S]\r\nName=J\xE9r\xF4me\r\nId=7\r\n"));
}

// The cases are a binary header, 8-bit text with ESC, an odd byte count in UTF-16, and a zero
// unit. Each one reads as -1, refuses writes and is left byte for byte.
TEST(Profile, DamagedFileReadsAsMissingAndIsNeverWrittenInto) {
    std::vector<uint8_t> cut_utf16 = utf16le_with_bom("[S]\r\nK=V\r\n");
    cut_utf16.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"binary", {0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, '[', 'S', ']'}},
        {"8-bit text with control bytes", bytes_of("[S]\nK=V\x1B[2J\n")},
        {"UTF-16 cut in a character", cut_utf16},
        {"UTF-16 with a zero unit", {0xFF, 0xFE, '[', 0, 0, 0, ']', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("Watch.ini");
        write_bytes(path, c.bytes);
        EXPECT_TRUE(profile_file_is_damaged(path));
        std::string value;
        EXPECT_EQ(read_profile_string(path, "S", "K", value), -1);
        EXPECT_EQ(write_profile_string(path, "S", "K", "new"), -1);
        EXPECT_EQ(read_bytes(path), c.bytes);
    }
    // Neither a missing file nor a FIFO counts as damaged, though writing into the FIFO still
    // fails. A file grown by truncate past 16 MiB is damaged. Tabs inside a value are allowed.
    TempDir dir;
    EXPECT_FALSE(profile_file_is_damaged(dir.file("missing.ini")));
    ASSERT_EQ(::mkfifo(dir.file("pipe.ini").c_str(), 0644), 0);
    EXPECT_FALSE(profile_file_is_damaged(dir.file("pipe.ini")));
    write_bytes(dir.file("huge.ini"), bytes_of("[S]\r\n"));
    ASSERT_EQ(::truncate(dir.file("huge.ini").c_str(), (16 << 20) + 1), 0);
    EXPECT_TRUE(profile_file_is_damaged(dir.file("huge.ini")));
    EXPECT_EQ(write_profile_string(dir.file("pipe.ini"), "S", "K", "V"), -1);
    write_bytes(dir.file("tabs.ini"), bytes_of("[S]\r\nK=\ta\tb\r\n"));
    EXPECT_FALSE(profile_file_is_damaged(dir.file("tabs.ini")));
}

// create_empty_profile cuts an existing profile down to the two mark bytes. A later write then
// builds it exactly like a new file.
TEST(Profile, EmptyProfileIsTheByteOrderMarkAlone) {
    TempDir dir;
    const std::string path = dir.file("Watch.ini");
    ASSERT_EQ(write_profile_string(path, "S", "K", "V"), 0);
    ASSERT_EQ(create_empty_profile(path), 0);
    EXPECT_EQ(read_bytes(path), (std::vector<uint8_t>{0xFF, 0xFE}));
    ASSERT_EQ(write_profile_string(path, "S", "K", "V"), 0);
    EXPECT_EQ(read_bytes(path), utf16le_with_bom("[S]\r\nK=V\r\n"));
}

}  // namespace
}  // namespace kestrun
