// Whole-program runs for the tests: S-record image, listed lines and message lines.
#include "tests/support/program_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/hex_text.h"
#include "tests/support/ro_decoder.h"

namespace {

// Runs a complete assembly in memory and turns its output files into forms that tests can compare.
// assemble_with stores the listing and object text, decodes the object into an image and cuts the
// listing into lines; the Assembly methods then search those stored lines or decode the stored
// object again on request. The check functions at the end build on these methods. Listing lines
// are recognised purely by their layout, so a change to the listing format has to be followed
// here.
int hex_at(const std::string& s, std::size_t at, std::size_t digits) {
    return static_cast<int>(std::strtol(s.substr(at, digits).c_str(), nullptr, 16));
}

// A statement line has five digits and then a space, as in "00012 ".
bool is_statement_line(const std::string& l) {
    if (l.size() < 6 || l[5] != ' ') return false;
    for (int i = 0; i < 5; ++i)
        if (l[i] < '0' || l[i] > '9') return false;
    return true;
}

}  // namespace

Image decode_s19(const std::string& object) {
    Image image;
    std::istringstream in(object);
    // No record address is -1, so the first record starts a new run.
    int32_t run_start = -1, run_end = -1;
    for (std::string rec; std::getline(in, rec);) {
        // Ten characters are the least an S1 record can have: "S1", two count digits, four address
        // digits and two checksum digits.
        if (rec.size() < 10 || rec[0] != 'S' || rec[1] != '1') continue;
        int count = hex_at(rec, 2, 2);
        int32_t address = hex_at(rec, 4, 4);
        // A record that begins where the last one ended is added to the same run. Count 13 hex is
        // 19, less 3 for address and checksum, so 16 bytes at 0100 end at 0110, and a record at
        // 0110 joins them.
        if (address != run_end) run_start = address;
        std::vector<uint8_t>& bytes = image[run_start];
        for (int i = 0; i < count - 3; ++i) bytes.push_back(static_cast<uint8_t>(hex_at(rec, 8 + 2 * i, 2)));
        run_end = address + count - 3;
    }
    return image;
}

// Message lines start with "***** ", or with the file name in brackets before it (warnings
// in an active listing, and every message while the listing is off).
namespace {
// Returns where the stars begin, or npos for a line that is no message.
std::size_t message_start(const std::string& l) {
    std::size_t at = l.find("***** ");
    return (at == 0 || (at != std::string::npos && l[0] == '[')) ? at : std::string::npos;
}
}  // namespace

std::string Assembly::messages() const {
    std::string out;
    for (const std::string& l : lines) {
        std::size_t at = message_start(l);
        if (at == std::string::npos) continue;
        // For "***** 00012) ERROR  - Bad" the word starts after ") " and the text after " - ",
        // which gives "00012 ERROR Bad;".
        std::size_t kind = l.find(") ", at) + 2;
        std::size_t text = l.find(" - ", kind) + 3;
        std::string word = l.substr(kind, l.find(' ', kind) - kind);
        out += l.substr(at + 6, 5) + " " + word + " " + l.substr(text) + ";";
    }
    return out;
}

// The decoder starts each line with its record kind, so the prefixes alone pick out the body and
// the fault lines.
std::string Assembly::object_body() const {
    std::istringstream in(decode_ro(object).text);
    std::string out;
    for (std::string l; std::getline(in, l);)
        for (const char* kind : {"code ", "tags ", "word ", "byte ", "!!"})
            if (l.starts_with(kind)) out += l + "\n";
    return out;
}

std::string Assembly::error_texts() const {
    std::string out;
    for (const std::string& l : lines)
        if (message_start(l) != std::string::npos && l.find(") ERROR  - ") != std::string::npos)
            out += l.substr(l.find(") ERROR  - ") + 11) + ";";
    return out;
}

std::string Assembly::warning_texts() const {
    std::string out;
    for (const std::string& l : lines)
        if (message_start(l) != std::string::npos && l.find(") Warning - ") != std::string::npos)
            out += l.substr(l.find(") Warning - ") + 12) + ";";
    return out;
}

// An address inside a run, but not at its start, gives an empty string.
std::string Assembly::bytes_at(int32_t address) const {
    auto it = image.find(address);
    return it == image.end() ? std::string() : hex_bytes(it->second);
}

std::vector<int> Assembly::listed_line_numbers() const {
    std::vector<int> numbers;
    for (const std::string& l : lines)
        if (is_statement_line(l)) numbers.push_back(std::atoi(l.substr(0, 5).c_str()));
    return numbers;
}

std::string Assembly::line(int number) const {
    for (const std::string& l : lines)
        if (is_statement_line(l) && std::atoi(l.substr(0, 5).c_str()) == number) return l;
    return {};
}

Assembly assemble_with(const Backend& backend, const std::string& program, const std::string& source,
                       const std::vector<std::string>& options, std::map<std::string, std::string> files) {
    Assembly a;
    // Replaces any entry of this name passed in by the caller.
    files["prog.asm"] = source;
    std::vector<std::string> args = options;
    args.push_back("-l");
    args.push_back("prog.asm");
    a.run = run_assembler_in_memory(backend, args, std::move(files), program);
    auto text_of = [&](const char* name) {
        auto it = a.run.files.find(name);
        return it == a.run.files.end() ? std::string() : it->second;
    };
    a.listing = text_of("prog.lst");
    a.object = text_of("prog.s19");
    // A relocatable object is looked for only when there is no S-record text. It holds no S1
    // records, so its image stays empty.
    if (a.object.empty()) a.object = text_of("prog.ro");
    a.image = decode_s19(a.object);
    std::istringstream in(a.listing);
    for (std::string l; std::getline(in, l);) a.lines.push_back(l);
    return a;
}

void expect_relocatable_cases(const Backend& backend, const std::string& program, const std::string& preamble,
                              std::span<const RelocatableCase> cases) {
    for (const RelocatableCase& c : cases) {
        SCOPED_TRACE(c.statement);
        // The statement follows the preamble directly, so a non-empty preamble must end with a
        // line feed.
        Assembly a = assemble_with(backend, program, preamble + c.statement + "\nAFTER RMB 1\n END\n");
        EXPECT_EQ(a.error_texts(), c.errors);
        EXPECT_EQ(a.object_body(), c.body);
    }
}

bool check_routine(const Assembly& p, std::initializer_list<std::pair<int, const char*>> lines,
                   const std::string& listing_path) {
    EXPECT_EQ(p.messages(), "");
    EXPECT_EQ(p.run.status, 0);
    for (const auto& [number, code] : lines)
        EXPECT_NE(p.line(number).find(code), std::string::npos) << p.line(number);
    return expect_matches_file(p.listing, listing_path);
}
