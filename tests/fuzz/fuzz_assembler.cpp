// Coverage-guided fuzz target: one whole run of the assembler of one CPU (chosen at build
// time), in process, on an in-memory file system. The first input byte selects options, the
// rest is the source text "fuzz.asm"; the source may INCLUDE itself and the listing may get a
// printer-initialisation file. A crash, a sanitizer report, a slow or a huge run is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asmcore/driver/assembler.h"
#include FUZZ_BACKEND_HEADER

namespace {

std::tm fixed_clock() {
    std::tm t{};
    t.tm_year = 2004 - 1900;
    t.tm_mday = 4;
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const uint8_t options = data[0];
    MemoryFileSystem files;
    files.files["fuzz.asm"].assign(reinterpret_cast<const char*>(data + 1), size - 1);
    files.files["init.prn"] = "\x1b" "E";

    std::vector<std::string> args{"vork"};
    static constexpr const char* letters[] = {"-l", "-c", "-e", "-f", "-g", "-s", "-x"};
    for (int bit = 0; bit < 7; ++bit)
        if (options & (1u << bit)) args.emplace_back(letters[bit]);
    if (options & 0x80) {
        args.emplace_back("-p");
        args.emplace_back("init.prn");
    }
    args.emplace_back("fuzz.asm");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string out_text, err_text;
    StringSink out(out_text), err(err_text);
    auto as = std::make_unique<Assembler>();
    as->env = Environment{&out, &err, &files, fixed_clock};
    as->backend = &FUZZ_BACKEND;
    // The sanitizers make a run some 15 times slower: the run-wide limits are lowered by
    // as much, so that a program at the limit stays within the 10 s a run may take here.
    as->macros.expansion_limit = MACRO_EXPANSION_LIMIT / 16;
    as->macros.text_limit = MACRO_TEXT_LIMIT / 16;
    as->emit.byte_limit = CODE_BYTE_LIMIT / 16;
    run_assembler(*as, static_cast<int>(args.size()), argv.data());
    return 0;
}
