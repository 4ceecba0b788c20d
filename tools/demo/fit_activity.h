#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "workout/fit_crc.h"

// GPSBabel writes FIT courses, which an import rightly refuses; the demo and the GPSBabel tests
// want the same points as an activity.
namespace kestrun {

// Makes the file_id's type 4 (activity) and writes the file CRC again. Walks the records as
// GPSBabel writes them (normal headers, little-endian, no developer fields); false, with `fit`
// unchanged, when the file is not such a file or has no file_id.
inline bool make_fit_activity(std::string& fit) {
    struct Local {
        uint16_t global = 0xFFFF;
        std::size_t size = 0;
        std::size_t type_offset = 0;
        bool has_type = false;
    };
    const auto byte = [&fit](std::size_t at) { return static_cast<uint8_t>(fit[at]); };
    if (fit.size() < 14 || byte(0) < 12 || byte(0) + 2u > fit.size())
        return false;
    Local locals[16];
    std::size_t at = byte(0);
    const std::size_t end = fit.size() - 2;
    while (at < end) {
        const uint8_t header = byte(at);
        if (header & 0x80 || header & 0x20)  // compressed time stamps, developer fields
            return false;
        Local& local = locals[header & 0xF];
        if (header & 0x40) {
            if (at + 6 > end)
                return false;
            local = Local{};
            local.global = static_cast<uint16_t>(byte(at + 3) | byte(at + 4) << 8);
            const std::size_t fields = byte(at + 5);
            if (at + 6 + fields * 3 > end)
                return false;
            for (std::size_t i = 0; i < fields; ++i) {
                if (byte(at + 6 + i * 3) == 0) {
                    local.type_offset = local.size;
                    local.has_type = true;
                }
                local.size += byte(at + 6 + i * 3 + 1);
            }
            at += 6 + fields * 3;
            continue;
        }
        if (local.global == 0xFFFF || at + 1 + local.size > end)
            return false;
        if (local.global == 0) {
            if (!local.has_type)
                return false;
            fit[at + 1 + local.type_offset] = 4;
            const auto* bytes = reinterpret_cast<const uint8_t*>(fit.data());
            const uint16_t crc = fit_crc16(0, bytes, end);
            fit[end] = static_cast<char>(crc & 0xFF);
            fit[end + 1] = static_cast<char>(crc >> 8);
            return true;
        }
        at += 1 + local.size;
    }
    return false;
}

}  // namespace kestrun
