/*
 * Decodes a stream of one or more FIT files and hands each data message to a FitHandler. Decoder
 * reads through take, which keeps the running CRC and the count of data bytes the header
 * announced, so every record is checked against both. Definition records fill one of 16 local
 * slots. Each data message is cut into FitFields that point into one reused buffer. The file,
 * memory and string entry points all end in Decoder::run.
 */
#include "workout/fit_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "workout/fit_crc.h"
#include "workout/record_io.h"

namespace kestrun {
namespace {

constexpr uint8_t kTimestampField = 253;
// A FIT file has no size limit of its own; this only keeps a reader off a runaway device file.
constexpr uint64_t kMaxFitFileBytes = uint64_t{4} << 30;

struct BaseType {
    uint8_t size;
    bool is_signed;
    bool is_number;  // not a text or a float
    uint64_t invalid;
};

// Indexed by the low five bits of a base type byte.
constexpr std::array<BaseType, 17> kBaseTypes = {{
    {1, false, true, 0xFF},               // enum
    {1, true, true, 0x7F},                // sint8
    {1, false, true, 0xFF},               // uint8
    {2, true, true, 0x7FFF},              // sint16
    {2, false, true, 0xFFFF},             // uint16
    {4, true, true, 0x7FFFFFFF},          // sint32
    {4, false, true, 0xFFFFFFFF},         // uint32
    {1, false, false, 0},                 // string
    {4, false, false, 0xFFFFFFFF},        // float32
    {8, false, false, ~uint64_t{0}},      // float64
    {1, false, true, 0},                  // uint8z
    {2, false, true, 0},                  // uint16z
    {4, false, true, 0},                  // uint32z
    {1, false, true, 0xFF},               // byte
    {8, true, true, 0x7FFFFFFFFFFFFFFF},  // sint64
    {8, false, true, ~uint64_t{0}},       // uint64
    {8, false, true, 0},                  // uint64z
}};

const BaseType* base_type_of(uint8_t base_type) {
    const unsigned index = base_type & 0x1F;
    return index < kBaseTypes.size() ? &kBaseTypes[index] : nullptr;
}

// The first value of a field, sign-extended for signed types; none when it is missing, invalid
// or not a whole number of values of its type.
std::optional<int64_t> first_value(const FitField* field, bool big_endian, bool& is_signed) {
    if (!field)
        return std::nullopt;
    const BaseType* type = base_type_of(field->base_type);
    if (!type || !type->is_number || field->size < type->size || field->size % type->size != 0)
        return std::nullopt;
    uint64_t raw = 0;
    for (std::size_t i = 0; i < type->size; ++i) {
        // The bytes build the value most significant first. For example, a little-endian uint16
        // stored as 0x34 0x12 reads at 1 then 0, giving 0x1234. Only a field's first value is
        // read.
        const std::size_t at = big_endian ? i : type->size - 1 - i;
        raw = raw << 8 | field->data[at];
    }
    // The invalid marker is compared on the raw bits, before sign extension.
    if (raw == type->invalid)
        return std::nullopt;
    is_signed = type->is_signed;
    if (type->is_signed && type->size < 8) {
        // Shifting the value to the top and back copies its sign bit down, so a sint16 raw 0xFFFE
        // becomes -2.
        const unsigned shift = 64 - 8 * type->size;
        return static_cast<int64_t>(raw << shift) >> shift;
    }
    return static_cast<int64_t>(raw);
}

struct Definition {
    bool defined = false;
    uint16_t global = 0;
    bool big_endian = false;
    std::vector<FitField> fields;      // without data: the message gives it
    std::vector<std::size_t> offsets;  // of each field in the message
    std::size_t size = 0;              // the fields and the developer fields
};

class FileSource : public FitSource {
public:
    bool open(const std::string& path) { return reader_.open(path, kMaxFitFileBytes); }
    std::size_t read(uint8_t* out, std::size_t size) override {
        return reader_.read_up_to(out, size);
    }
    bool failed() const override { return reader_.failed(); }

private:
    RecordReader reader_;
};

class Decoder {
public:
    Decoder(FitSource& source, FitHandler& handler) : source_(source), handler_(handler) {}

