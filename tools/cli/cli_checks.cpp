/*
 * Checks and messages shared by the command-line commands. escape_controls turns every control
 * byte, and the two-byte UTF-8 forms of U+0080 to U+009F, into visible escapes. path_text runs
 * each path through it before the path enters a localized message. check_input_file and
 * check_output_file turn file-check results into messages on err through fail.
 */
#include <string>

#include "cli.h"
#include "platform/regular_file.h"
#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"
#include "workout/record_io.h"

namespace kestrun::cli {

std::string path_text(int text_id, const std::string& path) {
    return format_text(GetText(text_id).c_str(), escape_controls(path).c_str());
}

std::string escape_controls(std::string_view text) {
    // Bytes below 0x20 and 0x7F without a named escape become "\x" and two hex digits. For
    // example, ESC (0x1B) becomes "\x1B".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
            // U+0080 to U+009F: control characters too (U+0085 ends a line on some terminals).
            const auto next = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[next >> 4];
            out += kHex[next & 0xF];
        } else {
            // Other bytes are copied unchanged, including the bytes of other UTF-8 sequences.
            out += static_cast<char>(c);
        }
    }
    return out;
}

// A result of 0 means readable. The two named codes get their own messages, and any other nonzero
// result gets the cannot-open message.
int check_input_file(CliContext& context, const std::string& path, uint64_t max_bytes) {
    switch (check_regular_file(path, max_bytes)) {
        case 0:
            return 0;
        case kOpenNotRegular:
            return fail(context, path_text(kStrNotRegularFile, path));
        case kOpenTooLarge:
            return fail(context, path_text(kStrFileTooLarge, path));
        default:
            return fail(context, path_text(kStrCannotOpenFile, path));
    }
}

// The not-regular check comes first, so a directory or device named as output is reported as such
// even when it is also the input. Any other result of resolve_write_target lets the same-file
// check run.
int check_output_file(CliContext& context, const std::string& input, const std::string& output) {
    std::string resolved;
    if (resolve_write_target(output, resolved) == WriteTarget::kNotRegular)
        return fail(context, path_text(kStrNotRegularFile, output));
    if (is_same_file(input, output))
        return fail(context, GetText(kStrOutputIsInput));
    return 0;
}

}  // namespace kestrun::cli
