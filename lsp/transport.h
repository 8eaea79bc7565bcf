// The framing of the language server protocol: messages with a Content-Length header, read
// from a file descriptor without blocking past a deadline, written to a stream.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace lsp {

class Transport {
public:
    static constexpr std::size_t MESSAGE_LIMIT = std::size_t{64} << 20;  // bytes of one message

    Transport(int input_fd, std::FILE* output) : in_(input_fd), out_(output) {}
    // The next message body, waiting at most timeout_ms (-1: no limit). None at a timeout;
    // closed() tells the end of the input. A frame without a valid length is dropped.
    std::optional<std::string> read(int timeout_ms);
    bool closed() const { return closed_ && buffer_.empty(); }
    void write(const std::string& body);

private:
    bool fill(int timeout_ms);
    std::optional<std::string> take_frame();
    int in_;
    std::FILE* out_;
    std::string buffer_;
    bool closed_ = false;
};

}  // namespace lsp
