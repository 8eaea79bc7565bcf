// Decoder of relocatable object files for the tests (see ro_decoder.h).
#include "tests/support/ro_decoder.h"

#include <cstdio>

#include "asmcore/output/ro_records.h"

namespace {

// Decodes a relocatable object line by line into records and readable text. Each line is first
// parsed for syntax, then described field by field, and any fault becomes a "!!" line while
// decoding goes on. The size and address of the last code record are carried from line to line,
// because a code record must be followed at once by a tag record that matches it. A size of 0
// means that no tags are awaited. A separate helper masks the date line so that whole files can be
// compared.
std::string hex(uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

// The record reader of the object format, with the decoder's quoting and hex dumps.
struct FieldReader {
    ro::FieldReader in;
    // Stays set once any read runs short, so describe can test it once at the end.
    bool bad = false;

    uint32_t take(int n) {
        uint32_t v = in.take(n);
        bad = bad || in.short_read();
        return v;
    }
    std::string text() {
        std::string s(in.text());
        bad = bad || in.short_read();
        return '"' + s + '"';
    }
    // Puts a space before each byte, so the dump can follow a colon directly.
    std::string rest_bytes() {
        std::string s;
        for (uint8_t b : in.rest()) (s += ' ') += hex(b, 2);
        return s;
    }
    std::size_t left() const { return in.left(); }
};

// Describes one record; returns the fault, if any.
std::string describe(const RoRecord& r, std::string& out, std::size_t& last_code_count,
                     uint32_t& last_code_address) {
    FieldReader in{ro::FieldReader(r.fields)};
    std::string fault;
    // Reads n bytes and prints 2n digits. Each call moves the reader on, and C++ does not fix the
    // order in which the operands of + are evaluated, so two reads never share one expression;
    // they stand in separate statements or declarators.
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
        // Address and byte count are kept for checking the tag record that must come next.
        last_code_address = in.take(4);
        out += " at " + hex(last_code_address, 8) + ":";
        last_code_count = in.left();
        if (last_code_count < 1 || last_code_count > 32) fault = "code record with " + std::to_string(last_code_count) + " bytes";
        out += in.rest_bytes();
    } else {
        uint32_t subtype = in.take(1);
        // Type and subtype form one key: type 3 with subtype 1 gives 0x0301.
        switch (r.type * 256 + subtype) {
        case 0x0200: out = "module " + in.text(); break;
        case 0x0201: out = "ident " + in.text(); break;
        case 0x0202: {
            out = "date " + in.text();
            // The 5 is the length of "date " and the 26 is 24 characters plus the two added
            // quotes.
            if (out.size() != 5 + 26) fault = "date text not 24 characters";
            break;
        }
        case 0x0300: out = "section " + num(1); out += " length " + num(4); break;
        case 0x0301: {
            // The name comes last in the record but is printed in the middle, so the numbers
            // before it are read into variables first.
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
            // Marks the code record as answered; a second tag record would then be reported as
            // having no code before it.
            last_code_count = 0;
            out += in.rest_bytes();
            break;
        }
        case 0x0601: case 0x0602: case 0x0603: case 0x0604: case 0x0605: case 0x0606:
        case 0x0607: case 0x0608: case 0x0609: case 0x060A: case 0x060B: case 0x060C: {
            static const char* const kinds[] = {"word external", "byte external", "word block",
                                                "byte block", "byte branch external", "word branch external"};
            const ro::RefKind kind = ro::reference_kind(static_cast<uint8_t>(subtype));
            // Twelve subtypes share six names, and the remainder maps the in-block references onto
            // the same names as the section ones.
            const int base = static_cast<int>((subtype - 1) % ro::REF_IN_BLOCK_OFFSET);
            std::string place = kind.in_block ? "block #" + num(2) : "section " + num(1);
            // The addend takes two bytes for a word reference and one for a byte reference. The
            // declarators are evaluated from left to right, which keeps the reads in field order.
            std::string a = num(4), add = num(kind.word ? 2 : 1), n = num(2);
            out = std::string(kinds[base]) + " #" + n + " " + place + " at " + a + " addend " + add;
            break;
        }
        default: return "unknown record " + hex(r.type, 2) + "/" + hex(subtype, 2);
        }
    }
    // A short read is reported ahead of any other fault, since values read after the end of the
    // fields mean nothing. Bytes left over come next, and a fault found in the content is returned
    // last.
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
        // Adds a fault line with the line number, the reason and the raw line, and marks the whole
        // result as not ok. It does not stop the loop; the caller decides whether to skip the
        // record.
        auto fail = [&](const std::string& why) {
            d.ok = false;
            d.text += "!! line " + std::to_string(line_no) + ": " + why + ": " + std::string(line) + "\n";
        };
        // The last line is still decoded after this report.
        if (end == std::string_view::npos) {
            fail("no newline at the end");
        }
        ro::ParsedRecord parsed;
        ro::LineFault line_fault = ro::parse_record(line, parsed);
        if (line_fault != ro::LineFault::none) {
            fail(ro::fault_text(line_fault));
            continue;
        }
        RoRecord r;
        r.letter = parsed.letter;
        r.type = parsed.type;
        r.fields.assign(parsed.fields.begin(), parsed.fields.end());
        // A tag record has letter 2, type 6 and a first field byte, the subtype, of 0.
        bool is_tags = r.letter == '2' && r.type == 6 && !r.fields.empty() && r.fields[0] == 0;
        if (last_code_count != 0 && !is_tags) {
            fail("the code record before is not followed by its tags");
            // Cleared so that the missing tags are reported once; the current record is then
            // decoded as usual.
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
        // The record is reported but still kept, both in the text and in the list.
        if (!d.records.empty() && d.records.back().letter == '9') fail("record after the end record");
        d.text += readable + "\n";
        d.records.push_back(std::move(r));
    }
    // Catches a code record at the very end, where no later line could reveal the missing tags.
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
        // The line feed stays part of the line, so removing the line always makes progress and
        // other lines are copied unchanged.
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
