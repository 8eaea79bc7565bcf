// Text of the documents as the protocol sees it: lines, UTF-16 columns, file URIs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lsp {

// A text cut into lines at line feeds (a CR before the line feed is not part of the line).
class LineTable {
public:
    LineTable() = default;
    explicit LineTable(std::string text);
    std::size_t size() const { return starts_.size(); }
    std::string_view line(std::size_t n) const;  // n from 0; empty past the end
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::vector<std::size_t> starts_;
};

// The UTF-16 column of a byte offset in a line, and the byte offset of a UTF-16 column (the
// end of the line when the column lies past it).
int utf16_column(std::string_view line, std::size_t byte_offset);
std::size_t byte_offset(std::string_view line, int utf16);

std::string path_from_uri(std::string_view uri);  // empty for a URI that is not a file
std::string uri_from_path(std::string_view path);

}  // namespace lsp
