// Decoder of relocatable object files for the tests (see ro_decoder.h).
#include "tests/support/ro_decoder.h"

#include <cstdio>

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // lower-case digits are a fault too
}

std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

// Reads the fields of one record in order; any read past the end marks the layout wrong.
struct FieldReader {
    const std::vector<uint8_t>& f;
    std::size_t pos = 0;
    bool bad = false;

    uint32_t take(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos >= f.size()) {
                bad = true;
                return v;
            }
            v = (v << 8) | f[pos++];
        }
        return v;
    }
    std::string text() {
        std::string s;
        while (pos < f.size() && f[pos] != 0) s.push_back(static_cast<char>(f[pos++]));
        if (pos >= f.size()) bad = true;  // no terminating 0
        else ++pos;
        return '"' + s + '"';
    }
    std::string rest_bytes() {
        std::string s;
        for (; pos < f.size(); ++pos) (s += ' ') += hex(f[pos], 2);
        return s;
    }
    std::size_t left() const { return f.size() - pos; }
};

// Describes one record; returns the fault, if any.
std::string describe(const RoRecord& r, std::string& out, std::size_t& last_code_count,
                     uint32_t& last_code_address) {
    FieldReader in{r.fields};
    std::string fault;
    auto num = [&](int n) { return hex(in.take(n), 2 * n); };
    if (r.letter == '9') {
        switch (r.type) {
        case 0: out = "end section " + num(1); out += " start " + num(4); break;
        case 1: out = "end block #" + num(2); out += " start " + num(4); break;
        case 2: out = "end"; break;
        default: return "unknown end record type " + hex(r.type, 2);
        }
    } else if (r.type == 4 || r.type == 5) {
        out = r.type == 4 ? "code section " + num(1) : "code block #" + num(2);
        last_code_address = in.take(4);
        out += " at " + hex(last_code_address, 8) + ":";
        last_code_count = in.left();
        if (last_code_count < 1 || last_code_count > 32) fault = "code record with " + std::to_string(last_code_count) + " bytes";
        out += in.rest_bytes();
    } else {
        uint32_t subtype = in.take(1);
        switch (r.type * 256 + subtype) {
        case 0x0200: out = "module " + in.text(); break;
        case 0x0201: out = "ident " + in.text(); break;
        case 0x0202: {
            out = "date " + in.text();
            if (out.size() != 5 + 26) fault = "date text not 24 characters";
            break;
        }
        case 0x0300: out = "section " + num(1); out += " length " + num(4); break;
        case 0x0301: {
            std::string n = num(2), v = num(4), fl = num(4);
            out = "public #" + n + " " + in.text() + " value " + v + " flags " + fl;
            break;
        }
        case 0x0302: {
            std::string n = num(2), fl = num(4);
            out = "external #" + n + " " + in.text() + " flags " + fl;
            break;
        }
        case 0x0303:
        case 0x0304: {
            std::string n = num(2), len = num(4), fl = num(4);
            out = std::string(subtype == 3 ? "comm" : "uncomm") + " block #" + n + " " + in.text() +
                  " length " + len + " flags " + fl;
            break;
        }
        case 0x0305: {
            std::string n = num(2), b = num(2), v = num(4), fl = num(4);
            out = "public #" + n + " in block #" + b + " " + in.text() + " value " + v + " flags " + fl;
            break;
        }
        case 0x0600: {
            uint32_t address = in.take(4);
            out = "tags at " + hex(address, 8) + ":";
            if (address != last_code_address) fault = "tag address differs from the code record's";
            if (in.left() != last_code_count) fault = "tag count differs from the code record's";
            last_code_count = 0;
            out += in.rest_bytes();
            break;
        }
        case 0x0601: case 0x0602: case 0x0603: case 0x0604: case 0x0605: case 0x0606: {
            static const char* const kinds[] = {"", "word external", "byte external", "word block",
                                                "byte block", "byte branch external", "word branch external"};
            bool word = subtype == 1 || subtype == 3 || subtype == 6;
            std::string s = num(1), a = num(4), add = num(word ? 2 : 1), n = num(2);
            out = std::string(kinds[subtype]) + " #" + n + " section " + s + " at " + a + " addend " + add;
            break;
        }
        default: return "unknown record " + hex(r.type, 2) + "/" + hex(subtype, 2);
        }
    }
    if (in.bad) return "fields shorter than the layout";
    if (in.left() != 0) return "bytes left after the fields";
    return fault;
}

}  // namespace

RoDecoded decode_ro(std::string_view file) {
    RoDecoded d;
    std::size_t line_no = 0, last_code_count = 0;
    uint32_t last_code_address = 0;
    while (!file.empty()) {
        std::size_t end = file.find('\n');
        std::string_view line = file.substr(0, end);
        file = end == std::string_view::npos ? std::string_view{} : file.substr(end + 1);
        ++line_no;
        auto fail = [&](const std::string& why) {
            d.ok = false;
            d.text += "!! line " + std::to_string(line_no) + ": " + why + ": " + std::string(line) + "\n";
        };
        if (end == std::string_view::npos) {
            fail("no newline at the end");
        }
        if (line.size() < 2 || line[0] != 'R' || (line[1] != '2' && line[1] != '9')) {
            fail("not an R2 or R9 record");
            continue;
        }
        std::vector<uint8_t> bytes;
        bool digits_ok = (line.size() % 2) == 0;
        for (std::size_t i = 2; digits_ok && i + 1 < line.size(); i += 2) {
            int hi = hex_value(line[i]), lo = hex_value(line[i + 1]);
            if (hi < 0 || lo < 0) digits_ok = false;
            else bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        if (!digits_ok) {
            fail("not pairs of upper-case hexadecimal digits");
            continue;
        }
        if (bytes.size() < 3 || bytes[0] != bytes.size() - 1) {
            fail("length byte does not match the record");
            continue;
        }
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
        if (static_cast<uint8_t>(~sum) != bytes.back()) {
            fail("bad checksum");
            continue;
        }
        RoRecord r;
        r.letter = line[1];
        r.type = bytes[1];
        r.fields.assign(bytes.begin() + 2, bytes.end() - 1);
        bool is_tags = r.letter == '2' && r.type == 6 && !r.fields.empty() && r.fields[0] == 0;
        if (last_code_count != 0 && !is_tags) {
            fail("the code record before is not followed by its tags");
            last_code_count = 0;
        } else if (last_code_count == 0 && is_tags) {
            fail("tag record without a code record before it");
            continue;
        }
        std::string readable;
        std::string fault = describe(r, readable, last_code_count, last_code_address);
        if (!fault.empty()) {
            fail(fault);
            continue;
        }
        if (!d.records.empty() && d.records.back().letter == '9') fail("record after the end record");
        d.text += readable + "\n";
        d.records.push_back(std::move(r));
    }
    if (last_code_count != 0) {
        d.ok = false;
        d.text += "!! the last code record is not followed by its tags\n";
    }
    return d;
}

std::string mask_ro_date(std::string_view file) {
    std::string out;
    while (!file.empty()) {
        std::size_t end = file.find('\n');
        std::string_view line = file.substr(0, end == std::string_view::npos ? file.size() : end + 1);
        file.remove_prefix(line.size());
        // The date record: R2, length 1C, type 02, subtype 02.
        if (line.substr(0, 8) == "R21C0202")
            out += "<date>\n";
        else
            out += line;
    }
    return out;
}
