// The XML reader's bound on what the parser holds: a token or a text run far beyond it, with ">"
// inside, is refused while the reading's peak memory stays far below the document's size.
#include "platform/xml_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTRUN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KESTRUN_SANITIZED 1
#endif
#endif

namespace kestrun {
namespace {

struct Counting : XmlHandler {
    std::size_t elements = 0;
    std::size_t text_bytes = 0;
    bool start_element(std::string_view, const XmlAttribute*, std::size_t) override {
        ++elements;
        return true;
    }
    bool end_element(std::string_view) override { return true; }
    bool text(std::string_view piece) override {
        text_bytes += piece.size();
        return true;
    }
};

// `head`, then `fill` repeated to `bytes`, then `tail`, written piece by piece so that the test
// itself never holds the document.
void write_document(const std::string& path, const std::string& head, const std::string& fill,
                    std::size_t bytes, const std::string& tail) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::string block;
    while (block.size() < (1u << 20))
        block += fill;
    std::fwrite(head.data(), 1, head.size(), file);
    for (std::size_t written = 0; written < bytes; written += block.size())
        std::fwrite(block.data(), 1, block.size(), file);
    std::fwrite(tail.data(), 1, tail.size(), file);
    std::fclose(file);
}

struct Reading {
    int result = 1;
    long peak_kib = 0;
};

// Reads the file in a child process, so that its peak resident memory is the reading's own.
Reading read_in_child(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        Counting handler;
        _exit(-read_xml_file(path, handler));
    }
    Reading reading;
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        reading.result = -WEXITSTATUS(status);
        reading.peak_kib = usage.ru_maxrss;
    }
    return reading;
}

TEST(XmlReader, SixtyMegabyteRunsAreRefusedInBoundedMemory) {
    constexpr std::size_t k60Mb = 60u << 20;
    const struct {
        const char* what;
        const char* head;
        const char* fill;
        const char* tail;
    } runs[] = {
        {"attribute value", "<gpx a=\"", "x>y>", "\"/>"},
        {"comment", "<gpx><!--", "a > b ", "--></gpx>"},
        {"text", "<gpx>", "t > u ", "</gpx>"},
    };
    testing::TempDir dir;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const std::string path = dir.file("run.xml");
        write_document(path, run.head, run.fill, k60Mb, run.tail);
        const Reading reading = read_in_child(path);
        EXPECT_EQ(reading.result, kXmlRefused);
#ifndef KESTRUN_SANITIZED
        EXPECT_LT(reading.peak_kib, 64 * 1024);
#endif
        std::remove(path.c_str());
    }
}

TEST(XmlReader, RunsWithinTheBoundAreRead) {
    const std::string fill(900 * 1024, '>');
    for (const std::string& document :
         {"<gpx a=\"" + fill + "\"/>", "<gpx><!--" + fill + "--></gpx>",
          "<gpx>" + fill + "</gpx>"}) {
        Counting handler;
        EXPECT_EQ(read_xml(document, handler), kXmlOk);
        EXPECT_EQ(handler.elements, 1u);
    }
    Counting handler;
    ASSERT_EQ(read_xml("<gpx>" + fill + "</gpx>", handler), kXmlOk);
    EXPECT_EQ(handler.text_bytes, fill.size());
}

}  // namespace
}  // namespace kestrun
