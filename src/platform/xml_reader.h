#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A streaming XML reader over libexpat: elements and text are handed to a handler as they are
// read, so a document of any length is read in bounded memory. Documents that XML allows but
// workout files never need are refused before they can cost memory or time: a document type
// declaration (and with it every entity definition), elements nested deeper than a limit, and a
// tag or a text run longer than a limit. Names are given without namespace prefix or URI.
namespace kestrun {

struct XmlAttribute {
    std::string_view name;
    std::string_view value;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    // `attributes` holds `count` entries. Returning false stops the reading as refused.
    virtual bool start_element(std::string_view name, const XmlAttribute* attributes,
                               std::size_t count) = 0;
    virtual bool end_element(std::string_view name) = 0;
    // Text may come in several pieces.
    virtual bool text(std::string_view text) = 0;
};

struct XmlLimits {
    std::size_t max_depth = 64;
    // Bytes of one token the parser holds until it ends (a tag with its attribute values, a
    // comment, a processing instruction), and bytes of one run of text between two tags.
    std::size_t max_run = 1 << 20;
};

constexpr int kXmlOk = 0;
constexpr int kXmlMalformed = -1;   // not well-formed, truncated, or not UTF-8/ASCII
constexpr int kXmlCannotOpen = -2;  // not a readable regular file of at most 4 GiB
constexpr int kXmlRefused = -3;     // a limit or a document type; or the handler stopped

int read_xml(std::string_view document, XmlHandler& handler, const XmlLimits& limits = {});
int read_xml_file(const std::string& path, XmlHandler& handler, const XmlLimits& limits = {});

}  // namespace kestrun
