/*
 * Reads and writes INI-style settings files. Each call takes the one process-wide lock, loads the
 * whole file into UTF-8 lines while remembering its encoding, and finds the section and key by
 * ASCII case-insensitive name. A write edits the line list and writes it back whole, in the same
 * encoding, through the atomic writer. Writers start from an empty list only when nothing is at
 * the path, and never replace a file that exists but does not load. Lines are kept verbatim, so
 * comments, blank lines and unknown lines survive an edit that does not remove them.
 */
#include "platform/profile.h"

#include <sys/stat.h>

#include <mutex>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/text_encoding.h"

namespace kestrun {

namespace {

// 16 MiB; a larger file is reported as damaged rather than loaded.
constexpr std::size_t kMaxProfileBytes = 16u << 20;

// One lock for every profile file: a read-modify-write never interleaves with another in this
// process (the diagnostic output reads the registry store from worker threads).
std::mutex& profile_mutex() {
    static std::mutex mutex;
    return mutex;
}

// The loaded file: the encoding to write it back in, whether it had no bytes at all, and its
// lines; the defaults describe a file that is not there.
struct ProfileText {
    ProfileEncoding encoding = ProfileEncoding::kUtf16Le;
    bool empty_file = true;
    std::vector<std::string> lines;  // UTF-8, without line ends
};

// Accepts only lead bytes C2 to F4, each followed by the right number of continuation bytes
// (10xxxxxx): "\xC3\xA9" passes, while a lone "\xC3" at the end fails.
bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, which must lie inside the text.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

// Splits on LF and drops one CR before it, so CRLF and LF files give the same lines, and a final
// line end adds no empty line: "a\r\nb\r\n" gives "a", "b", while "a\n\n" gives "a", "".
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Pairs bytes low first; an odd last byte is dropped.
std::u16string utf16le_units(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return units;
}

// UTF-16LE written without a byte-order mark: an even length, no zero unit, and the high bytes
// of most units zero, as the ASCII of section and key names makes them.
bool looks_like_utf16le(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return false;
    std::size_t zero_high = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // A zero unit means binary data, not text.
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return false;
        if (bytes[i + 1] == 0)
            ++zero_high;
    }
    // At least half of the units need a zero high byte: 8 bytes are 4 units, so 2 such units are
    // enough; plain ASCII fails, since each of its pairs is two nonzero bytes.
    return zero_high * 2 >= bytes.size() / 2;
}

// A settings text has no control characters but tabs and line ends; anything else means the
// file is not text at all (binary garbage, a cut UTF-16 file, another program's data).
bool is_profile_text(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // CR and LF are allowed because the check runs on the text before it is split.
        if ((u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7F)
            return false;
    }
    return true;
}

constexpr int kProfileDamaged = -2;

// -1 when the file cannot be read (missing, no permission, a folder, a pipe, a device),
// kProfileDamaged when it is a regular file but no profile text (larger than any settings file,
// not text); a missing file is not an error for writers (they start empty).
int load_profile(const std::string& path, ProfileText& profile) {
    std::string bytes;
    // Only a too-large regular file counts as damaged here; every other read failure is -1.
    if (read_whole_file(path, bytes, kMaxProfileBytes) != 0)
        return check_regular_file(path, kMaxProfileBytes) == kOpenTooLarge ? kProfileDamaged : -1;
    std::string text;
    profile.empty_file = bytes.empty();
    // The checks run in this order: the UTF-16LE mark, the UTF-8 mark, UTF-16LE without a mark,
    // valid UTF-8, and then CP1252 as the fallback for any other bytes. An empty file falls
    // through to UTF-8 with no lines.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        profile.encoding = ProfileEncoding::kUtf16Le;
        // UTF-16 units are two bytes each, so an odd length after the mark cannot be whole.
        if (bytes.size() % 2 != 0)
            return kProfileDamaged;
        text = utf16_to_utf8(utf16le_units(std::string_view(bytes).substr(2)));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        profile.encoding = ProfileEncoding::kUtf8Bom;
        text = bytes.substr(3);
    } else if (looks_like_utf16le(bytes)) {
        // Written back with its mark: the same encoding, in the form every reader knows.
        profile.encoding = ProfileEncoding::kUtf16Le;
        text = utf16_to_utf8(utf16le_units(bytes));
    } else if (is_valid_utf8(bytes)) {
        profile.encoding = ProfileEncoding::kUtf8;
        text = std::move(bytes);
    } else {
        profile.encoding = ProfileEncoding::kCp1252;
        text = cp1252_to_utf8(bytes);
    }
    // Checked after decoding, so a CP1252 or UTF-16 file full of control codes counts as damaged
    // too.
    if (!is_profile_text(text))
        return kProfileDamaged;
    profile.lines = split_lines(text);
    return 0;
}

