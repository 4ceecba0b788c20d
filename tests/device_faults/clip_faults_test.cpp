// The stopwatch clip misbehaving during a download and a full memory read: unplugged in the
// directory scan, in the laps and in the middle of the 8 KB read; answering every report twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "clip_fixture.h"
#include "stopwatch/full_read.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/stopwatch_link.h"
#include "support/message_queue.h"
#include "support/temp_dir.h"
#include "transfer_fixture.h"
#include "workout/stopwatch_session.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;
using testing::SimulatedClip;
using testing::TransferRig;

// Report 1 is the handshake, 2 the identification read; the directory scan reads the marks and
// the two entries in reports 3 to 101; the first session's laps are reports 102 (block header)
// to 105, the second's 106 to 108.
const char kTwoSessions[] =
    "id 4B 53 01 07\n"
    "session 2011-02-07 08:25:50 blocks 10\n"
    "laps 25 0:01:28.40\n"
    "session 2011-02-09 18:02:11\n"
    "laps 12 0:04:05.10\n";

int count_of(const std::vector<Message>& messages, int id) {
    return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                          [id](const Message& m) { return m.id == id; }));
}

std::vector<Message> download(HidTransport& transport) {
    TransferRig rig(transport);
    rig.controller->StartDownload();
    rig.pump();
    EXPECT_FALSE(rig.view.shown) << "the transfer window is still waiting";
    return rig.results();
}

struct UnplugCase {
    const char* name;
    int report;
};

class UnpluggedDuringDownload : public ::testing::TestWithParam<UnplugCase> {};

// A clip that goes away cannot finish the download: it fails with the cable message at once,
// instead of waiting out a time-out per read, and no session reaches the table.
TEST_P(UnpluggedDuringDownload, FailsWithTheClipMessage) {
    SimulatedClip clip(kTwoSessions, {{clipsim::FaultKind::kUnplug, GetParam().report}});
    session_table().clear();
    const auto results = download(clip.transport());
    ASSERT_FALSE(results.empty());
    EXPECT_TRUE(clip.server().unplugged());
    EXPECT_EQ(results.back().id, kMsgDownloadEnded);
    EXPECT_EQ(results.back().wparam, 0);
    ASSERT_EQ(count_of(results, kMsgTransferNotice), 1);
    const auto notice = std::find_if(results.begin(), results.end(),
                                     [](const Message& m) { return m.id == kMsgTransferNotice; });
    EXPECT_EQ(notice->wparam, kNoticeClipTimeout);
    EXPECT_EQ(session_table().size(), 0u);

    // The clip is gone for good: the next download does not find it.
    TransferRig again(clip.transport());
    again.controller->StartDownload();
    again.pump();
    const auto second = again.results();
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back().id, kMsgTransferNotice);
    EXPECT_EQ(second.back().wparam, kNoticeNoStopwatch);
}

INSTANTIATE_TEST_SUITE_P(Clip, UnpluggedDuringDownload,
                         ::testing::Values(UnplugCase{"directory_scan", 50},
                                           UnplugCase{"first_session_laps", 104},
                                           UnplugCase{"second_session_laps", 107}),
                         [](const auto& test) { return std::string(test.param.name); });

// The pieces of a full read, and its end.
struct FullReadRecord {
    std::vector<std::vector<uint8_t>> pieces;
    FullReadEnd end;
};

