// The assembly service: the result of one run over buffers and files, as the tools read it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "asmcore/driver/assembler.h"
#include "asmcore/service/assembly_service.h"
#include "targets/m6809/m6809.h"

namespace {

// Each test puts assembler source into an overlay file system, runs the 6809 back-end over it
// through assemble_program, and checks the structured result. Sites compare as file, line and
// column: the file is an index into the result's file list, where main.asm comes first, and lines
// and columns count from one. The lines carry offsets into one shared code array, so a line's
// bytes are read through the result that holds it. The last test needs no run and cuts single
// lines into fields.
AssemblyResult assemble(OverlayFileSystem& fs, std::vector<std::string> definitions = {}) {
    AssemblyRequest req;
    req.backend = &m6809_backend;
    req.sources = {"/p/main.asm"};
    req.definitions = std::move(definitions);
    return assemble_program(req, fs);
}

// Returns the first match, or null when the line is not there. A macro call and its expansion
// lines share one file and line, so from_macro tells them apart: the default finds the call
// itself. The pointer leads into r.lines and dies with the result.
const ServiceLine* line_at(const AssemblyResult& r, int file, int32_t line, bool from_macro = false) {
    for (const ServiceLine& l : r.lines)
        if (l.site.file == file && l.site.line == line && l.from_macro == from_macro) return &l;
    return nullptr;
}

TEST(AssemblyService, LinesSymbolsIncludesAndMacros) {
    OverlayFileSystem fs("/p");
    fs.set_buffer("/p/main.asm",
                  "        ORG     $1000\n"
                  "START   LDX     #TABLE\n"
                  "        INCLUDE defs.asm\n"
                  "        TWICE\n"
                  "        BRA     START\n");
    fs.set_buffer("/p/defs.asm",
                  "TWICE   MACRO\n"
                  "        NOP\n"
                  "        LDA     TABLE\n"
                  "        ENDM\n"
                  "TABLE   FCB     1,2\n");
    AssemblyResult r = assemble(fs);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.messages.empty());
    // The order fixes the file indexes used below: 0 is main.asm and 1 is defs.asm.
    ASSERT_EQ(r.files, (std::vector<std::string>{"/p/main.asm", "/p/defs.asm"}));

    const ServiceLine* ldx = line_at(r, 0, 2);
    ASSERT_NE(ldx, nullptr);
    EXPECT_EQ(ldx->address, 0x1000);
    EXPECT_EQ(ldx->cycles, 3);
    EXPECT_EQ(ldx->operation, OperationKind::instruction);
    EXPECT_EQ(ldx->mnemonic, "ldx");
    EXPECT_EQ(ldx->label_length, 5);
    EXPECT_EQ(ldx->opcode_column, 9);
    EXPECT_EQ(ldx->operand_column, 17);
    // The end is one past the last character: #TABLE fills columns 17 to 22, so 23.
    EXPECT_EQ(ldx->operand_end, 23);
    ASSERT_EQ(ldx->byte_count, 3);
    // 0x8E is the opcode of LDX immediate. The byte count is asserted first, so the offset is
    // known to lead to real code.
    EXPECT_EQ(r.code[ldx->code_offset], 0x8E);

    // The macro call stands at its line, and each expansion line after it at the same place.
    const ServiceLine* call = line_at(r, 0, 4);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->operation, OperationKind::macro);
    int bytes = 0, cycles = 0, expansion = 0;
    for (const ServiceLine& l : r.lines)
        if (l.site.file == 0 && l.site.line == 4 && l.from_macro) {
            ++expansion;
            bytes += l.byte_count;
            cycles += l.cycles;
        }
    EXPECT_EQ(expansion, 2);  // NOP, LDA
    // NOP takes one byte and LDA with an extended address three. TABLE lies at $1003, outside
    // direct page 0, so the short form does not apply.
    EXPECT_EQ(bytes, 1 + 3);
    EXPECT_EQ(cycles, 2 + 5);
    EXPECT_EQ(line_at(r, 1, 2)->kind, LineKind::macro_body);

    const ServiceSymbol* table = r.find_symbol("TABLE");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->value, 0x1000 + 3);  // the include comes before the call
    // A label is placed at its own first column, but a macro at its MACRO word: TWICE below gets
    // column 9, not 1.
    EXPECT_EQ(table->definition, (ServiceSite{1, 5, 1}));
    // From LDX (column of the name) and from the expansion (placed at the call, column unknown).
    EXPECT_EQ(table->references, (std::vector<ServiceSite>{{0, 2, 18}, {0, 4, 0}}));
    const ServiceSymbol* twice = r.find_symbol("TWICE");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice->definition, (ServiceSite{1, 1, 9}));
    EXPECT_EQ(twice->references, (std::vector<ServiceSite>{{0, 4, 9}}));
    ASSERT_EQ(r.macros.size(), 1u);
    // Only the lines between MACRO and ENDM count as the body.
    EXPECT_EQ(r.macros[0].body.size(), 2u);
    ASSERT_EQ(r.includes.size(), 1u);
    // The site is that of the file name in the operand, column 17, not of the INCLUDE word at
    // column 9.
    EXPECT_EQ(r.includes[0].from, (ServiceSite{0, 3, 17}));
    EXPECT_EQ(r.includes[0].file, 1);
    EXPECT_NE(std::find(r.registers.begin(), r.registers.end(), "X"), r.registers.end());
}

