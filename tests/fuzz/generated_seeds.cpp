// Writes seed corpora made by the program generator: generated sources for the plain fuzz
// target of the CPU (an option byte, then the source), and linkable .ro modules for the
// linker's target (files joined by LINK_FILE_MARKER).
// Usage: generated_seeds_CPU SOURCE_DIR LINK_DIR COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/program_checks.h"

namespace {

bool write(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE_DIR LINK_DIR COUNT\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[3]);
    const CpuForms& cpu = FUZZ_FORMS();
    for (int i = 0; i < count; ++i) {
        Choices choices(static_cast<uint64_t>(i) + 1);
        GeneratedProgram program = generate_program(choices, cpu);
        // The plain target reads one file: the included files go in front of the main one.
        std::string text;
        for (const auto& [name, source] : program.files)
            if (name != "prog.asm") text += source;
        text += program.files["prog.asm"];
        for (std::size_t p; (p = text.find(" INCLUDE ")) != std::string::npos;) text.replace(p, text.find('\n', p) - p, " NOP");
        const char option = static_cast<char>(i % 2 ? 0x77 : 0x20);
        if (!write(std::string(argv[1]) + "/generated-" + std::to_string(i), option + text)) return 1;
        GeneratedModules modules = generate_modules(choices, cpu);
        std::vector<std::string> objects = module_objects(*cpu.backend, modules);
        if (objects.empty()) continue;
        std::string joined;
        for (const std::string& o : objects) joined += (joined.empty() ? "" : LINK_FILE_MARKER) + o;
        const char link_option = static_cast<char>(i % 64);
        if (!write(std::string(argv[2]) + "/generated-" + std::string(FUZZ_CPU) + "-" + std::to_string(i),
                   link_option + joined))
            return 1;
    }
    return 0;
}
