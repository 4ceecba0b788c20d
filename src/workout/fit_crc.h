#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-16 of FIT files (reflected polynomial 0xA001, initial 0), over the header's first 12
// bytes and over a whole file. A file followed by its own CRC, low byte first, sums to 0.
namespace kestrun {

uint16_t fit_crc16(uint16_t crc, const uint8_t* data, std::size_t size);

}  // namespace kestrun
