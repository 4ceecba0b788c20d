/*
 * Computes the FIT CRC-16 one byte at a time. Each byte enters the 16-bit register as two 4-bit
 * steps through a 16-entry table.
 */
#include "workout/fit_crc.h"

namespace kestrun {
namespace {

// The register's change for each value of a 4-bit nibble.
constexpr uint16_t kNibbleTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
                                       0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401,
                                       0x5000, 0x9C01, 0x8801, 0x4400};

uint16_t add_nibble(uint16_t crc, unsigned nibble) {
    const uint16_t low = kNibbleTable[crc & 0xF];
    // The register drops its low nibble, and that nibble picks the table entry mixed back in.
    crc = static_cast<uint16_t>((crc >> 4) & 0x0FFF);
    return static_cast<uint16_t>(crc ^ low ^ kNibbleTable[nibble & 0xF]);
}

}  // namespace

uint16_t fit_crc16(uint16_t crc, const uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // The low nibble goes in before the high one.
        crc = add_nibble(crc, data[i]);
        crc = add_nibble(crc, data[i] >> 4);
    }
    return crc;
}

}  // namespace kestrun
