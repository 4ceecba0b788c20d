/*
 * Keeps per-file workout summaries between runs in one binary file per workout folder, named by a
 * hash of the folder path. The constructor loads that file and drops all of it on any mismatch or
 * damage. find and put mark entries as used, and save prunes unused entries and rewrites the file
 * only when something changed. The file holds the magic text, the time zone offset, an entry count
 * and that many entries, with every integer little-endian.
 */
#include "workout/summary_cache.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/xdg_folders.h"

namespace kestrun {
namespace {

constexpr std::string_view kMagic = "KRSUMv01";
// No library comes near this; a larger file is not a cache of ours.
constexpr std::size_t kMaxCacheBytes = 256u << 20;

class Writer {
public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        uint8_t b[2];
        write_u16_le(b, v);
        bytes(b, 2);
    }
    void u32(uint32_t v) {
        uint8_t b[4];
        write_u32_le(b, v);
        bytes(b, 4);
    }
    void u64(uint64_t v) {
        // Low word first, matching Reader::u64.
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void text(const std::string& s) {
        // Strings longer than 65535 bytes are cut so the length fits its 16-bit field.
        u16(static_cast<uint16_t>(std::min<std::size_t>(s.size(), 0xFFFF)));
        bytes(s.data(), std::min<std::size_t>(s.size(), 0xFFFF));
    }
    const std::vector<uint8_t>& out() const { return out_; }

private:
    std::vector<uint8_t> out_;
};

// Every read reports whether the bytes were there; a short cache is a damaged one.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    bool bytes(void* out, std::size_t size) {
        // at_ never passes data_.size(), so this subtraction cannot wrap, and unlike at_ + size it
        // cannot overflow.
        if (data_.size() - at_ < size)
            return false;
        std::memcpy(out, data_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool u8(uint8_t& v) { return bytes(&v, 1); }
    bool u16(uint16_t& v) {
        uint8_t b[2];
        // The comma expression stores the value only when the bytes were there and still yields
        // true.
        return bytes(b, 2) && (v = read_u16_le(b), true);
    }
    bool u32(uint32_t& v) {
        uint8_t b[4];
        return bytes(b, 4) && (v = read_u32_le(b), true);
    }
    bool u64(uint64_t& v) {
        uint32_t low = 0;
        uint32_t high = 0;
        return u32(low) && u32(high) && (v = (uint64_t{high} << 32) | low, true);
    }
    bool text(std::string& s) {
        uint16_t size = 0;
        if (!u16(size) || data_.size() - at_ < size)
            return false;
        s.assign(data_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool done() const { return at_ == data_.size(); }

private:
    std::string_view data_;
    std::size_t at_ = 0;
};

// Writes the relative path, four stamp fields as 64-bit values, type and start-valid bytes, six
// start bytes, seconds, distance, point count and name; read_entry must read them in this same
// order.
void write_entry(Writer& w, const std::string& relative, const FileStamp& stamp,
                 const WorkoutSummary& s) {
    w.text(relative);
    w.u64(stamp.inode);
    w.u64(static_cast<uint64_t>(stamp.modified_ns));
    w.u64(static_cast<uint64_t>(stamp.changed_ns));
    w.u64(stamp.size);
    w.u8(static_cast<uint8_t>(s.file_type));
    w.u8(s.start_valid ? 1 : 0);
    const StoredDateTime& t = s.local_start;
    const uint8_t start[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    w.bytes(start, sizeof start);
    w.u32(s.total_seconds);
    w.u64(s.total_distance);
    w.u32(s.point_count);
    w.text(s.name);
}

bool read_entry(Reader& r, std::string& relative, FileStamp& stamp, WorkoutSummary& s) {
    uint64_t modified = 0;
    uint64_t changed = 0;
    uint8_t type = 0;
    uint8_t valid = 0;
    uint8_t start[6] = {};
    if (!r.text(relative) || !r.u64(stamp.inode) || !r.u64(modified) || !r.u64(changed) ||
        !r.u64(stamp.size) || !r.u8(type) || !r.u8(valid) || !r.bytes(start, sizeof start) ||
        !r.u32(s.total_seconds) || !r.u64(s.total_distance) || !r.u32(s.point_count) ||
        !r.text(s.name)) {
        return false;
    }
    stamp.modified_ns = static_cast<int64_t>(modified);
    stamp.changed_ns = static_cast<int64_t>(changed);
    // A file type of -1 is written as byte 0xFF by the cast in write_entry and restored here.
    s.file_type = type == 0xFF ? -1 : type;  // -1: known not to be a workout
    s.start_valid = valid != 0;
    s.local_start = {start[0], start[1], start[2], start[3], start[4], start[5]};
    return true;
}

}  // namespace

std::string summary_cache_path(const std::string& cache_folder, const std::string& workout_folder) {
    // FNV-1a of the folder's path: one cache file per workout folder.
    uint64_t hash = 0xcbf29ce484222325ull;
    // Bytes are taken as unsigned, so non-ASCII paths hash the same whatever the signedness of
    // char.
    for (unsigned char c : workout_folder) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char name[32];
    // 16 zero-padded hex digits plus ".sum" fit the 32-byte buffer.
    std::snprintf(name, sizeof name, "%016" PRIx64 ".sum", hash);
    return cache_folder + "/" + name;
}

std::string default_summary_cache_folder() {
    return cache_home_folder() + "/kestrun/summaries";
}

SummaryCache::SummaryCache(const std::string& cache_folder, const std::string& workout_folder,
                           int32_t time_zone_offset)
    : time_zone_offset_(time_zone_offset) {
    // With no cache folder path_ stays empty and save does nothing.
    if (cache_folder.empty())
        return;
    path_ = summary_cache_path(cache_folder, workout_folder);
    std::string data;
    // A missing or unreadable file leaves changed_ false, so nothing is written unless put adds an
    // entry.
    if (read_whole_file(path_, data, kMaxCacheBytes) != 0)
        return;
    Reader r(data);
    char magic[8] = {};
    uint32_t offset = 0;
    uint32_t count = 0;
    // A wrong magic or a different time zone offset discards the file, and changed_ makes save
    // rewrite it even if nothing is added.
    if (!r.bytes(magic, sizeof magic) || std::string_view(magic, sizeof magic) != kMagic ||
        !r.u32(offset) || static_cast<int32_t>(offset) != time_zone_offset || !r.u32(count)) {
        changed_ = true;
        return;
    }
    // The reservation is capped by the data size, so a damaged count cannot ask for a huge
    // allocation.
    entries_.reserve(std::min<uint32_t>(count, static_cast<uint32_t>(data.size() / 64)));
    for (uint32_t i = 0; i < count; ++i) {
        std::string relative;
        Entry entry;
        // One bad entry drops every entry read so far, so the cache is used whole or not at all.
        if (!read_entry(r, relative, entry.stamp, entry.summary)) {
            entries_.clear();
            changed_ = true;
            return;
        }
        // If a path is duplicated, emplace keeps the first entry.
        entries_.emplace(std::move(relative), std::move(entry));
    }
    if (!r.done()) {
        entries_.clear();
        changed_ = true;
    }
}

const WorkoutSummary* SummaryCache::find(const std::string& relative,
                                         const FileStamp& stamp) const {
    auto it = entries_.find(relative);
    // Any difference in inode, times or size counts as a miss.
    if (it == entries_.end() || !(it->second.stamp == stamp))
        return nullptr;
    // Marking a hit as used, even from this const method, keeps the entry through the next save.
    it->second.used = true;
    return &it->second.summary;
}

void SummaryCache::put(const std::string& relative, const FileStamp& stamp,
                       const WorkoutSummary& summary) {
    if (!enabled())
        return;
    Entry& entry = entries_[relative];
    entry.stamp = stamp;
    entry.summary = summary;
    // Neither field is written to the file, so clearing them makes a stored entry match one read
    // back later.
    entry.summary.activity.clear();
    entry.summary.folder.clear();
    entry.used = true;
    changed_ = true;
}

void SummaryCache::save() {
    if (path_.empty())
        return;
    // Entries neither found nor put since loading are pruned, and pruning itself counts as a
    // change.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.used) {
            ++it;
        } else {
            it = entries_.erase(it);
            changed_ = true;
        }
    }
    if (!changed_)
        return;
    Writer w;
    w.bytes(kMagic.data(), kMagic.size());
    w.u32(static_cast<uint32_t>(time_zone_offset_));
    w.u32(static_cast<uint32_t>(entries_.size()));
    for (const auto& [relative, entry] : entries_)
        write_entry(w, relative, entry.stamp, entry.summary);
    std::error_code ignored;
    // Directory creation errors are ignored; the write below then fails on its own.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
    // A cache that cannot be written only costs the next overview its reads.
    write_file_atomically(path_, std::span<const uint8_t>(w.out()));
    // Cleared whether or not the write succeeded, so a second save in the same run does not retry.
    changed_ = false;
}

}  // namespace kestrun
