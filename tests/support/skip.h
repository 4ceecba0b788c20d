#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace kestrun::testing {

// scripts/test sets KESTRUN_REQUIRE_SETUP: there, whatever scripts/setup installs (gpsbabel,
// ogrinfo) or scripts/test provides (a user in two groups) must be present, so a test that would
// skip for its absence fails instead.
inline bool setup_required() {
    const char* value = std::getenv("KESTRUN_REQUIRE_SETUP");
    return value && *value && std::string_view(value) != "0";
}

}  // namespace kestrun::testing

// Skips the test for something the set-up provides, or fails it where the set-up is required.
// Returns from the calling function, as GTEST_SKIP does.
#define KESTRUN_SKIP_WITHOUT_SETUP(reason)                                               \
    do {                                                                                 \
        if (::kestrun::testing::setup_required())                                        \
            GTEST_FAIL() << (reason) << " (KESTRUN_REQUIRE_SETUP is set: scripts/setup " \
                         << "or scripts/test should have provided it)";                  \
        GTEST_SKIP() << (reason);                                                        \
    } while (0)