TEST(AssemblyService, MessagesWithPlacesNotesAndCommandLineNames) {
    OverlayFileSystem fs("/p");
    fs.set_buffer("/p/main.asm",
                  "BAD     MACRO\n"
                  "        LDA     NOWHERE\n"
                  "        ENDM\n"
                  "        IF      FAST\n"
                  "        BAD\n"
                  "        ENDIF\n"
                  "        FOO\n");
    // FAST must be defined and true, or the IF would skip the call of BAD and only the FOO message
    // would remain.
    AssemblyResult r = assemble(fs, {"FAST"});
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.messages.size(), 2u);
    const ServiceMessage& in_macro = r.messages[0];
    EXPECT_EQ(in_macro.text, msg::symbol_undefined_pass2);
    // The name travels in its own field, so the text stays equal to the fixed message constant.
    EXPECT_EQ(in_macro.symbol, "NOWHERE");
    EXPECT_EQ(in_macro.site, (ServiceSite{0, 2, 17}));  // at the body line, with a note for the call
    ASSERT_EQ(in_macro.notes.size(), 1u);
    EXPECT_EQ(in_macro.notes[0].site, (ServiceSite{0, 5, 9}));
    EXPECT_EQ(in_macro.notes[0].text, "in expansion of macro 'BAD' called from /p/main.asm:5");
    EXPECT_EQ(r.messages[1].site, (ServiceSite{0, 7, 9}));
    EXPECT_EQ(r.messages[1].text, msg::unrecognized_mnemonic);
    const ServiceSymbol* fast = r.find_symbol("FAST");
    ASSERT_NE(fast, nullptr);
    EXPECT_TRUE(fast->command_line);
    // A name from the command line has no source line; -1 must not be used to index r.files.
    EXPECT_EQ(fast->definition.file, -1);
}

// A buffer hides the file of its name on disk; a name with no buffer is read from disk, and
// nothing the run makes is written there.
TEST(AssemblyService, BuffersBeforeTheDiskAndNoOutputs) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/vork-service-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // The disk copy differs from the buffer on purpose: FOO gives a message only when this copy is
    // the one read.
    std::ofstream(dir + "/main.asm") << "        FOO\n        INCLUDE inc.asm\n";
    std::ofstream(dir + "/inc.asm") << "        NOP\n";
    OverlayFileSystem fs(dir);
    fs.set_buffer(dir + "/main.asm", "        NOP\n        INCLUDE inc.asm\n        INCLUDE gone.asm\n"
                                     "        INCLUDE /dev/stdin\n        INCLUDE /tmp\n");
    AssemblyRequest req;
    req.backend = &m6809_backend;
    // A relative name is resolved against the folder given to the file system, and the result
    // lists it with its full path.
    req.sources = {"main.asm"};
    AssemblyResult r = assemble_program(req, fs);
    // Neither a missing file, nor a device (this process's standard input), nor a folder.
    ASSERT_EQ(r.messages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.messages[i].text, msg::file_not_found);
        EXPECT_EQ(r.messages[i].site.line, 3 + i);
    }
    // Includes that could not be opened leave no entry in the list.
    EXPECT_EQ(r.files, (std::vector<std::string>{dir + "/main.asm", dir + "/inc.asm"}));
    EXPECT_FALSE(std::ifstream(dir + "/main.s19").good());
    // With the buffer gone the same request reaches the disk copy, whose first line is FOO.
    fs.drop_buffer(dir + "/main.asm");
    r = assemble_program(req, fs);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages[0].text, msg::unrecognized_mnemonic);
    // Now neither a buffer nor a disk file has the name, so the source itself cannot be opened.
    std::remove((dir + "/main.asm").c_str());
    r = assemble_program(req, fs);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, msg::cant_open_source);
    EXPECT_NE(r.messages[0].symbol.find("main.asm: No such file or directory"), std::string::npos);
    std::remove((dir + "/inc.asm").c_str());
    // rmdir removes only an empty folder, so both files have to go first.
    rmdir(folder);
}

TEST(AssemblyService, FieldCutterAgreesWithTheStatementReader) {
    FieldCutter cut(m6809_backend);
    // Expected fields of one line. Columns count from one and 0 means that the field is absent; a
    // tab is one column, so RTS after it starts at 2. The colon after a label is not part of its
    // length: "start:" gives 5.
    struct Case {
        const char* line;
        bool statement;
        int label_length, opcode_column, opcode_length, operand_column;
    } cases[] = {
        {"LOOP    LDA     #1  comment", true, 4, 9, 3, 17},
        {"\tRTS", true, 0, 2, 3, 0},
        {"* comment", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"AVERYLONGLABELNAME_X EQU 1", true, 20, 22, 3, 26},
        {"  LD", true, 0, 3, 2, 0},
        {"start:  lda  #1", true, 5, 9, 3, 14},
        {"loop@ deca", true, 5, 7, 4, 0},
        {"; a comment", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // One cutter serves all the cases, so nothing of an earlier line may show in a later
        // result.
        LineFields f = cut.cut(c.line);
        EXPECT_EQ(f.statement, c.statement) << c.line;
        EXPECT_EQ(f.label_length, c.label_length) << c.line;
        EXPECT_EQ(f.opcode_column, c.opcode_column) << c.line;
        EXPECT_EQ(f.opcode_length, c.opcode_length) << c.line;
        EXPECT_EQ(f.operand_column, c.operand_column) << c.line;
    }
}

}  // namespace