int save_profile(const std::string& path, const ProfileText& profile) {
    // Every line, the last included, ends in CRLF, so a file that had LF ends or no final line end
    // is written with CRLF throughout.
    std::string text;
    for (const std::string& line : profile.lines) {
        text += line;
        text += "\r\n";
    }
    std::string bytes;
    switch (profile.encoding) {
        case ProfileEncoding::kUtf16Le: {
            // The mark, then each unit low byte first, as load_profile reads it.
            bytes = "\xFF\xFE";
            for (char16_t unit : utf8_to_utf16(text)) {
                bytes.push_back(static_cast<char>(unit & 0xFF));
                bytes.push_back(static_cast<char>(unit >> 8));
            }
            break;
        }
        case ProfileEncoding::kUtf8Bom:
            bytes = "\xEF\xBB\xBF" + text;
            break;
        case ProfileEncoding::kUtf8:
            bytes = std::move(text);
            break;
        case ProfileEncoding::kCp1252:
            bytes = utf8_to_cp1252(text);
            break;
    }
    // 0 when written; -1 when the old file stays.
    return write_file_atomically(path, std::string_view(bytes));
}

// Spaces and tabs go at both ends, a carriage return only at the end.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The section name of a header line "[name]", or false.
bool section_header(std::string_view line, std::string_view& name) {
    line = trim(line);
    if (line.empty() || line.front() != '[')
        return false;
    // Text after the first ']' is ignored, and without one the rest of the line is the name:
    // "[Gen]x" and "[Gen" both give "Gen".
    auto close = line.find(']');
    name = trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
    return true;
}

// The key and raw value of a key line, or false for blank, comment and header lines.
bool key_line(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view trimmed = trim(line);
    // Comment lines start with ';' after trimming; a '[' line is a header and never a key, even
    // when it holds '='.
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return false;
    auto eq = trimmed.find('=');
    if (eq == std::string_view::npos)
        return false;
    // The key ends at the first '=', so a value may itself contain '='; both sides are trimmed.
    key = trim(trimmed.substr(0, eq));
    value = trim(trimmed.substr(eq + 1));
    return true;
}

std::string_view unquote(std::string_view value) {
    // Strips one pair of matching quotes, double or single; "'a\"" stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

struct SectionRange {
    std::size_t header = 0;  // index of the header line
    std::size_t end = 0;     // one past the section's last line
    bool found = false;
};

// Takes the first header whose name matches; the section ends at the next header of any name or at
// the end of the file, so a later section of the same name is never seen here.
SectionRange find_section(const ProfileText& profile, std::string_view section) {
    SectionRange range;
    for (std::size_t i = 0; i < profile.lines.size(); ++i) {
        std::string_view name;
        if (!section_header(profile.lines[i], name))
            continue;
        if (range.found) {
            range.end = i;
            return range;
        }
        if (profile_names_equal(name, section)) {
            range.found = true;
            range.header = i;
        }
    }
    range.end = profile.lines.size();
    return range;
}

// Index of the key's line in the section, or npos.
std::size_t find_key(const ProfileText& profile, const SectionRange& range, std::string_view key) {
    // Only the first line with the key counts; comment and blank lines are passed over.
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view name, value;
        if (key_line(profile.lines[i], name, value) && profile_names_equal(name, key))
            return i;
    }
    return std::string::npos;
}

// Where a new key line goes: after the section's last non-blank line.
std::size_t insertion_point(const ProfileText& profile, const SectionRange& range) {
    std::size_t at = range.end;
    // Backs over trailing blank lines so that the blank line before the next header stays there:
    // with the header at 0, "a=1" at 1, a blank at 2 and end 3, the result is 2.
    while (at > range.header + 1 && trim(profile.lines[at - 1]).empty())
        --at;
    return at;
}

SectionRange ensure_section(ProfileText& profile, std::string_view section) {
    SectionRange range = find_section(profile, section);
    if (range.found)
        return range;
    // Appended piecewise: GCC 12 at -O3 misreads `"[" + std::string(...)` as an overlapping copy.
    std::string header;
    header.reserve(section.size() + 2);
    header += '[';
    header.append(section);
    header += ']';
    profile.lines.push_back(std::move(header));
    range.found = true;
    // An appended section runs to the end of the file, so new keys go right after its header.
    range.header = profile.lines.size() - 1;
    range.end = profile.lines.size();
    return range;
}

