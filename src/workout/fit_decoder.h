#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A streaming decoder of FIT files: header and file CRC checked, definition messages of either
// byte order, fields of every base type and size, developer fields skipped by their sizes,
// compressed-timestamp record headers, and files chained end to end. Each data message is handed
// to a handler as it is read, so a file of any length is decoded in bounded memory.
namespace kestrun {

constexpr int kFitOk = 0;
constexpr int kFitCannotOpen = -1;
constexpr int kFitNotFit = -2;     // the header is not a FIT header
constexpr int kFitBadCrc = -3;     // a header or file CRC that does not match
constexpr int kFitTruncated = -4;  // the file ends inside a header, a record or before its CRC
constexpr int kFitDamaged = -5;    // a record that cannot be: an undefined message, an overrun
constexpr int kFitStopped = -6;    // the handler stopped the decoding

// Seconds since 1989-12-31 00:00 UTC; below this a time stamp counts from a device's own start.
constexpr uint32_t kFitMinAbsoluteTime = 0x10000000;

// One field of a data message as its definition gives it; `data` points into the message, which
// lives only as long as the handler's call.
struct FitField {
    uint8_t number = 0;
    uint8_t size = 0;
    uint8_t base_type = 0;
    const uint8_t* data = nullptr;
};

class FitMessage {
public:
    uint16_t global = 0;
    bool big_endian = false;
    // The message's time stamp: its own field 253, or the one a compressed header gives; -1
    // when it has neither.
    int64_t timestamp = -1;
    std::vector<FitField> fields;

    const FitField* find(uint8_t number) const;
    // The field's first value as an unsigned or signed number; none when the field is absent,
    // holds the base type's invalid value, is a text, a float, or is not a whole number of values.
    std::optional<uint64_t> unsigned_value(uint8_t number) const;
    std::optional<int64_t> signed_value(uint8_t number) const;
};

class FitHandler {
public:
    virtual ~FitHandler() = default;
    // A file of a chain begins; its definitions and time stamps are new.
    virtual void begin_file() {}
    // Returning false stops the decoding with kFitStopped.
    virtual bool message(const FitMessage& message) = 0;
};

// Where the bytes come from: `read` gives up to `size` bytes, fewer only at the end.
class FitSource {
public:
    virtual ~FitSource() = default;
    virtual std::size_t read(uint8_t* out, std::size_t size) = 0;
    // True after a read error (not the end).
    virtual bool failed() const { return false; }
};

class FitMemorySource : public FitSource {
public:
    explicit FitMemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t read(uint8_t* out, std::size_t size) override;

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

int decode_fit(FitSource& source, FitHandler& handler);
int decode_fit(std::string_view bytes, FitHandler& handler);
// Any regular file, whatever its size: it is read in chunks.
int decode_fit_file(const std::string& path, FitHandler& handler);

// Size in bytes of one value of a base type (1 for a type the format does not define).
std::size_t fit_base_type_size(uint8_t base_type);

}  // namespace kestrun
