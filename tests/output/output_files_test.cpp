// Opening the outputs before pass 2: file names, the fatal file messages, the printer
// initialisation copy ahead of the first heading, and the saved section counters.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/harness.h"

namespace {

// Holds an assembler already in pass 2 whose outputs all take their names from the base "prog".
// Tests set their other options after construction and before open_output_files.
struct OutputFilesFixture {
    TestAssembler t{m6809_backend, 2};
    OutputFilesFixture() { t->opt.output_base = "prog"; }
};

TEST(OutputFiles, ObjectNameFollowsTheOutputFormat) {
    OutputFilesFixture f;
    open_output_files(f.t.as());
    finish_object_file(f.t.as());
    EXPECT_EQ(f.t.files().files.count("prog.s19"), 1u);
    EXPECT_EQ(f.t.files().files.count("prog.lst"), 0u);  // no -l: no listing file

    OutputFilesFixture g;
    g.t->sections.relocatable_output = true;
    // The 18 stands for a count left over from before the outputs are opened; the loop below
    // requires all counters, this one included, to be back at 0 afterwards.
    g.t->sections.section_counters[4] = 18;
    g.t->opt.opt_listing = true;
    open_output_files(g.t.as());
    EXPECT_EQ(g.t->listing.listing_stream, g.t->listing.listing_file.get());
    for (int32_t counter : g.t->sections.section_counters) EXPECT_EQ(counter, 0);
    finish_object_file(g.t.as());
    EXPECT_EQ(g.t.files().files.count("prog.ro"), 1u);
    EXPECT_EQ(g.t.files().files.count("prog.s19"), 0u);
    EXPECT_EQ(g.t.files().files.count("prog.lst"), 1u);
}

TEST(OutputFiles, FailuresToCreateOrOpenAreFatal) {
    struct Case {
        const char* unwritable;
        const char* init_file;
        const char* message;
    };
    const Case cases[] = {
        {"prog.s19", "", msg::cant_create_object},
        {"prog.lst", "", msg::cant_create_listing},
        {"", "missing.prn", msg::cant_open_print_init},
    };
    // Each case gets a fresh fixture, so a file made unwritable for one case can't cause the
    // failure expected in the next. An empty string in the table leaves that cause of failure out.
    for (const Case& c : cases) {
        OutputFilesFixture f;
        f.t->opt.opt_listing = true;
        f.t->opt.printer_init_file = c.init_file;
        if (*c.unwritable) f.t.files().unwritable.insert(c.unwritable);
        EXPECT_THROW(open_output_files(f.t.as()), FatalError) << c.message;
        // The exception alone is not enough: the message must also have reached the console
        // output.
        EXPECT_NE(f.t.out().find(c.message), std::string::npos) << f.t.out();
    }
}

TEST(OutputFiles, PrinterInitialisationPrecedesTheFirstHeading) {
    // The literal is split after \x1b because E is a hex digit and would be read as part of the
    // escape. It holds nine characters, so the length 10 also takes in its ending zero byte; with
    // the added zero and "end" that makes 14 bytes, which shows that the copy does not stop at a
    // zero.
    std::string init = std::string("\x1b" "E\x1b&l0O\r\n", 10) + std::string(1, '\0') + "end";
    RunResult r = run_assembler_in_memory(m6809_backend, {"-l", "-p", "init.prn", "p.asm"},
                                          {{"p.asm", "* one comment\n"}, {"init.prn", init}});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string& listing = r.files["p.lst"];
    ASSERT_EQ(listing.substr(0, init.size()), init);
    EXPECT_EQ(listing.substr(init.size(), 22), "Macro Cross Assembler ");

    // Without -l there is no listing to copy into, and the file is not needed.
    RunResult quiet = run_assembler_in_memory(m6809_backend, {"-p", "missing.prn", "p.asm"}, {{"p.asm", "\n"}});
    EXPECT_EQ(quiet.status, 0) << quiet.out;
}

}  // namespace