void set_key(ProfileText& profile, std::string_view section, std::string_view key,
             std::string_view value) {
    // ensure_section is called again for each key, because an inserted line shifts the indexes of
    // every section after it.
    SectionRange range = ensure_section(profile, section);
    // The value is written as given, without quotes; a key that is found keeps its place, its old
    // line replaced, and takes the spelling given.
    std::string line = std::string(key) + "=" + std::string(value);
    std::size_t at = find_key(profile, range, key);
    if (at != std::string::npos) {
        profile.lines[at] = std::move(line);
    } else {
        profile.lines.insert(
            profile.lines.begin() + static_cast<std::ptrdiff_t>(insertion_point(profile, range)),
            std::move(line));
    }
}

// Loads for a write: a missing file starts empty with the encoding for new files.
// A file that exists but cannot be read is never replaced.
bool load_for_write(const std::string& path, ProfileText& profile, ProfileEncoding encoding) {
    // An existing but empty file takes the encoding asked for; a file holding only a UTF-16LE mark
    // is not empty and stays UTF-16LE.
    if (load_profile(path, profile) == 0) {
        if (profile.empty_file)
            profile.encoding = encoding;
        return true;
    }
    struct stat st {};
    // The load failed but something is at the path, so nothing is written.
    if (::stat(path.c_str(), &st) == 0)
        return false;
    // Nothing at the path: start with no lines.
    profile = ProfileText{};
    profile.encoding = encoding;
    return true;
}

// A line break would split the line; other control characters would make the file read as
// damaged.
bool has_control_character(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Among the codes below 0x20 only tab passes, and DEL is refused as well.
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            return true;
    }
    return false;
}

}  // namespace

// ASCII case folding only: "Gen" equals "gEN", but the bytes of other letters, as in UTF-8 names,
// must match exactly.
bool profile_names_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

int read_profile_string(const std::string& path, std::string_view section, std::string_view key,
                        std::string& out, std::size_t buffer_size) {
    // Each public call loads the file afresh under the lock; nothing is kept between calls.
    std::lock_guard lock(profile_mutex());
    ProfileText profile;
    if (load_profile(path, profile) != 0)
        return -1;
    SectionRange range = find_section(profile, section);
    if (!range.found)
        return -1;
    std::size_t at = find_key(profile, range, key);
    if (at == std::string::npos)
        return -1;
    std::string_view name, value;
    // The line was already matched by find_key, so key_line succeeds here.
    key_line(profile.lines[at], name, value);
    value = unquote(value);
    // An empty value, or one that is empty after unquoting, reads as not found. buffer_size counts
    // the terminator, so at most buffer_size - 1 is passed on, and a size below 2 leaves no room
    // for any.
    if (value.empty() || buffer_size < 2)
        return -1;
    out = utf8_prefix_units(value, buffer_size - 1);
    return 0;
}

int read_profile_section(const std::string& path, std::string_view section,
                         std::vector<ProfileEntry>& out, std::size_t buffer_size) {
    std::lock_guard lock(profile_mutex());
    ProfileText profile;
    if (load_profile(path, profile) != 0)
        return -1;
    SectionRange range = find_section(profile, section);
    if (!range.found)
        return -1;
    out.clear();
    // Each entry takes key, separator, value and terminator: key "a" with value "bc" takes 1 + 1 +
    // 2 + 1 = 5 units, so with buffer_size 6 one such entry fits and the next is left out. Listing
    // stops at the first entry that does not fit and still returns 0.
    std::size_t used = 1;  // the list's final terminator
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view key, value;
        if (!key_line(profile.lines[i], key, value))
            continue;
        std::size_t units = utf16_length(key) + 1 + utf16_length(value) + 1;
        if (used + units > buffer_size)
            break;
        used += units;
        // Values are raw here, quotes kept, unlike read_profile_keys.
        out.emplace_back(std::string(key), std::string(value));
    }
    return 0;
}

int read_profile_keys(const std::string& path, std::string_view section,
                      std::vector<ProfileEntry>& out) {
    std::lock_guard lock(profile_mutex());
    ProfileText profile;
    if (load_profile(path, profile) != 0)
        return -1;
    SectionRange range = find_section(profile, section);
    if (!range.found)
        return -1;
    out.clear();
    for (std::size_t i = range.header + 1; i < range.end; ++i) {
        std::string_view key, value;
        // Every key line of the section, duplicates included, with its value unquoted.
        if (key_line(profile.lines[i], key, value))
            out.emplace_back(std::string(key), std::string(unquote(value)));
    }
    return 0;
}

