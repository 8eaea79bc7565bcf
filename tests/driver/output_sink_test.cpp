// The buffered sink: every byte arrives in order, and the destination is written in whole
// buffers until the final flush.
#include <gtest/gtest.h>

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
    // Pieces that end short of the buffer, fill it exactly, straddle it, and span several buffers.
    const std::vector<std::size_t> pieces = {5, 11, 3, 20, 1, 0, 16, 40, 7, 33, 2, 64};
    RecordingSink sink(SIZE);
    std::string expected;
    char next = 'a';
    for (std::size_t n : pieces) {
        std::string piece;
        for (std::size_t i = 0; i < n; ++i) {
            piece += next;
            next = next == 'z' ? 'a' : static_cast<char>(next + 1);
        }
        if (n == 1)
            sink.put(piece[0]);
        else
            sink.write(piece);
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