    int run() {
        // Several FIT files may follow one another in one source. Each pass reads the header size
        // byte of the next file.
        for (int files = 0;; ++files) {
            uint8_t header_size = 0;
            if (source_.read(&header_size, 1) == 0) {
                if (source_.failed())
                    return kFitCannotOpen;
                // An empty source is not FIT. Running out right after a complete file is success.
                return files == 0 ? kFitNotFit : kFitOk;
            }
            const int result = decode_file(header_size);
            if (result == kFitNotFit && files > 0)
                return kFitDamaged;  // what follows a good file is not another one
            if (result != kFitOk)
                return result;
        }
    }

private:
    int decode_file(uint8_t header_size) {
        if (header_size != 12 && header_size != 14)
            return kFitNotFit;
        // header[0] keeps the size byte already read, so both CRCs cover the whole header.
        uint8_t header[14] = {header_size};
        if (source_.read(header + 1, header_size - 1u) != header_size - 1u)
            return source_.failed() ? kFitCannotOpen : kFitTruncated;
        if (std::memcmp(header + 8, ".FIT", 4) != 0)
            return kFitNotFit;
        if (header_size == 14) {
            const uint16_t stored = static_cast<uint16_t>(header[12] | header[13] << 8);
            // A stored header CRC of 0 means none was given, and it is not checked.
            if (stored != 0 && stored != fit_crc16(0, header, 12))
                return kFitBadCrc;
        }
        // The file CRC starts over the whole header, including the header CRC of a 14-byte header.
        // take then adds each data byte to it.
        crc_ = fit_crc16(0, header, header_size);
        // Bytes 4 to 7 give the data size, low byte first, and records are read until it is used
        // up.
        remaining_ = static_cast<uint64_t>(header[4]) | static_cast<uint64_t>(header[5]) << 8 |
                     static_cast<uint64_t>(header[6]) << 16 |
                     static_cast<uint64_t>(header[7]) << 24;
        // Local definitions and the last time stamp belong to one file and never carry into the
        // next.
        for (Definition& d : definitions_)
            d = Definition{};
        last_time_ = -1;
        handler_.begin_file();
        while (remaining_ > 0) {
            const int result = decode_record();
            if (result != kFitOk)
                return result;
        }
        uint8_t stored[2];
        if (source_.read(stored, 2) != 2)
            return source_.failed() ? kFitCannotOpen : kFitTruncated;
        if (fit_crc16(crc_, stored, 2) != 0)
            return kFitBadCrc;
        return kFitOk;
    }

    // Reads `size` bytes of the current file's data.
    int take(uint8_t* out, std::size_t size) {
        if (size > remaining_)
            return kFitDamaged;  // the record runs past the data the header announces
        if (source_.read(out, size) != size)
            return source_.failed() ? kFitCannotOpen : kFitTruncated;
        crc_ = fit_crc16(crc_, out, size);
        remaining_ -= size;
        return kFitOk;
    }

    int decode_record() {
        uint8_t header = 0;
        if (int r = take(&header, 1); r != kFitOk)
            return r;
        if (header & 0x80) {
            // Compressed time stamp: five bits of seconds after the last full time stamp.
            const unsigned offset = header & 0x1F;
            int64_t time = -1;
            if (last_time_ >= 0) {
                // The time keeps the upper bits of the last time and takes offset as its low five
                // bits. An offset below the last low five bits means the count wrapped: last 30
                // with offset 2 gives 2 + 32 = 34. Without an earlier full time stamp, the time
                // stays -1.
                time = (last_time_ & ~int64_t{0x1F}) + offset;
                if (offset < (last_time_ & 0x1F))
                    time += 0x20;
                last_time_ = time;
            }
            // A compressed header holds the local type in bits 5 and 6, so only types 0 to 3 can
            // use it.
            return decode_data((header >> 5) & 0x3, time);
        }
        if (header & 0x40)
            return decode_definition(header & 0xF, (header & 0x20) != 0);
        return decode_data(header & 0xF, -1);
    }