int list_profile_sections(const std::string& path, std::vector<std::string>& out) {
    std::lock_guard lock(profile_mutex());
    ProfileText profile;
    if (load_profile(path, profile) != 0)
        return -1;
    out.clear();
    for (const std::string& line : profile.lines) {
        std::string_view name;
        // Every header in file order, duplicates included, its name trimmed.
        if (section_header(line, name))
            out.emplace_back(name);
    }
    return 0;
}

namespace {

// A section and keys that a line of the file can hold: no line breaks, no "=" in a key.
bool writable_entries(std::string_view section, const std::vector<ProfileEntry>& entries) {
    // An empty section name or key is refused, and a key with '=' would be read back split at it.
    if (section.empty() || has_control_character(section))
        return false;
    for (const auto& [key, value] : entries) {
        if (key.empty() || has_control_character(key) || has_control_character(value) ||
            key.find('=') != std::string::npos)
            return false;
    }
    return true;
}

}  // namespace

int write_profile_string(const std::string& path, std::string_view section, std::string_view key,
                         std::string_view value, ProfileEncoding new_file_encoding) {
    // One entry, so the same checks, lock and load apply.
    return write_profile_strings(path, section, {{std::string(key), std::string(value)}},
                                 new_file_encoding);
}

int write_profile_strings(const std::string& path, std::string_view section,
                          const std::vector<ProfileEntry>& entries,
                          ProfileEncoding new_file_encoding) {
    // Checked before the lock and before any load, so a refused entry never touches the file.
    if (!writable_entries(section, entries))
        return -1;
    std::lock_guard lock(profile_mutex());
    ProfileText profile;
    if (!load_for_write(path, profile, new_file_encoding))
        return -1;
    // Entries apply in order, so a key given twice ends with its last value.
    for (const auto& [key, value] : entries)
        set_key(profile, section, key, value);
    // The whole file is written even when no value changed.
    return save_profile(path, profile);
}

int write_profile_section(const std::string& path, std::string_view section,
                          const std::vector<ProfileEntry>& entries,
                          ProfileEncoding new_file_encoding) {
    if (!writable_entries(section, entries))
        return -1;
    std::lock_guard lock(profile_mutex());
    ProfileText profile;
    if (!load_for_write(path, profile, new_file_encoding))
        return -1;
    // A missing section is appended first, so the entries then land right after its new header.
    SectionRange range = ensure_section(profile, section);
    std::vector<std::string> replaced;
    for (const auto& [key, value] : entries)
        replaced.push_back(key + "=" + value);
    auto first = profile.lines.begin() + static_cast<std::ptrdiff_t>(range.header + 1);
    auto last = profile.lines.begin() + static_cast<std::ptrdiff_t>(range.end);
    // Keep the blank lines that separate this section from the next one.
    while (last != first && trim(*(last - 1)).empty())
        --last;
    // erase returns the position after the removed lines, where the new lines go; entries are
    // written in the order given, duplicates kept.
    first = profile.lines.erase(first, last);
    profile.lines.insert(first, replaced.begin(), replaced.end());
    return save_profile(path, profile);
}

int delete_profile_key(const std::string& path, std::string_view section, std::string_view key) {
    std::lock_guard lock(profile_mutex());
    ProfileText profile;
    // A missing, unreadable or damaged file, an absent section and an absent key all return 0 and
    // leave the file as it was.
    if (load_profile(path, profile) != 0)
        return 0;
    SectionRange range = find_section(profile, section);
    if (!range.found)
        return 0;
    std::size_t at = find_key(profile, range, key);
    if (at == std::string::npos)
        return 0;
    // Only the key's first line goes; a second line with the same key in the section stays and is
    // found next time.
    profile.lines.erase(profile.lines.begin() + static_cast<std::ptrdiff_t>(at));
    return save_profile(path, profile);
}

bool profile_file_is_damaged(const std::string& path) {
    std::lock_guard lock(profile_mutex());
    ProfileText profile;
    // A missing or unreadable file gives -1 from load_profile, so it does not count as damaged.
    return load_profile(path, profile) == kProfileDamaged;
}

int create_empty_profile(const std::string& path) {
    std::lock_guard lock(profile_mutex());
    // Only the UTF-16LE mark: load_profile reads it as UTF-16LE with no lines, and since the file
    // is not empty, later writes keep that encoding.
    return write_file_atomically(path, std::string_view("\xFF\xFE", 2));
}

}  // namespace kestrun
