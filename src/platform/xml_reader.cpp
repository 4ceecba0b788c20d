#include "platform/xml_reader.h"

#include <expat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/regular_file.h"

namespace kestrun {
namespace {

constexpr char kNamespaceSeparator = '\x01';
constexpr std::size_t kChunkSize = 1 << 18;
constexpr std::size_t kMaxAttributes = 64;
constexpr uint64_t kMaxFileBytes = uint64_t{4} << 30;

// The local part of "uri<separator>local".
std::string_view local_name(const XML_Char* name) {
    std::string_view text(name);
    auto at = text.rfind(kNamespaceSeparator);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

class Reading {
public:
    Reading(XmlHandler& handler, const XmlLimits& limits) : handler_(handler), limits_(limits) {
        parser_ = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
        if (!parser_)
            return;
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Reading::on_start, &Reading::on_end);
        XML_SetCharacterDataHandler(parser_, &Reading::on_text);
        XML_SetStartDoctypeDeclHandler(parser_, &Reading::on_doctype);
        XML_SetEntityDeclHandler(parser_, &Reading::on_entity);
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~Reading() {
        if (parser_)
            XML_ParserFree(parser_);
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // Parses the next piece; `last` ends the document. kXmlOk while all is well.
    int feed(const char* data, std::size_t size, bool last) {
        if (!parser_)
            return kXmlRefused;
        if (XML_Parse(parser_, data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            return refused_ ? kXmlRefused : kXmlMalformed;
        }
        fed_ += size;
        return last || within_token_limit() ? kXmlOk : kXmlRefused;
    }

private:
    // The parser keeps every byte of a token it has not finished (a start tag with its attribute
    // values, a comment, a processing instruction) until the token ends; ">" may occur inside
    // all of them. Between two pieces its position is where that token began, so the bytes from
    // there to the end of the input are what it holds.
    bool within_token_limit() const {
        const XML_Index at = XML_GetCurrentByteIndex(parser_);
        const uint64_t held = at < 0 ? fed_ : fed_ - static_cast<uint64_t>(at);
        return held <= limits_.max_run;
    }

    void refuse() {
        refused_ = true;
        XML_StopParser(parser_, XML_FALSE);
    }

    static void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* self = static_cast<Reading*>(data);
        if (self->refused_)
            return;
        self->text_run_ = 0;
        if (++self->depth_ > self->limits_.max_depth)
            return self->refuse();
        XmlAttribute list[kMaxAttributes];
        std::size_t count = 0;
        for (; attributes[2 * count]; ++count) {
            if (count == kMaxAttributes)
                return self->refuse();
            list[count] = {local_name(attributes[2 * count]), attributes[2 * count + 1]};
        }
        if (!self->handler_.start_element(local_name(name), list, count))
            self->refuse();
    }

    static void on_end(void* data, const XML_Char* name) {
        auto* self = static_cast<Reading*>(data);
        if (self->refused_)
            return;
        self->text_run_ = 0;
        --self->depth_;
        if (!self->handler_.end_element(local_name(name)))
            self->refuse();
    }

    static void on_text(void* data, const XML_Char* text, int length) {
        auto* self = static_cast<Reading*>(data);
        if (self->refused_)
            return;
        // The parser hands text on in pieces and holds none of it; the run is counted so that
        // a text of any length never reaches a handler that would keep it.
        self->text_run_ += static_cast<std::size_t>(length);
        if (self->text_run_ > self->limits_.max_run)
            return self->refuse();
        if (!self->handler_.text(std::string_view(text, static_cast<std::size_t>(length))))
            self->refuse();
    }

    // Workout files have no document type; refusing it refuses every entity definition.
    static void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<Reading*>(data)->refuse();
    }
    static void on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<Reading*>(data)->refuse();
    }

    XmlHandler& handler_;
    const XmlLimits& limits_;
    XML_Parser parser_ = nullptr;
    std::size_t depth_ = 0;
    uint64_t fed_ = 0;
    std::size_t text_run_ = 0;
    bool refused_ = false;
};

}  // namespace

int read_xml(std::string_view document, XmlHandler& handler, const XmlLimits& limits) {
    Reading reading(handler, limits);
    std::size_t at = 0;
    do {
        const std::size_t size = std::min(kChunkSize, document.size() - at);
        const bool last = at + size == document.size();
        const int result = reading.feed(document.data() + at, size, last);
        if (result != kXmlOk)
            return result;
        at += size;
    } while (at < document.size());
    return kXmlOk;
}

int read_xml_file(const std::string& path, XmlHandler& handler, const XmlLimits& limits) {
    // A regular file only: a pipe or a device would block the reader or never end.
    uint64_t size = 0;
    const int fd = open_regular_file(path, kMaxFileBytes, size);
    if (fd < 0)
        return kXmlCannotOpen;
    Reading reading(handler, limits);
    std::vector<char> buffer(kChunkSize);
    int result = kXmlOk;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result = kXmlCannotOpen;
            break;
        }
        result = reading.feed(buffer.data(), static_cast<std::size_t>(n), n == 0);
        if (result != kXmlOk || n == 0)
            break;
    }
    ::close(fd);
    return result;
}

}  // namespace kestrun