    int decode_definition(unsigned local, bool developer) {
        uint8_t fixed[5];
        if (int r = take(fixed, sizeof fixed); r != kFitOk)
            return r;
        // fixed[1] is the byte order, 0 for little and 1 for big endian. fixed[0] is not used,
        // fixed[2..3] give the global number and fixed[4] the field count.
        if (fixed[1] > 1)
            return kFitDamaged;  // neither byte order
        Definition& d = definitions_[local];
        // The slot is cleared before the entries are read. A definition cut short therefore leaves
        // it undefined, and later data for it fails as damaged.
        d = Definition{};
        d.big_endian = fixed[1] == 1;
        d.global = d.big_endian ? static_cast<uint16_t>(fixed[2] << 8 | fixed[3])
                                : static_cast<uint16_t>(fixed[2] | fixed[3] << 8);
        // The count byte allows at most 255 entries of 3 bytes, so this buffer holds any
        // definition.
        uint8_t entries[255 * 3];
        const std::size_t count = fixed[4];
        if (int r = take(entries, count * 3); r != kFitOk)
            return r;
        d.fields.reserve(count);
        d.offsets.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            FitField field;
            field.number = entries[i * 3];
            field.size = entries[i * 3 + 1];
            field.base_type = entries[i * 3 + 2];
            d.fields.push_back(field);
            d.offsets.push_back(d.size);
            d.size += field.size;
        }
        if (developer) {
            uint8_t dev_count = 0;
            if (int r = take(&dev_count, 1); r != kFitOk)
                return r;
            if (int r = take(entries, dev_count * 3u); r != kFitOk)
                return r;
            // Developer fields only add to the message size, so their bytes are read and skipped
            // with each message.
            for (std::size_t i = 0; i < dev_count; ++i)
                d.size += entries[i * 3 + 1];
        }
        d.defined = true;
        return kFitOk;
    }

    int decode_data(unsigned local, int64_t compressed_time) {
        const Definition& d = definitions_[local];
        if (!d.defined)
            return kFitDamaged;
        // body_ only grows and every field's data points into it, so the fields hold only until
        // the next data message.
        if (body_.size() < d.size)
            body_.resize(d.size);
        if (int r = take(body_.data(), d.size); r != kFitOk)
            return r;
        message_.global = d.global;
        message_.big_endian = d.big_endian;
        message_.fields.clear();
        for (std::size_t i = 0; i < d.fields.size(); ++i) {
            FitField field = d.fields[i];
            field.data = body_.data() + d.offsets[i];
            message_.fields.push_back(field);
        }
        message_.timestamp = compressed_time;
        // A time stamp field replaces the compressed time and becomes the base for later
        // compressed headers.
        if (auto stamp = message_.unsigned_value(kTimestampField)) {
            message_.timestamp = static_cast<int64_t>(*stamp);
            last_time_ = message_.timestamp;
        }
        return handler_.message(message_) ? kFitOk : kFitStopped;
    }

    FitSource& source_;
    FitHandler& handler_;
    uint16_t crc_ = 0;
    // Data bytes of the current file still to be read, taken from the header's size.
    uint64_t remaining_ = 0;
    // Stays -1 until this file has had a full time stamp.
    int64_t last_time_ = -1;
    std::array<Definition, 16> definitions_;
    std::vector<uint8_t> body_;
    FitMessage message_;
};

}  // namespace

const FitField* FitMessage::find(uint8_t number) const {
    for (const FitField& field : fields) {
        if (field.number == number)
            return &field;
    }
    return nullptr;
}

std::optional<uint64_t> FitMessage::unsigned_value(uint8_t number) const {
    bool is_signed = false;
    const auto value = first_value(find(number), big_endian, is_signed);
    // A signed field holding a negative value has no unsigned value.
    if (!value || (is_signed && *value < 0))
        return std::nullopt;
    return static_cast<uint64_t>(*value);
}

std::optional<int64_t> FitMessage::signed_value(uint8_t number) const {
    bool is_signed = false;
    return first_value(find(number), big_endian, is_signed);
}

std::size_t fit_base_type_size(uint8_t base_type) {
    const BaseType* type = base_type_of(base_type);
    // An unknown base type counts as one byte.
    return type ? type->size : 1;
}

std::size_t FitMemorySource::read(uint8_t* out, std::size_t size) {
    const std::size_t n = std::min(size, bytes_.size() - at_);
    if (n == 0)
        return 0;  // `out` may be the empty buffer of a message without fields
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return n;
}

int decode_fit(FitSource& source, FitHandler& handler) {
    Decoder decoder(source, handler);
    return decoder.run();
}

int decode_fit(std::string_view bytes, FitHandler& handler) {
    FitMemorySource source(bytes);
    return decode_fit(source, handler);
}

int decode_fit_file(const std::string& path, FitHandler& handler) {
    FileSource source;
    if (!source.open(path))
        return kFitCannotOpen;
    return decode_fit(source, handler);
}

}  // namespace kestrun
