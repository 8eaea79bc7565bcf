// Content-Length framing over a descriptor (poll for the deadline) and a stream.
#include "lsp/transport.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lsp {

// Turns a byte stream into whole messages and writes replies with the same framing. The reader
// first tries to cut a frame from buffer_, and only when none is complete does it wait here for
// more bytes, so several messages arriving in one chunk are handed out one per call. A timeout or
// an interrupted call returns false with the stream still open, while end of input or a hard error
// sets closed_ for good.
bool Transport::fill(int timeout_ms) {
    if (closed_) return false;
    pollfd p{in_, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r < 0 && errno == EINTR) return false;
    if (r <= 0) {
        if (r < 0) closed_ = true;
        return false;
    }
    char chunk[1 << 16];
    ssize_t n = ::read(in_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) {
        closed_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

// A frame: header lines ending with an empty line, then as many bytes as Content-Length says.
std::optional<std::string> Transport::take_frame() {
    std::size_t end = buffer_.find("\r\n\r\n");
    std::size_t sep = 4;
    if (end == std::string::npos) {
        end = buffer_.find("\n\n");  // a client that writes bare line feeds
        sep = 2;
    }
    if (end == std::string::npos) {
        if (buffer_.size() > 4096) buffer_.clear();  // no header is that long: junk
        return std::nullopt;
    }
    std::size_t length = SIZE_MAX;
    std::size_t pos = 0;
    while (pos < end) {
        std::size_t eol = buffer_.find('\n', pos);
        // The last header line has no line feed before end, so it is cut there and the search
        // cannot run on into the body.
        if (eol == std::string::npos || eol > end) eol = end;
        std::string line = buffer_.substr(pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        static constexpr char key[] = "content-length:";
        if (line.size() > sizeof key - 1 && strncasecmp(line.c_str(), key, sizeof key - 1) == 0) {
            char* stop = nullptr;
            unsigned long long v = std::strtoull(line.c_str() + sizeof key - 1, &stop, 10);
            // SIZE_MAX marks a length not yet found; a value without digits leaves it so.
            if (stop != line.c_str() + sizeof key - 1) length = static_cast<std::size_t>(v);
        }
        pos = eol + 1;
    }
    const std::size_t body = end + sep;
    if (length == SIZE_MAX || length > MESSAGE_LIMIT) {
        buffer_.erase(0, body);  // no usable length: the header is dropped
        // An empty string, unlike nullopt, tells the caller that something was consumed, and
        // reading can go on with the next call.
        return std::string();
    }
    // The header stays in the buffer until the body is complete, and is parsed again on the next
    // try.
    if (buffer_.size() - body < length) return std::nullopt;
    std::string message = buffer_.substr(body, length);
    buffer_.erase(0, body + length);
    return message;
}

std::optional<std::string> Transport::read(int timeout_ms) {
    for (;;) {
        // Buffered frames come before the check of closed_, so messages received ahead of the end
        // of input are still delivered; only an incomplete rest is discarded. The timeout applies
        // to each wait, not to the whole message.
        if (std::optional<std::string> m = take_frame()) return m;
        if (closed_) {
            buffer_.clear();
            return std::nullopt;
        }
        if (!fill(timeout_ms)) {
            if (closed_) continue;
            return std::nullopt;
        }
    }
}

void Transport::write(const std::string& body) {
    std::fprintf(out_, "Content-Length: %zu\r\n\r\n", body.size());
    std::fwrite(body.data(), 1, body.size(), out_);
    // Without the flush a reply could sit in the stream's buffer while the client waits for it.
    std::fflush(out_);
}

}  // namespace lsp
