// Random programs from the grammar, through every CPU: the assembler's own invariants hold
// (both passes agree, the listing's addresses and bytes are the object's), and a program
// assembled at an address equals its modules linked there.
#include <gtest/gtest.h>

#include "tests/fuzz/program_checks.h"

namespace {

// Built once per CPU: GENERATOR_FORMS names the CPU's forms.
struct Cpu {
    const char* name;
    const CpuForms& (*forms)();
};
const Cpu cpus[] = {{GENERATOR_CPU, GENERATOR_FORMS}};

TEST(GeneratedPrograms, BothPassesAgreeAndTheListingShowsTheObjectsBytes) {
    for (const Cpu& cpu : cpus) {
        int absolute = 0, bytes_checked = 0;
        for (uint64_t seed = 1; seed <= 300; ++seed) {
            Choices choices(seed);
            GeneratedProgram program = generate_program(choices, cpu.forms());
            absolute += program.absolute;
            std::string failure = check_program(*cpu.forms().backend, program, &bytes_checked);
            ASSERT_EQ(failure, "") << cpu.name << " seed " << seed;
        }
        // Most programs have no section, so that the listing check has work to do.
        EXPECT_GT(absolute, 100) << cpu.name;
        EXPECT_GT(bytes_checked, 20000) << cpu.name;
    }
}

TEST(GeneratedPrograms, AProgramAssembledAtAnAddressEqualsItsModulesLinkedThere) {
    for (const Cpu& cpu : cpus) {
        int compared = 0;
        for (uint64_t seed = 1; seed <= 300; ++seed) {
            Choices choices(seed);
            GeneratedModules modules = generate_modules(choices, cpu.forms());
            bool was_compared = false;
            std::string failure = check_link_equivalence(*cpu.forms().backend, modules, was_compared);
            ASSERT_EQ(failure, "") << cpu.name << " seed " << seed;
            compared += was_compared;
        }
        // The modules are generated to assemble cleanly: nearly all are compared.
        EXPECT_GT(compared, 270) << cpu.name;
    }
}

TEST(GeneratedPrograms, TheChecksPassAGoodProgramAndFailADifferentLink) {
    GeneratedProgram program;
    program.files["prog.asm"] = " ORG $1234\n FCB 1,2,3\n";
    program.args = {"-l", "-g", "prog.asm"};
    EXPECT_EQ(check_program(*GENERATOR_FORMS().backend, program), "");
    // The linked modules hold A+1 where the program holds A.
    bool compared = false;
    GeneratedModules modules;
    modules.absolute = " ORG $1000\nLAB FDB LAB\n END\n";
    modules.modules = {" PSCT\nLAB FDB LAB+1\n END\n"};
    EXPECT_NE(check_link_equivalence(*GENERATOR_FORMS().backend, modules, compared), "");
    EXPECT_TRUE(compared);
}

}  // namespace
