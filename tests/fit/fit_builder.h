#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writing small FIT files for the tests: definitions in either byte order, data messages,
// compressed time stamps and developer fields, with the header and file CRCs filled in.
namespace kestrun::fit_testing {

struct FieldDef {
    uint8_t number;
    uint8_t size;
    uint8_t base_type;
};

class FitBuilder {
public:
    // A definition of `global` for local type `local`; `developer_sizes` adds developer fields.
    FitBuilder& define(uint8_t local, uint16_t global, std::vector<FieldDef> fields,
                       bool big_endian = false, std::vector<uint8_t> developer_sizes = {});
    // A data message of local type `local`: the values in the definition's order, each written
    // in the definition's byte order over its field's size (developer fields are zeros).
    FitBuilder& data(uint8_t local, std::vector<uint64_t> values);
    // The same with a compressed-timestamp header of `offset` seconds (local types 0..3).
    FitBuilder& compressed(uint8_t local, uint8_t offset, std::vector<uint64_t> values);
    // Raw bytes inside the data.
    FitBuilder& raw(std::vector<uint8_t> bytes);

    // The whole file: a 14-byte header (or 12 bytes), the data and the CRC.
    std::string file(bool long_header = true) const;

private:
    struct Local {
        std::vector<FieldDef> fields;
        bool big_endian = false;
        std::size_t developer_bytes = 0;
    };
    void put_values(uint8_t local, const std::vector<uint64_t>& values);

    std::vector<uint8_t> data_;
    Local locals_[16];
};

// Seconds since 1989-12-31 00:00 UTC of a UTC date and time.
uint32_t fit_time(int year, int month, int day, int hour, int minute, int second);

// Degrees as semicircles.
int32_t semicircles(double degrees);

// Base types.
constexpr uint8_t kEnum = 0x00;
constexpr uint8_t kUint8 = 0x02;
constexpr uint8_t kUint16 = 0x84;
constexpr uint8_t kSint32 = 0x85;
constexpr uint8_t kUint32 = 0x86;
constexpr uint8_t kString = 0x07;
constexpr uint8_t kByte = 0x0D;

// A builder that starts with an activity's file_id (local type 15).
FitBuilder activity_builder();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

}  // namespace kestrun::fit_testing
