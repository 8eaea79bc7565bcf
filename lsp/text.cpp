// Lines, UTF-16 columns and file URIs.
#include "lsp/text.h"

namespace lsp {

// Translates between the editor's view of a text (lines, UTF-16 columns, percent-encoded URIs) and
// the byte offsets and plain paths used inside. The table notes where each line starts once, so a
// line is later cut out without a scan; a text ending in a line feed gets an empty last line. Both
// column functions step through a line by the lead byte of each sequence, and the URI functions
// keep no state.
LineTable::LineTable(std::string text) : text_(std::move(text)) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '\n') starts_.push_back(i + 1);
}

std::string_view LineTable::line(std::size_t n) const {
    if (n >= starts_.size()) return {};
    std::size_t begin = starts_[n];
    std::size_t end = n + 1 < starts_.size() ? starts_[n + 1] - 1 : text_.size();
    if (end > begin && text_[end - 1] == '\r') --end;
    return std::string_view(text_).substr(begin, end - begin);
}

namespace {

// Bytes of the UTF-8 sequence led by c, and the UTF-16 units it stands for. A stray byte is
// one unit of its own.
void sequence_of(unsigned char c, std::size_t& bytes, int& units) {
    if (c < 0xC0) { bytes = 1; units = 1; }
    else if (c < 0xE0) { bytes = 2; units = 1; }
    else if (c < 0xF0) { bytes = 3; units = 1; }
    else { bytes = 4; units = 2; }
}

}  // namespace

int utf16_column(std::string_view line, std::size_t byte_offset) {
    int units = 0;
    std::size_t i = 0;
    while (i < line.size() && i < byte_offset) {
        std::size_t n;
        int u;
        sequence_of(static_cast<unsigned char>(line[i]), n, u);
        i += n;
        units += u;
    }
    // Past the end, each missing byte counts as one unit, so offset 5 in a three-letter ASCII line
    // gives 5.
    if (byte_offset > line.size()) units += static_cast<int>(byte_offset - line.size());
    return units;
}

std::size_t byte_offset(std::string_view line, int utf16) {
    std::size_t i = 0;
    int units = 0;
    while (i < line.size() && units < utf16) {
        std::size_t n;
        int u;
        sequence_of(static_cast<unsigned char>(line[i]), n, u);
        i += n;
        units += u;
    }
    // A sequence cut short at the end can carry i past the line, hence the clamp. A column inside
    // a surrogate pair lands after the whole character: column 1 in a line starting with a
    // four-byte one gives 4.
    return i < line.size() ? i : line.size();
}

std::string path_from_uri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme) return {};
    uri.remove_prefix(scheme.size());
    std::size_t slash = uri.find('/');  // past an authority ("localhost")
    if (slash == std::string_view::npos) return {};
    uri.remove_prefix(slash);
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Both digits must exist and be hex, else the percent sign is kept as it stands. "%2B"
        // gives 2 * 16 + 11 = 43, a plus sign.
        if (uri[i] == '%' && i + 2 < uri.size() + 0 && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
            path += static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
            i += 2;
        } else if (uri[i] == '?' || uri[i] == '#') {
            break;
        } else {
            path += uri[i];
        }
    }
    return path;
}

std::string uri_from_path(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        // The slash stays so that the path keeps its shape; other bytes are encoded one by one, so
        // a two-byte character becomes two escapes.
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' || u == '-' ||
            u == '_' || u == '.' || u == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += digits[u >> 4];
            uri += digits[u & 15];
        }
    }
    return uri;
}

}  // namespace lsp
