// Whole vork6800 runs in memory: S-record image, listed lines and message texts.
#include "tests/m6800/program_runner.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "targets/m6800/m6800.h"
#include "tests/support/hex_text.h"

namespace {

// Assembles one source held in memory and takes the results apart for the tests. assemble_program
// runs the assembler, fetches the listing and object text, decodes the S1 records into runs of
// bytes and splits the listing into lines. The Program queries only search those stored lines and
// runs, so they need a Program filled by it.
int hex_at(const std::string& s, std::size_t at, std::size_t digits) {
    return static_cast<int>(std::strtol(s.substr(at, digits).c_str(), nullptr, 16));
}

std::map<int32_t, std::vector<uint8_t>> decode_s1_records(const std::string& object) {
    std::map<int32_t, std::vector<uint8_t>> image;
    std::istringstream in(object);
    int32_t run_start = -1, run_end = -1;
    for (std::string rec; std::getline(in, rec);) {
        // Ten characters is the shortest S1 record: type, count, address and checksum, with no
        // data.
        if (rec.size() < 10 || rec[0] != 'S' || rec[1] != '1') continue;
        const int count = hex_at(rec, 2, 2);
        const int32_t address = hex_at(rec, 4, 4);
        // A record that continues the last one joins its run: 16 bytes at $1000 end at $1010, so a
        // record at $1010 is added under key $1000. The initial -1 matches no address, so the
        // first record opens a run.
        if (address != run_end) run_start = address;
        std::vector<uint8_t>& bytes = image[run_start];
        // The count includes two address bytes and the checksum, hence the 3 taken off.
        for (int i = 0; i < count - 3; ++i) bytes.push_back(static_cast<uint8_t>(hex_at(rec, 8 + 2 * i, 2)));
        run_end = address + count - 3;
    }
    return image;
}

std::string message_texts(const std::vector<std::string>& lines, const char* kind) {
    std::string out;
    for (const std::string& l : lines) {
        const std::size_t at = l.find(kind);
        // Both marks are required, so a source line that merely contains the kind text is not
        // counted.
        if (l.find("***** ") != std::string::npos && at != std::string::npos) out += l.substr(at + std::strlen(kind)) + ";";
    }
    return out;
}

}  // namespace

std::string Program::errors() const { return message_texts(lines, ") ERROR  - "); }
std::string Program::warnings() const { return message_texts(lines, ") Warning - "); }

std::string Program::line(int number) const {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%05d ", number);
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0) return l;
    return {};
}

// Finds a run only by its first address; one inside a run gives "".
std::string Program::bytes_at(int32_t address) const {
    auto it = image.find(address);
    return it == image.end() ? std::string() : hex_bytes(it->second);
}

Program assemble_program(const std::string& source, const std::vector<std::string>& options) {
    Program p;
    std::vector<std::string> args = options;
    args.push_back("-l");
    args.push_back("prog.asm");
    p.run = run_assembler_in_memory(m6800_backend, args, {{"prog.asm", source}}, "vork6800");
    auto text_of = [&](const char* name) {
        auto it = p.run.files.find(name);
        return it == p.run.files.end() ? std::string() : it->second;
    };
    p.listing = text_of("prog.lst");
    p.object = text_of("prog.s19");
    // Without S-records the relocatable object is taken, if there is one.
    if (p.object.empty()) p.object = text_of("prog.ro");
    p.image = decode_s1_records(p.object);
    std::istringstream in(p.listing);
    for (std::string l; std::getline(in, l);) p.lines.push_back(l);
    return p;
}
