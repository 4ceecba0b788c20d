// A second start while the first instance holds the lock but cannot answer (its window thread is
// busy): the second neither listens nor takes the first one's socket, tells the user, and ends.
#include "app/single_instance.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app_fixture.h"
#include "settings/language.h"
#include "ui/prompter.h"

namespace kestrun::testing {
namespace {

using Clock = std::chrono::steady_clock;

ino_t inode_of(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

class SingleInstanceTest : public AppTest {};

// The first instance listens but runs no event loop here, so it never answers: it stands for a
// window thread busy with a long import.
TEST_F(SingleInstanceTest, SecondStartAgainstABusyFirstKeepsItsSocketAndSaysItIsBusy) {
    struct Case {
        const char* language;  // empty: the built-in English
        std::string text;
    };
    const Case cases[] = {
        {"",
         "Kestrun is already running and busy. Try again when it has finished its current work."},
        {"German (Deutsch)", "Kestrun läuft bereits und ist beschäftigt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        if (*c.language)
            start_in_language(c.language, "de.ini");
        SingleInstance first;
        ASSERT_TRUE(first.acquire());
        first.listen([] {});
        const std::string socket = SingleInstance::server_name().toStdString();
        const ino_t first_socket = inode_of(socket);
        ASSERT_NE(first_socket, 0u);

        SingleInstance second;
        EXPECT_FALSE(second.acquire());
        EXPECT_FALSE(second.holds_lock());
        ScriptedPrompter prompter;
        const auto started = Clock::now();
        defer_to_running_instance(second, prompter);
        const auto waited = Clock::now() - started;
        EXPECT_GE(waited, std::chrono::milliseconds(1900));
        EXPECT_LT(waited, std::chrono::seconds(10));
        ASSERT_EQ(prompter.messages().size(), 1u);
        EXPECT_EQ(prompter.messages()[0].text.substr(0, c.text.size()), c.text);
        EXPECT_EQ(prompter.messages()[0].icon, PromptIcon::Information);

        // Even when asked, a start without the lock never listens: the first keeps its socket.
        second.listen([] {});
        EXPECT_EQ(inode_of(socket), first_socket);
        UseBuiltInEnglish();
    }
}

// With "SingleInstance" 0 a later start runs beside the first; it still must not take the
// first one's socket, so a third start reaches the first.
TEST_F(SingleInstanceTest, StartBesideTheFirstDoesNotListen) {
    auto first = std::make_unique<SingleInstance>();
    ASSERT_TRUE(first->acquire());
    first->listen([] {});
    const std::string socket = SingleInstance::server_name().toStdString();
    const ino_t first_socket = inode_of(socket);

    SingleInstance beside;
    EXPECT_FALSE(beside.acquire());
    beside.listen([] {});
    EXPECT_EQ(inode_of(socket), first_socket);

    // Once the first is gone, its socket goes with it and the next start takes the lock.
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(socket));
    SingleInstance next;
    EXPECT_TRUE(next.acquire());
    next.listen([] {});
    EXPECT_NE(inode_of(socket), 0u);
}

}  // namespace
}  // namespace kestrun::testing
