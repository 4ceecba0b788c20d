// A Watch.ini that cannot be read is set aside at start, and the start goes on with a fresh one.
#include "settings/damaged_settings.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/debug_print.h"
#include "platform/profile.h"
#include "platform/registry_store.h"
#include "settings/app_settings.h"
#include "settings/settings_start.h"
#include "settings_fixture.h"

namespace kestrun {
namespace {

using testing::read_bytes;
using testing::write_bytes;

// Fixture that sets the DebugView registry value to "1" before each test, then routes debugger
// output into lines_ so a test can look for a diagnostic line afterwards.
class DamagedSettings : public testing::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ASSERT_TRUE(RegKey(RegistryRoot::kCurrentUser, kVelmoraKey).set_text("DebugView", "1"));
        // lines_ is shared with printed(), so the collector and the reader both hold mutex_ while
        // they touch it.
        set_debugger_output([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The collector captures this, so it is unhooked before teardown; no line can then reach a
        // fixture that is being destroyed.
        set_debugger_output(nullptr);
        SettingsTest::TearDown();
    }
    // Substring search over every collected line; returns false when nothing was printed at all.
    bool printed(std::string_view part) {
        std::lock_guard lock(mutex_);
        for (const std::string& line : lines_) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }

    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(DamagedSettings, StartSetsAGarbageFileAsideAndBeginsAFreshOne) {
    // A mix of zero, control and high bytes, so the start routine judges the file unreadable.
    const std::vector<uint8_t> garbage = {0x00, 0x13, 0xFF, 0x7F, '[', 0x02, 0x00, 0x9C, 0x1B};
    write_bytes(watch_ini(), garbage);
    AppSettings settings;
    begin_settings_start(settings);

    // The damaged bytes are kept unchanged under the .damaged name. The new file begins with FF
    // FE, the UTF-16LE byte order mark.
    EXPECT_EQ(read_bytes(watch_ini() + ".damaged"), garbage);
    std::vector<uint8_t> fresh = read_bytes(watch_ini());
    ASSERT_GE(fresh.size(), 2u);
    EXPECT_EQ(fresh[0], 0xFF);
    EXPECT_EQ(fresh[1], 0xFE);
    std::string value;
    // A result of 0 means the key was found, so the start wrote settings into the fresh file
    // instead of leaving it empty.
    EXPECT_EQ(read_profile_string(watch_ini(), "Dorivore Viri Zevuzer Settings", "ID_GPS", value),
              0);
    EXPECT_TRUE(printed("Watch.ini.damaged")) << "no diagnostic line";
}

// UTF-16LE without a mark is still readable. set_aside_damaged_settings_file returns false, makes
// no .damaged copy and leaves the bytes alone; a missing file also gives false.
TEST_F(DamagedSettings, AReadableFileStaysInAnyEncoding) {
    std::vector<uint8_t> unmarked;
    for (char c : std::string_view("[Dorivore Viri Zevuzer Settings]\r\nLastCOM=7\r\n")) {
        unmarked.push_back(static_cast<uint8_t>(c));
        unmarked.push_back(0);
    }
    write_bytes(watch_ini(), unmarked);
    EXPECT_FALSE(set_aside_damaged_settings_file(watch_ini()));
    EXPECT_FALSE(testing::file_exists(watch_ini() + ".damaged"));
    EXPECT_EQ(read_bytes(watch_ini()), unmarked);
    EXPECT_FALSE(set_aside_damaged_settings_file(dir().file("missing.ini")));
}

}  // namespace
}  // namespace kestrun
