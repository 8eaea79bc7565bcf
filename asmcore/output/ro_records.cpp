// The line syntax of relocatable object records: formatting and parsing.
#include "asmcore/output/ro_records.h"

#include <algorithm>

#include "asmcore/output/text_format.h"

namespace ro {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case digits are not written by the assemblers
}

}  // namespace

void RecordBody::text(std::string_view s) {
    if (room() == 0) return;
    // Keeps one place for the closing 0. The check above matters because room() is unsigned, so 0
    // - 1 would wrap. With 3 bytes left, "ABCD" is stored as A, B, 0.
    std::size_t n = std::min(s.size(), room() - 1);
    for (std::size_t i = 0; i < n; ++i) byte(static_cast<uint8_t>(s[i]));
    byte(0);
}

std::size_t format_record(char letter, const RecordBody& body, char* out) {
    char* p = out;
    *p++ = 'R';
    *p++ = letter;
    // Adds the checksum byte to the count; a full body of 254 gives 255, which still fits.
    uint8_t length = static_cast<uint8_t>(body.count + 1);
    unsigned sum = length;
    p = put_hex_byte(p, length);
    for (std::size_t i = 0; i < body.count; ++i) {
        p = put_hex_byte(p, body.bytes[i]);
        sum += body.bytes[i];
    }
    // A body of just 03 has length 02 and sum 05, so the checksum is FA and an R2 line reads
    // "R20203FA".
    p = put_hex_byte(p, static_cast<uint8_t>(~sum));
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

const char* fault_text(LineFault fault) {
    switch (fault) {
    case LineFault::none: return "";
    case LineFault::not_a_record: return "not an R2 or R9 record";
    case LineFault::bad_digit: return "bad hexadecimal digit";
    case LineFault::length_mismatch: return "length byte does not match the record";
    case LineFault::bad_checksum: return "bad checksum";
    }
    return "";
}

LineFault parse_record(std::string_view line, ParsedRecord& out) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < 2 || line[0] != 'R' || (line[1] != '2' && line[1] != '9')) return LineFault::not_a_record;
    std::string_view digits = line.substr(2);
    std::size_t count = 0;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        int hi = hex_value(digits[i]);
        // An odd number of digits leaves the last one without a partner, which is reported as
        // bad_digit.
        int lo = i + 1 < digits.size() ? hex_value(digits[i + 1]) : -1;
        if (hi < 0 || lo < 0) return LineFault::bad_digit;
        // Keeps the write below inside storage, whose 256 bytes hold a length byte and the 255 it
        // can count.
        if (count == out.storage.size()) return LineFault::length_mismatch;
        out.storage[count++] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // Length, type and checksum at the least.
    if (count < 3 || out.storage[0] != count - 1) return LineFault::length_mismatch;
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < count; ++i) sum += out.storage[i];
    if (static_cast<uint8_t>(~sum) != out.storage[count - 1]) return LineFault::bad_checksum;
    out.letter = line[1];
    out.type = out.storage[1];
    // Set only after every check has passed. A copy of the record still points into the storage of
    // the original.
    out.fields = std::span<const uint8_t>(out.storage.data() + 2, count - 3);
    return LineFault::none;
}

// Big-endian. When the bytes run out, the value holds only those read: one byte 12 left gives
// take(2) == 0x12, with short_ set.
uint32_t FieldReader::take(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (pos_ >= f_.size()) {
            short_ = true;
            return v;
        }
        v = (v << 8) | f_[pos_++];
    }
    return v;
}

std::string_view FieldReader::text() {
    std::size_t start = pos_;
    while (pos_ < f_.size() && f_[pos_] != 0) ++pos_;
    std::string_view s(reinterpret_cast<const char*>(f_.data() + start), pos_ - start);
    // Without a 0, the remaining bytes are still returned as the text.
    if (pos_ >= f_.size())
        short_ = true;
    else
        ++pos_;
    return s;
}

// Never sets short_; with nothing left the span is empty.
std::span<const uint8_t> FieldReader::rest() {
    std::span<const uint8_t> r = f_.subspan(pos_);
    pos_ = f_.size();
    return r;
}

}  // namespace ro