FullReadRecord full_read(StopwatchLink& link, testing::MessageQueue& owner) {
    FullReadRecord record;
    link.StartFullRead(0);
    for (;;) {
        auto message = owner.wait_for(kMsgFullReadPiece, 10s);
        if (!message) {
            ADD_FAILURE() << "the full read never ended";
            return record;
        }
        if (message->lparam == 1) {
            record.end = read_full_read_end(*message);
            return record;
        }
        record.pieces.push_back(*message->bytes());
    }
}

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& pieces) {
    std::vector<uint8_t> bytes;
    for (const auto& piece : pieces)
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

TEST(UnpluggedDuringFullRead, EndsAtTheFailedPieceWithEveryPieceBeforeIt) {
    // The read sends no handshake: report N asks for piece N - 1.
    SimulatedClip clip(kTwoSessions, {{clipsim::FaultKind::kUnplug, 101}});
    testing::MessageQueue owner;
    ManualTimerHost timers;
    StopwatchLink link(owner, timers, clip.transport(), testing::fast_timing());
    ASSERT_TRUE(link.Connect());
    const FullReadRecord record = full_read(link, owner);
    EXPECT_TRUE(record.end.stopped);
    EXPECT_EQ(record.end.address, 100 * kMaxReadCount);
    EXPECT_EQ(record.end.error_code, kReadErrorTimeout);
    ASSERT_EQ(record.pieces.size(), 100u);
    const auto image = clip.image();
    EXPECT_EQ(joined(record.pieces), std::vector<uint8_t>(image.begin(), image.begin() + 4000));
    link.Disconnect();
    EXPECT_FALSE(link.Connect());
}

// A clip serving `scenario` that sends every answer twice.
class TwiceAnsweringClip {
public:
    explicit TwiceAnsweringClip(const std::string& scenario_text) {
        std::string error;
        image_ = clipsim::build_image(clipsim::parse_scenario(scenario_text, error), error);
        EXPECT_EQ(error, "");
        clipsim::ServerOptions options;
        options.socket_path = folder_.file("clip.sock");
        options.answer_twice = true;
        server_ =
            std::make_unique<clipsim::ClipServer>(image_, std::vector<clipsim::Fault>{}, options);
        EXPECT_TRUE(server_->start(error)) << error;
        transport_ = std::make_unique<SimClipTransport>(options.socket_path);
    }
    HidTransport& transport() { return *transport_; }
    const clipsim::MemoryImage& image() const { return image_; }

private:
    testing::TempDir folder_;
    clipsim::MemoryImage image_{};
    std::unique_ptr<clipsim::ClipServer> server_;
    std::unique_ptr<SimClipTransport> transport_;
};

// The copy of an answer must not be taken for the answer to the next request.
TEST(AnswersTwice, DownloadReadsEveryLapOnce) {
    TwiceAnsweringClip clip(kTwoSessions);
    session_table().clear();
    TransferRig rig(clip.transport());
    rig.controller->StartDownload();
    rig.pump();
    const auto results = rig.results();
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back().id, kMsgDownloadEnded);
    EXPECT_EQ(results.back().wparam, 1);
    const auto sessions = session_table().snapshot();
    ASSERT_EQ(sessions.size(), 2u);
    ASSERT_EQ(sessions[0].laps.size(), 25u);
    ASSERT_EQ(sessions[1].laps.size(), 12u);
    EXPECT_EQ(sessions[0].laps[0], 0x00012840u);
    EXPECT_EQ(sessions[0].laps[24], 0x00365000u);
    EXPECT_EQ(sessions[1].laps[11], 0x00490120u);
}

class AnswersTwiceInFullRead : public ::testing::TestWithParam<ReceiveRules> {};

TEST_P(AnswersTwiceInFullRead, GivesTheImage) {
    TwiceAnsweringClip clip(kTwoSessions);
    testing::MessageQueue owner;
    ManualTimerHost timers;
    StopwatchLink link(owner, timers, clip.transport(), testing::fast_timing(GetParam()));
    ASSERT_TRUE(link.Connect());
    const FullReadRecord record = full_read(link, owner);
    EXPECT_FALSE(record.end.stopped);
    const auto image = clip.image();
    EXPECT_EQ(joined(record.pieces), std::vector<uint8_t>(image.begin(), image.end()));
}

INSTANTIATE_TEST_SUITE_P(Clip, AnswersTwiceInFullRead,
                         ::testing::Values(ReceiveRules::kPolling, ReceiveRules::kOverlapped),
                         [](const auto& test) {
                             return std::string(
                                 test.param == ReceiveRules::kPolling ? "polling" : "overlapped");
                         });

}  // namespace
}  // namespace kestrun
