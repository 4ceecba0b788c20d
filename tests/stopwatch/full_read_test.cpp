#include "stopwatch/full_read.h"

#include <gtest/gtest.h>

#include "stopwatch/link_messages.h"
#include "support/message_queue.h"

namespace kestrun {
namespace {

// Reads a counting pattern; the read at `fail_piece` (from 0) fails with `fail_code`.
struct PatternReader {
    int fail_piece = -1;
    uint16_t fail_code = 0;
    int pieces = 0;
    MemoryReader reader() {
        return [this](uint16_t address, uint8_t count, uint8_t* out) -> ReadResult {
            if (pieces++ == fail_piece)
                return {-1, fail_code};
            for (uint8_t i = 0; i < count; ++i)
                out[i] = static_cast<uint8_t>(address + i);
            return {0, 0};
        };
    }
};

const StopAwarePause kNoStop = [](std::chrono::milliseconds) { return false; };

TEST(FullRead, ReadsTheWholeMemoryIn205Pieces) {
    PatternReader memory;
    testing::MessageQueue owner;
    run_full_read(memory.reader(), owner, std::chrono::milliseconds(0), kNoStop);
    const auto messages = owner.drain();
    ASSERT_EQ(messages.size(), 2u * 205 + 1);
    EXPECT_EQ(*messages[0].text(), "Read EEPROM 0x0000");
    EXPECT_EQ(*messages[408].text(), "Read EEPROM 0x1FE0");
    const Message& last_piece = messages[409];
    EXPECT_EQ(last_piece.wparam, 0x1FE0);
    EXPECT_EQ(last_piece.bytes()->size(), 32u);
    EXPECT_EQ(messages.back().id, kMsgFullReadPiece);
    EXPECT_EQ(messages.back().lparam, 1);

    // The pieces put together are the memory byte for byte: every address once, in order.
    std::vector<uint8_t> image;
    for (const Message& message : messages) {
        if (!message.bytes())
            continue;
        EXPECT_EQ(message.wparam, static_cast<int64_t>(image.size()));
        image.insert(image.end(), message.bytes()->begin(), message.bytes()->end());
    }
    ASSERT_EQ(image.size(), 8192u);
    for (std::size_t address = 0; address < image.size(); ++address)
        ASSERT_EQ(image[address], static_cast<uint8_t>(address)) << address;
}

TEST(FullRead, FailedPieceShowsItsCodeAndStillEnds) {
    PatternReader memory;
    memory.fail_piece = 9;
    memory.fail_code = 0x1230;
    testing::MessageQueue owner;
    run_full_read(memory.reader(), owner, std::chrono::milliseconds(0), kNoStop);
    const auto messages = owner.drain();
    ASSERT_EQ(messages.size(), 2u * 9 + 3);
    EXPECT_EQ(*messages[18].text(), "Read EEPROM 0x0168");
    EXPECT_EQ(*messages[19].text(), "Error code = 0x1230");
    EXPECT_EQ(messages.back().lparam, 1);
    const FullReadEnd end = read_full_read_end(messages.back());
    EXPECT_TRUE(end.stopped);
    EXPECT_EQ(end.address, 0x0168);
    EXPECT_EQ(end.error_code, 0x1230);
}

TEST(FullRead, EndOfACompleteReadCarriesNoFailure) {
    PatternReader memory;
    testing::MessageQueue owner;
    run_full_read(memory.reader(), owner, std::chrono::milliseconds(0), kNoStop);
    EXPECT_FALSE(read_full_read_end(owner.drain().back()).stopped);
    // A failure in the first piece with any code still reads as a failure.
    EXPECT_TRUE(read_full_read_end(make_full_read_end({true, 0, 0})).stopped);
}

TEST(FullRead, StopRequestEndsItSilently) {
    PatternReader memory;
    testing::MessageQueue owner;
    run_full_read(memory.reader(), owner, std::chrono::milliseconds(5),
                  [](std::chrono::milliseconds) { return true; });
    const auto messages = owner.drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages.back().id, kMsgFullReadPiece);
    EXPECT_EQ(messages.back().lparam, 0);
}

}  // namespace
}  // namespace kestrun
