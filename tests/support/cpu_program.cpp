// Test support: whole programs of any back-end, read back from the S-records and the listing.
#include "tests/support/cpu_program.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/hex_text.h"

namespace {

// Runs one source through the in-memory assembler and turns its outputs into values a test can
// compare. assemble_program forces a listing, then parses the S-records into an image of byte runs
// and the listing into lines. The query methods only scan those two results, so a file the run did
// not produce reads as empty text and yields empty answers.
int hex_at(const std::string& s, std::size_t at, std::size_t digits) {
    return static_cast<int>(std::strtol(s.substr(at, digits).c_str(), nullptr, 16));
}

// Five digits and a blank mark a statement; message lines begin with asterisks and so fail the
// digit test.
bool is_statement_line(const std::string& l) {
    if (l.size() < 6 || l[5] != ' ') return false;
    for (int i = 0; i < 5; ++i)
        if (l[i] < '0' || l[i] > '9') return false;
    return true;
}

}  // namespace

CpuProgram assemble_program(const Backend& backend, const std::string& program, const std::string& source,
                            std::vector<std::string> options) {
    CpuProgram p;
    options.push_back("-l");
    options.push_back("prog.asm");
    p.run = run_assembler_in_memory(backend, options, {{"prog.asm", source}}, program);
    auto text_of = [&](const char* name) {
        auto it = p.run.files.find(name);
        return it == p.run.files.end() ? std::string() : it->second;
    };
    std::istringstream object(text_of("prog.s19"));
    int32_t run_start = -1, run_end = -1;
    for (std::string rec; std::getline(object, rec);) {
        if (rec.size() < 10 || rec[0] != 'S' || rec[1] != '1') continue;
        // The count covers two address bytes and the checksum as well as the data, hence count -
        // 3. S107001001020304DE has count 7: four bytes at $10, so run_end becomes $14, and a
        // record at $14 extends the same run.
        const int count = hex_at(rec, 2, 2);
        const int32_t address = hex_at(rec, 4, 4);
        if (address != run_end) run_start = address;
        std::vector<uint8_t>& bytes = p.image[run_start];
        for (int i = 0; i < count - 3; ++i) bytes.push_back(static_cast<uint8_t>(hex_at(rec, 8 + 2 * i, 2)));
        run_end = address + count - 3;
    }
    std::istringstream listing(text_of("prog.lst"));
    for (std::string l; std::getline(listing, l);) p.lines.push_back(l);
    return p;
}

std::string CpuProgram::messages() const {
    std::string out;
    for (const std::string& l : lines) {
        if (l.rfind("***** ", 0) != 0) continue;
        // "***** 00001 (00000) ERROR  - IF without ENDIF" becomes "00001 ERROR IF without ENDIF;".
        // The search for " - " starts at the kind.
        const std::size_t kind = l.find(") ") + 2;
        const std::size_t text = l.find(" - ", kind) + 3;
        out += l.substr(6, 5) + " " + l.substr(kind, l.find(' ', kind) - kind) + " " + l.substr(text) + ";";
    }
    return out;
}

std::string CpuProgram::error_texts() const {
    std::string out;
    for (const std::string& l : lines)
        if (l.rfind("***** ", 0) == 0 && l.find(") ERROR  - ") != std::string::npos)
            out += l.substr(l.find(" - ") + 3) + ";";
    return out;
}

std::string CpuProgram::line(int number) const {
    for (const std::string& l : lines)
        if (is_statement_line(l) && std::atoi(l.substr(0, 5).c_str()) == number) return l;
    return {};
}

std::string CpuProgram::bytes_at(int32_t address) const {
    auto it = image.find(address);
    return it == image.end() ? std::string() : hex_bytes(it->second);
}
