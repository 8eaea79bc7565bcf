// Whole-program runs for directive tests: S-record image, listed lines and message lines.
#include "tests/support/program_fixture.h"

#include <cstdlib>
#include <sstream>

#include "targets/m6809/m6809.h"

namespace {

int hex_at(const std::string& s, std::size_t at, std::size_t digits) {
    return static_cast<int>(std::strtol(s.substr(at, digits).c_str(), nullptr, 16));
}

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
    int32_t run_start = -1, run_end = -1;
    for (std::string rec; std::getline(in, rec);) {
        if (rec.size() < 10 || rec[0] != 'S' || rec[1] != '1') continue;
        int count = hex_at(rec, 2, 2);
        int32_t address = hex_at(rec, 4, 4);
        if (address != run_end) run_start = address;
        std::vector<uint8_t>& bytes = image[run_start];
        for (int i = 0; i < count - 3; ++i) bytes.push_back(static_cast<uint8_t>(hex_at(rec, 8 + 2 * i, 2)));
        run_end = address + count - 3;
    }
    return image;
}

std::string Assembly::messages() const {
    std::string out;
    for (const std::string& l : lines) {
        if (l.rfind("***** ", 0) != 0) continue;
        std::size_t kind = l.find(") ") + 2;
        std::size_t text = l.find(" - ", kind) + 3;
        std::string word = l.substr(kind, l.find(' ', kind) - kind);
        out += l.substr(6, 5) + " " + word + " " + l.substr(text) + ";";
    }
    return out;
}

std::string Assembly::error_texts() const {
    std::string out;
    for (const std::string& l : lines)
        if (l.rfind("***** ", 0) == 0 && l.find(") ERROR  - ") != std::string::npos)
            out += l.substr(l.find(" - ") + 3) + ";";
    return out;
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

Assembly assemble(const std::string& source, const std::vector<std::string>& options,
                  std::map<std::string, std::string> files) {
    Assembly a;
    files["prog.asm"] = source;
    std::vector<std::string> args = options;
    args.push_back("-l");
    args.push_back("prog.asm");
    a.run = run_assembler_in_memory(m6809_backend, args, std::move(files), "vork6809");
    a.listing = a.run.files["prog.lst"];
    a.object = a.run.files["prog.s19"];
    a.image = decode_s19(a.object);
    std::istringstream in(a.listing);
    for (std::string l; std::getline(in, l);) a.lines.push_back(l);
    return a;
}
