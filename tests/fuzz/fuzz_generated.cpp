// Structure-aware fuzz target: the input's bytes are the decisions of the program generator,
// so each mutation changes the structure of a valid program (a macro, a conditional, a
// section, an operand form) rather than its characters. Each program is checked for the
// assembler's invariants: no sanitizer report, both passes agree, the listing's bytes are the
// object's, and (for one input in four) the absolute program equals its linked modules.
// A broken invariant aborts with the program, which libFuzzer saves as a finding. With
// VORK_FUZZ_PROGRAM_DIR set, the program's files are also written into that folder (the
// failing one's, or, when run on one input, that input's).
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/program_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    lower_run_limits_for_fuzzing();
    return 0;
}

namespace {

void write_files(const std::map<std::string, std::string>& files) {
    const char* dir = std::getenv("VORK_FUZZ_PROGRAM_DIR");
    if (!dir) return;
    for (const auto& [name, text] : files)
        if (std::FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Choices choices(data, size);
    const CpuForms& cpu = FUZZ_FORMS();
    std::string failure;
    if (choices.below(4) == 0) {
        bool compared = false;
        GeneratedModules modules = generate_modules(choices, cpu);
        std::map<std::string, std::string> files{{"all.asm", modules.absolute}};
        for (std::size_t i = 0; i < modules.modules.size(); ++i) files["m" + std::to_string(i) + ".asm"] = modules.modules[i];
        write_files(files);
        failure = check_link_equivalence(*cpu.backend, modules, compared);
    } else {
        GeneratedProgram program = generate_program(choices, cpu);
        program.files["args"] = "";
        for (const std::string& a : program.args) program.files["args"] += a + " ";
        write_files(program.files);
        program.files.erase("args");
        failure = check_program(*cpu.backend, program);
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "broken invariant: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
