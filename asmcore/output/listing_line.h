// The builder of listing lines, shared by the statement lines and the end report's tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "asmcore/driver/assembler.h"
#include "asmcore/output/text_format.h"

// One listing line under construction, built in place at the end of the listing's buffered
// output (OutputSink::reserve), so that writing it is only a handover of its length. Every write
// is bounded by the capacity, which is above any width the listing can be set to, so a line is
// never written past its room whatever the source text; the cut at the listing width comes when
// the line is written. The room past the length holds whatever was there: padding writes its
// spaces. Nothing else may write to the listing while a line is under construction.
class ListingLine {
public:
    static constexpr std::size_t CAPACITY = LISTING_LINE_CAPACITY;

    explicit ListingLine(OutputSink& listing) : sink_(listing), text_(listing.reserve()) {}
    ListingLine(const ListingLine&) = delete;
    ListingLine& operator=(const ListingLine&) = delete;

    std::size_t length() const { return length_; }
    // Starts the line over with columns of bounded width: write gets MAX spaces to write into,
    // puts at most MAX characters there with no check of its own, and returns how many it put.
    template <std::size_t MAX, class Write>
    void start_with(Write&& write) {
        static_assert(MAX <= BLANKS.size(), "columns of at most a run of blanks");
        std::memcpy(text_, BLANKS.data(), MAX);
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
    // that finds the NUL; the bytes of the last word past the text are written as spaces (the
    // slack past the capacity takes a word's overrun). s must be readable to the end of the word
    // that holds its NUL: the statement's buffers have a word of room behind. Returns how many
    // were taken.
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
    void spaces(std::size_t n) { pad_to(length_ + n); }
    // Spaces up to the column, BLANK_STEP at a time (the slack takes the overrun).
    void pad_to(std::size_t column) {
        column = std::min(column, CAPACITY);
        if (column <= length_) return;
        for (std::size_t at = length_; at < column; at += BLANK_STEP) std::memcpy(text_ + at, BLANKS.data(), BLANK_STEP);
        length_ = column;
    }
    std::size_t place_text(std::size_t column, const char* s, std::size_t n = CAPACITY) {
        pad_to(column);
        return append_text(s, n);
    }
    // The number formatters write in place, into the slack past the capacity at worst; what
    // went past the capacity is not taken.
    void hex(uint32_t v, int min_digits) { advance(format_hex(text_ + length_, v, min_digits)); }
    void decimal(int32_t v, int min_digits) {
        advance(format_decimal(text_ + length_, v, std::min(min_digits, MAX_DECIMAL_DIGITS)));
    }
    // A space and two hexadecimal digits.
    void byte(uint8_t b) {
        text_[length_] = ' ';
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
    static constexpr std::size_t BLANK_STEP = 32;
    static constexpr std::array<char, 64> BLANKS = [] {
        std::array<char, 64> blanks{};
        blanks.fill(' ');
        return blanks;
    }();
    static_assert(LISTING_LINE_SLACK > MAX_DECIMAL_DIGITS + 1, "the longest number written in place: sign and 12 digits");
    static_assert(LISTING_LINE_SLACK >= std::max(sizeof(uint64_t), BLANK_STEP), "a word or a step of blanks written at the capacity");
    static_assert(CAPACITY + LISTING_LINE_SLACK <= OutputSink::RESERVE_LIMIT, "a line and its slack fit the room");

    void advance(std::size_t n) { length_ = std::min(length_ + n, CAPACITY); }
    // The first `cut` characters and a line end, counted on the page. The count may write a page
    // heading, so the next line is built behind it.
    void write_ended(Assembler& as, std::size_t cut) {
        text_[cut] = '\n';
        sink_.commit_reserved(cut + 1);
        count_line_end(as);
        text_ = sink_.reserve();
        length_ = 0;
    }

    OutputSink& sink_;
    char* text_;
    std::size_t length_ = 0;
};
