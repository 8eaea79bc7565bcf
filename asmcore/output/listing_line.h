// The builder of listing lines, shared by the statement lines and the end report's tables.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "asmcore/driver/assembler.h"
#include "asmcore/output/text_format.h"

// One listing line under construction, in the run's line buffer. Every write is bounded by the
// capacity, which is above any width the listing can be set to, so a line is never written past
// its buffer whatever the source text; the cut at the listing width comes when the line is
// written. The buffer past the length holds spaces, so padding only moves the length; writing
// the line blanks what it used.
class ListingLine {
public:
    static constexpr std::size_t CAPACITY = LISTING_LINE_CAPACITY;

    explicit ListingLine(ListingState& listing) : text_(listing.line_text.data()) {}
    ListingLine(const ListingLine&) = delete;
    ListingLine& operator=(const ListingLine&) = delete;
    ~ListingLine() {
        if (length_ != 0) blank();  // a line left unwritten
    }

    std::size_t length() const { return length_; }
    // Starts the line with columns of bounded width: write gets the blank line, puts at most MAX
    // characters into it with no check of its own, and returns how many it put.
    template <std::size_t MAX, class Write>
    void start_with(Write&& write) {
        static_assert(MAX <= CAPACITY, "columns that fit any line");
        if (length_ != 0) blank();
        length_ = write(text_);
    }
    void put(char c) {
        if (length_ < CAPACITY) text_[length_++] = c;
    }
    void append(const char* s, std::size_t n) {
        // In two branches, so that a short text of known length is copied without a call.
        if (n <= CAPACITY - length_) {
            std::memcpy(text_ + length_, s, n);
            length_ += n;
        } else {
            std::memcpy(text_ + length_, s, CAPACITY - length_);
            length_ = CAPACITY;
        }
    }
    // The characters of s up to its NUL, at most n of them, copied a word at a time in the pass
    // that finds the NUL. The bytes of the last word past the text are written as spaces, which
    // the buffer holds there already (the slack past the capacity takes a word's overrun). s
    // must be readable to the end of the word that holds its NUL: the statement's buffers have
    // a word of room behind. Returns how many were taken.
    std::size_t append_text(const char* s, std::size_t n) {
        n = std::min(n, CAPACITY - length_);
        char* out = text_ + length_;
        std::size_t taken = 0;
        for (;;) {
            uint64_t word;
            std::memcpy(&word, s + taken, sizeof word);
            const std::size_t in_word = std::min(bytes_before_nul(word), n - taken);
            if (in_word < sizeof word) {
                word = first_bytes_then_spaces(word, in_word);
                std::memcpy(out + taken, &word, sizeof word);
                taken += in_word;
                break;
            }
            std::memcpy(out + taken, &word, sizeof word);
            taken += sizeof word;
        }
        length_ += taken;
        return taken;
    }
    void spaces(std::size_t n) { length_ = std::min(length_ + n, CAPACITY); }
    void pad_to(std::size_t column) { length_ = std::max(length_, std::min(column, CAPACITY)); }
    void place(std::size_t column, const char* s, std::size_t n) {
        pad_to(column);
        append(s, n);
    }
    std::size_t place_text(std::size_t column, const char* s, std::size_t n = CAPACITY) {
        pad_to(column);
        return append_text(s, n);
    }
    // The number formatters write in place, into the slack past the capacity at worst; what
    // went past the capacity is put back to spaces.
    void hex(uint32_t v, int min_digits) { advance(format_hex(text_ + length_, v, min_digits)); }
    void decimal(int32_t v, int min_digits) {
        advance(format_decimal(text_ + length_, v, std::min(min_digits, MAX_DECIMAL_DIGITS)));
    }
    // A space and two hexadecimal digits.
    void byte(uint8_t b) {
        put_hex_byte(text_ + length_ + 1, b);
        advance(3);
    }
    // Writes the line cut at the listing width, with its line end, and starts the next one
    // empty.
    void write_line(Assembler& as) {
        int32_t width = as.listing.listing_width;
        write_ended(as, width < 0 ? 0 : std::min(length_, static_cast<std::size_t>(width)));
    }
    // The same without the cut: the lines of the end report's tables.
    void write_whole_line(Assembler& as) { write_ended(as, length_); }

private:
    static constexpr int MAX_DECIMAL_DIGITS = 12;
    static_assert(LISTING_LINE_SLACK >= sizeof(uint64_t), "a word written at the capacity");
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

    // The number of bytes of the word, in memory order, before its first NUL (8 without one).
    static std::size_t bytes_before_nul(uint64_t word) {
        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        const uint64_t nul = ~(((word & low7) + low7) | word | low7);  // 0x80 in each NUL byte
        if (nul == 0) return sizeof word;
        const int bits = std::endian::native == std::endian::little ? std::countr_zero(nul) : std::countl_zero(nul);
        return static_cast<std::size_t>(bits) / 8;
    }
    // The first n bytes of the word in memory order (n below 8), the rest spaces.
    static uint64_t first_bytes_then_spaces(uint64_t word, std::size_t n) {
        constexpr uint64_t spaces = 0x2020202020202020ull;
        const uint64_t kept = n == 0                                      ? 0
                              : std::endian::native == std::endian::little ? ~0ull >> (64 - 8 * n)
                                                                           : ~0ull << (64 - 8 * n);
        return (word & kept) | (spaces & ~kept);
    }

    static_assert(LISTING_LINE_SLACK > MAX_DECIMAL_DIGITS + 1, "the longest number written in place: sign and 12 digits");
    void advance(std::size_t n) {
        length_ += n;
        if (length_ > CAPACITY) {
            std::memset(text_ + CAPACITY, ' ', length_ - CAPACITY);
            length_ = CAPACITY;
        }
    }
    // The first `cut` characters and a line end, counted on the page.
    void write_ended(Assembler& as, std::size_t cut) {
        text_[cut] = '\n';
        as.listing.listing_stream->write(text_, cut + 1);
        text_[cut] = ' ';
        blank();
        count_line_end(as);
    }
    void blank() {
        std::memset(text_, ' ', length_);
        length_ = 0;
    }

    char* text_;
    std::size_t length_ = 0;
};
