/*
 * Builds FIT byte streams in memory for tests. define writes a definition message and stores its
 * field layout for that local type. data and compressed then write values using that stored
 * layout, and file wraps the bytes in a header and CRCs. A local type must be defined before data
 * is written for it, because put_values reads the layout define stored; defining the same local
 * again replaces that layout. fit_time and semicircles convert dates and degrees into the units
 * the files hold.
 */
#include "fit_builder.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "workout/fit_crc.h"

namespace kestrun::fit_testing {

FitBuilder& FitBuilder::define(uint8_t local, uint16_t global, std::vector<FieldDef> fields,
                               bool big_endian, std::vector<uint8_t> developer_sizes) {
    const bool developer = !developer_sizes.empty();
    // The header byte sets bit 6 for a definition and bit 5 when developer fields follow; the
    // local type goes in the low bits.
    data_.push_back(static_cast<uint8_t>(0x40 | (developer ? 0x20 : 0) | local));
    data_.push_back(0);
    // After a zero byte comes the byte-order flag, 1 for big-endian; the global number then
    // follows in that order.
    data_.push_back(big_endian ? 1 : 0);
    if (big_endian) {
        data_.push_back(static_cast<uint8_t>(global >> 8));
        data_.push_back(static_cast<uint8_t>(global));
    } else {
        data_.push_back(static_cast<uint8_t>(global));
        data_.push_back(static_cast<uint8_t>(global >> 8));
    }
    data_.push_back(static_cast<uint8_t>(fields.size()));
    for (const FieldDef& f : fields) {
        data_.push_back(f.number);
        data_.push_back(f.size);
        data_.push_back(f.base_type);
    }
    // Replaces any earlier layout of this local type and resets developer_bytes, so a redefinition
    // without developer fields adds no padding.
    Local& l = locals_[local];
    l.developer_bytes = 0;
    if (developer) {
        data_.push_back(static_cast<uint8_t>(developer_sizes.size()));
        for (std::size_t i = 0; i < developer_sizes.size(); ++i) {
            // Each developer field is numbered by its position and given 0 in its third byte.
            data_.push_back(static_cast<uint8_t>(i));
            data_.push_back(developer_sizes[i]);
            data_.push_back(0);
            l.developer_bytes += developer_sizes[i];
        }
    }
    l.fields = std::move(fields);
    l.big_endian = big_endian;
    return *this;
}

void FitBuilder::put_values(uint8_t local, const std::vector<uint64_t>& values) {
    const Local& l = locals_[local];
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
        // Values missing from the list are written as 0.
        const uint64_t value = i < values.size() ? values[i] : 0;
        const std::size_t size = l.fields[i].size;
        for (std::size_t b = 0; b < size; ++b) {
            // Only a uint64_t's eight bytes can be shifted out; any further bytes of a wider field
            // are 0. A narrower field keeps the value's low bytes, so 0x123456 written in 3 bytes
            // is exact.
            const std::size_t shift = l.big_endian ? size - 1 - b : b;
            data_.push_back(shift < 8 ? static_cast<uint8_t>(value >> (8 * shift)) : 0);
        }
    }
    // Developer fields are filled with zeros, as many bytes as define counted.
    data_.insert(data_.end(), l.developer_bytes, 0);
}

FitBuilder& FitBuilder::data(uint8_t local, std::vector<uint64_t> values) {
    data_.push_back(local);
    put_values(local, values);
    return *this;
}

FitBuilder& FitBuilder::compressed(uint8_t local, uint8_t offset, std::vector<uint64_t> values) {
    // The compressed header sets bit 7, puts the local type in bits 5-6 and the offset in the low
    // five bits, so only locals 0 to 3 fit and offsets wrap at 32.
    data_.push_back(static_cast<uint8_t>(0x80 | local << 5 | (offset & 0x1F)));
    put_values(local, values);
    return *this;
}

FitBuilder& FitBuilder::raw(std::vector<uint8_t> bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::string FitBuilder::file(bool long_header) const {
    std::vector<uint8_t> out;
    const uint32_t size = static_cast<uint32_t>(data_.size());
    // The header holds its length (14 or 12), three fixed bytes, the data size written
    // little-endian, then ".FIT".
    out = {static_cast<uint8_t>(long_header ? 14 : 12),
           0x20,
           0x08,
           0x08,
           static_cast<uint8_t>(size),
           static_cast<uint8_t>(size >> 8),
           static_cast<uint8_t>(size >> 16),
           static_cast<uint8_t>(size >> 24),
           '.',
           'F',
           'I',
           'T'};
    if (long_header) {
        // The header CRC covers only the first 12 bytes.
        const uint16_t crc = fit_crc16(0, out.data(), 12);
        out.push_back(static_cast<uint8_t>(crc));
        out.push_back(static_cast<uint8_t>(crc >> 8));
    }
    out.insert(out.end(), data_.begin(), data_.end());
    // The file CRC covers the whole header, including its CRC, and the data, and is appended low
    // byte first.
    const uint16_t crc = fit_crc16(0, out.data(), out.size());
    out.push_back(static_cast<uint8_t>(crc));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return std::string(out.begin(), out.end());
}

uint32_t fit_time(int year, int month, int day, int hour, int minute, int second) {
    // Days from the civil date (proleptic Gregorian), then from the FIT epoch.
    const int y = year - (month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = int64_t{era} * 146097 + doe - 719468;  // since 1970-01-01
    const int64_t unix_seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return static_cast<uint32_t>(unix_seconds - 631065600);
}

int32_t semicircles(double degrees) {
    // 2^31 semicircles span 180 degrees, rounded to the nearest unit; for example, 90 degrees
    // gives 1073741824.
    return static_cast<int32_t>(std::llround(degrees * (2147483648.0 / 180.0)));
}

FitBuilder activity_builder() {
    FitBuilder b;
    b.define(15, 0, {{0, 1, kEnum}, {1, 2, kUint16}, {4, 4, kUint32}});
    b.data(15, {4, 255, fit_time(2020, 5, 17, 6, 0, 0)});
    return b;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace kestrun::fit_testing
