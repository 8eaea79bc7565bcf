// The buffered sink: every byte arrives in order, and the destination is written in whole
// buffers until the final flush.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "asmcore/driver/io.h"

namespace {

// Keeps the bytes and the size of every write to the destination.
class RecordingSink final : public OutputSink {
public:
    explicit RecordingSink(std::size_t buffer_size) : OutputSink(buffer_size) {}
    std::string bytes;
    std::vector<std::size_t> writes;

protected:
    void write_through(const char* data, std::size_t n) override {
        bytes.append(data, n);
        writes.push_back(n);
    }
};

TEST(OutputSink, WritesWholeBuffersAndKeepsEveryByte) {
    constexpr std::size_t SIZE = 16;
    // Pieces that end short of the buffer, fill it exactly, straddle it, and span several
    // buffers, each written, put byte by byte, and built in place in the reserved room.
    const std::vector<std::size_t> pieces = {5, 11, 3, 20, 1, 0, 16, 40, 7, 33, 2, 64, 9, 100, 13, 15};
    RecordingSink sink(SIZE);
    std::string expected;
    char next = 'a';
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        std::string piece;
        for (std::size_t i = 0; i < pieces[k]; ++i) {
            piece += next;
            next = next == 'z' ? 'a' : static_cast<char>(next + 1);
        }
        switch (k % 3) {
        case 0: sink.write(piece); break;
        case 1:
            for (char c : piece) sink.put(c);
            break;
        default: {
            char* room = sink.reserve();
            std::memset(room, '#', OutputSink::RESERVE_LIMIT);  // the room past the piece is not taken
            std::memcpy(room, piece.data(), piece.size());
            sink.commit_reserved(piece.size());
        }
        }
        expected += piece;
    }
    ASSERT_FALSE(sink.writes.empty());
    std::size_t written = 0;
    for (std::size_t n : sink.writes) {
        EXPECT_EQ(n % SIZE, 0u) << "a write of " << n << " bytes before the flush";
        written += n;
    }
    EXPECT_EQ(written, expected.size() - expected.size() % SIZE);
    sink.flush();
    EXPECT_EQ(sink.bytes, expected);
    EXPECT_EQ(sink.writes.back(), expected.size() % SIZE);
}

}  // namespace
