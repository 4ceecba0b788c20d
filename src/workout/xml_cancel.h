#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/xml_reader.h"

namespace kestrun {

// Forwards to another handler and stops the reading (as refused) once `cancelled` says so. It
// asks at every 4096th element, so a cancel takes effect within milliseconds even in a file of a
// million points, at no cost worth measuring.
class CancellableXmlHandler : public XmlHandler {
public:
    CancellableXmlHandler(XmlHandler& inner, const std::function<bool()>& cancelled)
        : inner_(inner), cancelled_(cancelled) {}

    bool start_element(std::string_view name, const XmlAttribute* attributes,
                       std::size_t count) override {
        if (cancelled_ && (++elements_ & 4095) == 0 && cancelled_())
            return false;
        return inner_.start_element(name, attributes, count);
    }
    bool end_element(std::string_view name) override { return inner_.end_element(name); }
    bool text(std::string_view text) override { return inner_.text(text); }

private:
    XmlHandler& inner_;
    const std::function<bool()>& cancelled_;
    std::size_t elements_ = 0;
};

}  // namespace kestrun
