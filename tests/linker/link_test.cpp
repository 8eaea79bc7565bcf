// Linking small modules of the 6809 assembler in memory: placement and resolution rules, the
// range checks, every link error (all of a run reported, no output written), the output
// formats, the map and the options.
#include <gtest/gtest.h>

#include "tests/linker/link_fixture.h"

namespace {

// Assembles each source in-process into name.ro.
std::map<std::string, std::string> modules(const std::map<std::string, std::string>& sources) {
    // The keys already carry the .ro extension and become the file names unchanged. The map yields
    // them in name order, which does not matter here: the link order comes from the argument list
    // given to the linker.
    std::map<std::string, std::string> files;
    for (const auto& [name, source] : sources) {
        Assembly a = assemble(source);
        // A failed assembly is recorded but does not stop the loop, so the link still runs on
        // whatever object came out and the assembler's messages appear beside the link's own
        // failures.
        EXPECT_EQ(a.run.status, 0) << name << ": " << a.messages();
        files[name] = a.object;
    }
    return files;
}

// Joins the two steps: the sources are assembled by modules() and the objects handed to the linker
// under the same names. The input names in args must match the keys of sources, because the map
// only supplies contents, while args decides which files are linked and in what order.
LinkResult link(const std::vector<std::string>& args, const std::map<std::string, std::string>& sources) {
    return link_in_memory(args, modules(sources));
}

// Sections without -s follow the nearest lower section with content (blocks included);
// parts are laid out module by module.
TEST(LinkPlacement, SectionsFollowTheLowerSectionWithContent) {
    // Only CSCT has a base; PSCT and section 7 must find theirs from what lies below them. BLK
    // counts as content of CSCT, so PSCT starts after the block and not at $103.
    LinkResult r = link({"-s", "CSCT=$100", "-o", "out.s19", "a.ro", "b.ro"},
                        {{"a.ro", "        CSCT\n        FCB 1,2\nBLK     COMM 2\n        RMB 3\n        SECTION 7\nA7      FCB $A7\n        XDEF A7\n        END\n"},
                         {"b.ro", "        CSCT\n        FCB 3\n        PSCT\n        FDB A7\n        XREF A7\n        END\n"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // CSCT: a's 2 bytes at $100, b's byte at $102, block BLK $103-$105; PSCT follows at $106,
    // section 7 after it at $108.
    Image expected = {{0x100, {1, 2, 3}}, {0x106, {0x01, 0x08, 0xA7}}};
    // RMB takes up addresses but writes no bytes, so the image has two stretches with a gap at
    // $103-$105. The word at $106 is A7's address, $0108, and the $A7 byte itself follows it at
    // $108.
    EXPECT_EQ(r.image(), expected) << r.text("out.s19");
}

// XDEF of a block name offers the block's address to the other modules.
TEST(LinkPlacement, APublicBlockNameIsTheBlocksAddress) {
    // Blocks come after the parts of the modules in their section. Here a.ro's byte is at $100,
    // b.ro's word at $101-$102 and BUF at $103, although a.ro declares BUF before b.ro is read.
    LinkResult r = link({"-s", "PSCT=$100", "-o", "out.s19", "a.ro", "b.ro"},
                        {{"a.ro", "        XDEF BUF\n        PSCT\n        FCB 1\nBUF     COMM PSCT\n        RMB 4\n        END\n"},
                         {"b.ro", "        XREF BUF\n        PSCT\n        FDB BUF\n        END\n"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first byte is a.ro's FCB 1, and the other two are the word $0103 that FDB BUF resolves
    // to. BUF's four reserved bytes leave nothing in the image.
    EXPECT_EQ(r.image(), (Image{{0x100, {0x01, 0x01, 0x03}}})) << r.text("out.s19");
}

// A direct operand holds one byte, yet BSCT may be placed in a page other than 0. The linker then
// keeps the low byte as long as the address shares the page of BSCT's base. With the base $2080, V
// is $2080 and CNT, from the second module, is $2081, so the two INC operands become $80 and $81.
TEST(LinkPlacement, BytesRelativeToBsctTakeTheLowByteInItsPage) {
    // The 1: before CNT tells the assembler that the external symbol lies in section 1, BSCT. That
    // is why INC CNT comes out in the two-byte direct form, opcode $0C, like INC V.
    const char* source = "        XREF 1:CNT\n        BSCT\nV       RMB 1\n        PSCT\n        INC V\n        INC CNT\n        END\n";
    const char* other = "        XDEF CNT\n        BSCT\nCNT     RMB 1\n        END\n";
    LinkResult r = link({"-s", "BSCT=$2080", "-s", "PSCT=$1000", "-o", "out.s19", "a.ro", "b.ro"},
                        {{"a.ro", source}, {"b.ro", other}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.image(), (Image{{0x1000, {0x0C, 0x80, 0x0C, 0x81}}})) << r.text("out.s19");
    // The same bytes past the page of BSCT's base do not fit.
    r = link({"-s", "BSCT=$20FF", "a.ro", "b.ro"}, {{"a.ro", source}, {"b.ro", other}});
    // V at $20FF is still in page $20, but CNT moves to $2100 and leaves it. Only the second INC
    // fails: its opcode is at offset 2 and its operand byte at offset 3, the offset the message
    // gives.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a.ro:8: error: module VORK6809 (a.ro), PSCT offset $0003: byte value $2100 out of range "
                         "(-128 to 255, or in the page of BSCT)"),
              std::string::npos)
        << r.err;
}

// Range checks name the module, the section and the offset.
TEST(LinkErrors, ValuesOutOfRange) {
    // FAR sits 300 bytes into its module, out of reach of a short branch from the module before
    // it. BIG is a constant, so its value stays $C000 wherever PSCT is placed.
    const std::string far = "        XDEF FAR,BIG\nBIG     EQU $C000\n        PSCT\n        RMB 300\nFAR     RTS\n        END\n";
    // Each case gives the source of a.ro and a part of the message expected. For the branch, BSR
    // fills $1000-$1001, far.ro starts at $1002 and FAR is at $1002+300, so the displacement
    // counted from $1002 is 300. For the word, $C000+$5000 is $11000, above 65535. The last case
    // needs no other module: L becomes $1000 once PSCT is placed, too large for FCB.
    struct Case {
        const char* what;
        const char* source;
        const char* error;
    } cases[] = {
        {"short branch", "        NAME MAIN\n        XREF FAR\n        PSCT\n        BSR FAR\n        END\n",
         "a.ro:7: error: module MAIN (a.ro), PSCT offset $0001: branch displacement 300 to FAR out of range (-128 to 127)"},
        {"byte", "        NAME MAIN\n        XREF BIG\n        PSCT\n        FCB BIG\n        END\n",
         "error: module MAIN (a.ro), PSCT offset $0000: byte value $C000 out of range (-128 to 255)"},
        {"word", "        NAME MAIN\n        XREF BIG\n        PSCT\n        FDB BIG+$5000\n        END\n",
         "error: module MAIN (a.ro), PSCT offset $0000: word value $11000 out of range (-32768 to 65535)"},
        {"relocated byte", "        NAME MAIN\n        PSCT\nL       FCB L\n        END\n",
         "error: module MAIN (a.ro), PSCT offset $0000: byte value $1000 out of range"},
    };
    for (const Case& c : cases) {
        // a.ro is named first, so its code starts at $1000 and far.ro follows directly. The
        // displacement and the address in the expected messages depend on this order.
        LinkResult r = link({"-s", "PSCT=$1000", "a.ro", "far.ro"}, {{"a.ro", c.source}, {"far.ro", far}});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ":\n" << r.err;
        // Without -o the image would be named after the first input, a.s19. Its absence shows that
        // a range error stops the output and not just the exit status.
        EXPECT_FALSE(r.files.count("a.s19")) << c.what;
    }
}

TEST(LinkErrors, EveryErrorOfTheRunIsReportedAndNothingIsWritten) {
    // The three modules are built to fail in several ways at once. ALPHA and BETA both define
    // TWICE, both ask for MISSING and both give a start address. BETA writes $1000-$1001 and C
    // writes $1001, so exactly one address is written twice.
    std::map<std::string, std::string> files = modules({
        {"a.ro", "        NAME ALPHA\n        XREF MISSING,OTHER\n        XDEF TWICE\n        PSCT\nTWICE   FDB MISSING,OTHER\n        END TWICE\n"},
        {"b.ro", "        NAME BETA\n        XREF MISSING\n        XDEF TWICE\n        PSCT\nTWICE   FDB MISSING\n        ORG $1000\n        FCB 1,2\n        END TWICE\n"},
        {"c.ro", "        NAME C\n        ASCT\n        ORG $1001\n        FCB 3\n        END\n"},
    });
    // The record's bytes from the count on add up to $14A, and the complement of the low byte is
    // $B5. The record ends in $B4, so its checksum is wrong by one.
    files["bad.ro"] = "R20802005445535400B4\n";
    // An image from an earlier run is put in place, so that the test can tell an untouched output
    // from one that was emptied or replaced.
    files["out.s19"] = "old image\n";
    // none.ro is named here but is not among the files, which gives the read error. The bad file
    // and the missing one come last, and the errors of the modules before them must still be
    // reported.
    LinkResult r = link_in_memory({"-o", "out.s19", "-m", "out.map", "a.ro", "b.ro", "c.ro", "bad.ro", "none.ro"}, files);
    EXPECT_EQ(r.status, 1);
    // Each message is looked for on its own, so their order in the output is not fixed by this
    // test. MISSING must give one message that lists both modules which refer to it.
    for (const char* error : {
             "a.ro: error: undefined symbol MISSING, referenced by ALPHA (a.ro), BETA (b.ro)\n",
             "a.ro: error: undefined symbol OTHER, referenced by ALPHA (a.ro)\n",
             "b.ro: error: symbol TWICE defined twice: in ALPHA (a.ro) and in BETA (b.ro)\n",
             "error: address $1001-$1001 written twice: by module BETA (b.ro) ASCT and by module C (c.ro) ASCT\n",
             "b.ro: error: start address given by ALPHA (a.ro) and by BETA (b.ro)\n",
             "bad.ro:1: error: bad checksum\n",
             "none.ro: error: cannot read the file\n",
         })
        EXPECT_NE(r.err.find(error), std::string::npos) << error << "\nin:\n" << r.err;
    // The old image keeps its contents and the map, which did not exist before, is not created.
    EXPECT_EQ(r.text("out.s19"), "old image\n");
    EXPECT_FALSE(r.files.count("out.map"));
}

// Three ways in which placement itself fails: two sections writing the same address, two sections
// sharing addresses without writing them, and a section running over the top of the 64K address
// space.
TEST(LinkErrors, SectionsOverlappingOrPastTheEndOfMemory) {
    // PSCT holds two bytes at $1000-$1001 and DSCT is put on the second of them. Both sections
    // belong to one module, so a clash inside a module has to be found as well as one between
    // modules.
    LinkResult r = link({"-s", "PSCT=$1000", "-s", "DSCT=$1001", "a.ro"},
                        {{"a.ro", "        NAME ALPHA\n        PSCT\n        FCB 1,2\n        DSCT\n        FCB 3\n        END\n"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("address $1001-$1001 written twice: by module ALPHA (a.ro) PSCT $1000-$1001 and by module ALPHA (a.ro) DSCT $1001-$1001"),
              std::string::npos)
        << r.err;
    // Storage alone (RMB) overlaps too.
    r = link({"-s", "BSCT=$80", "-s", "DSCT=$C0", "a.ro"},
             {{"a.ro", "        BSCT\n        RMB $80\n        DSCT\n        RMB 1\n        END\n"}});
    EXPECT_EQ(r.status, 1);
    // RMB writes no bytes, so this clash can only be seen from the extents of the sections: $80
    // bytes from $80 reach $FF and take in $C0. The whole text is compared, so no second message
    // may come with it.
    EXPECT_EQ(r.err, "vorklink: error: sections BSCT ($0080-$00FF) and DSCT ($00C0-$00C0) overlap\n");
    // The word needs $FFFF and $10000. The section starts at a legal address, so the check has to
    // use the base together with the length.
    r = link({"-s", "PSCT=$FFFF", "a.ro"}, {{"a.ro", "        PSCT\n        FDB 1\n        END\n"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("section PSCT ($FFFF, $0002 bytes) goes past $FFFF"), std::string::npos) << r.err;
}

// Records that place bytes where no byte may go: past $FFFF in ASCT, past the length the
// header gives their section.
TEST(LinkErrors, BytesPastTheEndOfMemoryOrOfTheirSection) {
    LinkResult r = link_in_memory({"-s", "PSCT=$100", "e.ro", "f.ro"},
                                  {{"e.ro", "R20904000000FFFF0001F3\nR20906000000FFFF0000F2\nR90202FB\n"},
                                   {"f.ro", "R20803000400000001EF\nR20804040000000101ED\nR20806000000000100F0\nR90202FB\n"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("e.ro: error: module (unnamed) (e.ro), ASCT: byte at $10000 lies past $FFFF"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("f.ro:2: error: module (unnamed) (f.ro), PSCT: bytes at offset $0001 lie past the end of section PSCT "
                         "(length $0001)"),
              std::string::npos)
        << r.err;
}

// A block of the same name in two modules is one piece of memory, so the modules must agree on its
// kind, its section and the bytes they both give. The last case needs only one module to fail,
// since a block may not lie in section 0.
TEST(LinkErrors, BlocksThatDisagree) {
    // a and b are the bodies of two modules. The loop adds the NAME line before each and END after
    // it, so the messages can name ALPHA and BETA.
    struct Case {
        const char* a;
        const char* b;
        const char* error;
    } cases[] = {
        {"BLK     UNCOMM 4\n        FCB 1,2\n", "BLK     UNCOMM 4\n        FCB 1,3\n",
         "error: block BLK: ALPHA (a.ro) and BETA (b.ro) give different bytes at offset $0001"},
        {"BLK     UNCOMM 4\n        FCB 1\n", "BLK     COMM 4\n        RMB 1\n", "error: block BLK is a UNCOMM block in ALPHA (a.ro) and a COMM block in BETA (b.ro)"},
        {"BLK     COMM 4\n        RMB 1\n", "BLK     COMM 3\n        RMB 1\n", "error: block BLK is in section 4 in ALPHA (a.ro) and in section 3 in BETA (b.ro)"},
        {"BLK     COMM 0\n        RMB 1\n", "        PSCT\n", "error: block BLK of ALPHA (a.ro) lies in the absolute section"},
    };
    for (const Case& c : cases) {
        LinkResult r = link({"a.ro", "b.ro"}, {{"a.ro", std::string("        NAME ALPHA\n") + c.a + "        END\n"},
                                               {"b.ro", std::string("        NAME BETA\n") + c.b + "        END\n"}});
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.error << "\nin:\n" << r.err;
    }
    // Equal bytes agree.
    LinkResult r = link({"-s", "PSCT=$10", "-o", "out.s19", "a.ro", "b.ro"},
                        {{"a.ro", "BLK     UNCOMM 4\n        FCB 1,2\n        END\n"}, {"b.ro", "BLK     UNCOMM 4\n        FCB 1,2,3\n        END\n"}});
    // The two blocks have different lengths, 2 and 3 bytes, and that is no error: only the bytes
    // given by both are compared.
    EXPECT_EQ(r.status, 0) << r.err;
    // The block is laid down once, as long as its longest declaration. The third byte comes from
    // b.ro alone.
    EXPECT_EQ(r.image(), (Image{{0x10, {1, 2, 3}}}));
}

// -e overrides the modules' start address; the formats follow -f or the extension of -o.
TEST(LinkOutputs, FormatsStartAddressAndDefaultName) {
    // One module serves all the runs below. With PSCT at $10 it writes $10-$11 and, after ORG,
    // $20. GO is $11, so the start address differs from the lowest address and the two cannot be
    // mixed up unnoticed.
    std::map<std::string, std::string> files = modules(
        {{"src/prog.x.ro", "        XDEF GO\n        PSCT\n        FCB 1\nGO      FCB 2\n        ORG $20\n        FCB 3\n        END GO\n"}});
    LinkResult r = link_in_memory({"-s", "PSCT=$10", "src/prog.x.ro"}, files);
    ASSERT_EQ(r.status, 0) << r.err;
    // The default name keeps the folder and drops both .x and .ro from the file name. The gap
    // between $11 and $20 starts a new S1 record, and S9 carries GO's address $0011.
    EXPECT_EQ(r.text("src/prog.s19"), "S10500100102E7\nS104002003D8\nS9030011EB\n");
    // 4=16 means the same as PSCT=$10: a section may be given by number and an address in decimal.
    // The extension .hex selects the format, and the start address $1234 does not show in these
    // records.
    r = link_in_memory({"-s", "4=16", "-e", "$1234", "-o", "p.hex", "src/prog.x.ro"}, files);
    EXPECT_EQ(r.text("p.hex"), ":020010000102EB\n:0100200003DC\n:00000001FF\n");
    r = link_in_memory({"-s", "PSCT=$10", "--fill", "$00", "-o", "p.bin", "src/prog.x.ro"}, files);
    // Two bytes, 14 fill bytes for $12-$1F and the byte at $20 make 17. The length has to be
    // passed to the string, because a constructor given only the pointer would stop at the first
    // zero byte.
    EXPECT_EQ(r.text("p.bin"), std::string("\x01\x02\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x03", 17));
    r = link_in_memory({"-s", "PSCT=$10", "-f", "bin", "-o", "p.img", "src/prog.x.ro"}, files);
    // Here -f decides, as .img selects nothing by itself. Without --fill the gap bytes are $FF.
    EXPECT_EQ(r.text("p.img"), std::string("\x01\x02") + std::string(14, '\xFF') + "\x03");
    r = link_in_memory({"-s", "PSCT=$10", "-e", "GO", "-o", "p.s19", "src/prog.x.ro"}, files);
    // -e also takes a public symbol: GO gives the same S9 record as the module's own END GO.
    EXPECT_NE(r.text("p.s19").find("S9030011EB"), std::string::npos);
    r = link_in_memory({"-e", "NOWHERE", "src/prog.x.ro"}, files);
    // An unknown entry symbol can only be noticed after the modules are read, so it counts as a
    // link error with status 1 and not as a command line error with status 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("vorklink: error: entry symbol NOWHERE is not defined"), std::string::npos) << r.err;
}

TEST(LinkOutputs, MapListsSectionsBlocksAndSymbols) {
    // PSCT holds two bytes from each module and then the four of BUF, so its size is 2+2+4 = 8.
    // BUF has no XDEF and is therefore listed only as a block, while IN, a label inside it, is
    // public and appears among the symbols.
    LinkResult r = link({"-s", "PSCT=$1000", "-m", "out.map", "-o", "out.s19", "a.ro", "b.ro"},
                        {{"a.ro", "        NAME ALPHA\n        XDEF ZED\n        PSCT\nZED     FCB 1,2\nBUF     COMM PSCT\nIN      RMB 4\n        XDEF IN\n        END\n"},
                         {"b.ro", "        NAME BETA\n        XDEF ABC\n        PSCT\n        FCB 3\nABC     FCB 4\n        END\n"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // The map is compared as a whole, so columns, blank lines and order are all fixed. The names
    // are chosen so that the two symbol lists differ: ABC comes first by name, but ZED has the
    // lowest address.
    EXPECT_EQ(r.text("out.map"),
              "Sections\n"
              "  Section/module   Base   End    Size\n"
              "  PSCT             $1000  $1007  $0008\n"
              "    ALPHA          $1000  $1001  $0002  a.ro\n"
              "    BETA           $1002  $1003  $0002  b.ro\n"
              "    BUF            $1004  $1007  $0004  COMM block\n"
              "\n"
              "Modules\n"
              "  ALPHA            a.ro\n"
              "  BETA             b.ro\n"
              "\n"
              "Symbols by name\n"
              "  ABC              $1003  BETA\n"
              "  IN               $1004  ALPHA\n"
              "  ZED              $1000  ALPHA\n"
              "\n"
              "Symbols by address\n"
              "  ZED              $1000  ALPHA\n"
              "  ABC              $1003  BETA\n"
              "  IN               $1004  ALPHA\n");
}

// A bad command line ends with status 2, apart from the 1 of a failed link. The values sit just
// past their limits: section 16 where 15 is the highest, $10000 after $FFFF and 256 after 255.
// ASCT is refused because its addresses come from ORG.
TEST(LinkOptions, CommandLineErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"-s", "ASCT=$100", "a.ro"}, "vorklink: error: bad section placement 'ASCT=$100'"},
        {{"-s", "16=$100", "a.ro"}, "bad section placement '16=$100'"},
        {{"-s", "PSCT=$10000", "a.ro"}, "vorklink: error: bad address '$10000'"},
        {{"-f", "elf", "a.ro"}, "vorklink: error: unknown output format 'elf'"},
        {{"--fill", "256", "a.ro"}, "vorklink: error: bad fill byte '256'"},
        {{"-q", "a.ro"}, "vorklink: error: unknown option -q"},
        {{"a.ro", "-o"}, "vorklink: error: option -o needs an argument"},
        {{}, "vorklink: error: no input files"},
    };
    for (const Case& c : cases) {
        // The input is a file that links without errors, as the last run of this test shows, so a
        // failure here can only come from the arguments.
        LinkResult r = link_in_memory(c.args, {{"a.ro", "R90202FB\n"}});
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << c.error << "\nin:\n" << r.err;
    }
    // "--" ends the options: "-o" is then a file name.
    LinkResult r = link_in_memory({"--", "-o"}, {{"-o", "R90202FB\n"}});
    EXPECT_EQ(r.status, 0) << r.err;
    // The default name is formed from the input name as it stands, even when it begins with a
    // dash. The module writes no bytes and gives no start, so the image is a lone S9 record with
    // address 0.
    EXPECT_EQ(r.text("-o.s19"), "S9030000FC\n");
}

}  // namespace

// --bin-range gives a binary exactly its addresses (filled with --fill) and leaves out, with a
// warning, the bytes outside; the map states where the first byte belongs.
TEST(LinkOutputs, BinaryRangeFillAndMap) {
    // The code and the variable are placed far apart, at $E000 and $0100, so each format shows how
    // it deals with a large gap.
    std::map<std::string, std::string> files = modules(
        {{"rom.ro", "        NAME ROM\n        PSCT\nGO      FCB 1,2\n        DSCT\nVAR     FCB 7\n        END GO\n"}});
    // --fill=0 gives the argument in the same word, where other runs pass it as a separate word.
    // The range covers four addresses, but the module writes only the first two of them.
    LinkResult r = link_in_memory({"-s", "PSCT=$E000", "-s", "DSCT=$0100", "-f", "bin", "--bin-range", "$E000-$E003",
                                   "--fill=0", "-m", "rom.map", "-o", "rom.img", "rom.ro"},
                                  files);
    // Bytes left out of the range give a warning only, so the status stays 0 and the image is
    // written: 1 and 2, then two fill bytes for $E002 and $E003. The one byte lost is VAR at
    // $0100.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.text("rom.img"), std::string("\x01\x02\0\0", 4));
    EXPECT_NE(r.err.find("vorklink: warning: 1 written bytes lie outside the binary range $E000-$E003 and are left out"),
              std::string::npos)
        << r.err;
    std::string map = r.text("rom.map");
    EXPECT_NE(map.find("\nBinary image $E000-$E003 ($0004 bytes, first byte at $E000), gaps filled with $00\n"),
              std::string::npos)
        << map;
    // Without a range the image runs from the lowest written address, and the map says so.
    r = link_in_memory({"-s", "PSCT=$E000", "-s", "DSCT=$0100", "-m", "rom.map", "-o", "rom.bin", "rom.ro"}, files);
    ASSERT_EQ(r.status, 0) << r.err;
    // The image has to cover everything from VAR at $0100 to the last code byte at $E001, so
    // nearly all of its $DF02 bytes are fill.
    EXPECT_EQ(r.text("rom.bin").size(), 0xE002u - 0x100u);
    EXPECT_NE(r.text("rom.map").find("Binary image $0100-$E001 ($DF02 bytes, first byte at $0100), gaps filled with $FF"),
              std::string::npos);
    // The S0 header names the first module; DECB has a block for each stretch and the start.
    r = link_in_memory({"-s", "PSCT=$E000", "-s", "DSCT=$0100", "--format", "s19+s0", "-o", "rom.s19", "rom.ro"}, files);
    // 52 4F 4D in the S0 record is ROM in ASCII. The data records follow in order of address, so
    // DSCT comes first although PSCT is placed first on the command line.
    EXPECT_EQ(r.text("rom.s19"), "S0060000524F4D0B\nS104010007F3\nS105E000010217\nS903E0001C\n");
    r = link_in_memory({"-s", "PSCT=$E000", "-s", "DSCT=$0100", "-f", "decb", "rom.ro"}, files);
    // Each DECB block is a zero byte, a two-byte length, a two-byte load address and the data. The
    // file ends with $FF, two zero bytes and the start address. That makes 5+1, 5+2 and 5 bytes,
    // 18 in all, with the start at $E000.
    EXPECT_EQ(r.text("rom.bin"), std::string("\0\0\x01\x01\0\x07" "\0\0\x02\xE0\0\x01\x02" "\xFF\0\0\xE0\0", 18));
}

// Modules record the CPU they were assembled for: code of one CPU linked with another's is
// refused. A module without the record (an older file) links as before.
TEST(LinkErrors, ModulesOfDifferentCpus) {
    // Each module must come from a different assembler, so the built programs are run on disk here
    // and only the link takes place in memory.
    std::string dir = make_temp_directory("cpus");
    const std::string source = "        XDEF ENTRY\n        PSCT\nENTRY   RTS\n        END\n";
    // The symbols resolve across the modules: b.ro calls ENTRY and a.ro defines it. The refusal
    // can therefore only be due to the CPUs. No source has a NAME line, and the messages show the
    // assembler's own name as the module name.
    std::map<std::string, std::string> files = {
        {"a.ro", assemble_file("vork6809", dir, "a", source)},
        {"b.ro", assemble_file("vork6800", dir, "b", "        XREF ENTRY\n        PSCT\n        JSR ENTRY\n        END\n")},
        {"c.ro", assemble_file("vork68hc11", dir, "c", "        PSCT\n        NOP\n        END\n")},
    };
    LinkResult r = link_in_memory({"-o", "out.s19", "a.ro", "b.ro", "c.ro"}, files);
    EXPECT_EQ(r.status, 1);
    // The first module sets the CPU and later ones are measured against it, so b.ro and c.ro each
    // get a message of their own.
    EXPECT_NE(r.err.find("b.ro: error: module VORK6800 (b.ro) was assembled for VORK6800, but VORK6809 (a.ro) for VORK6809"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("c.ro: error: module VORK68HC11 (c.ro) was assembled for VORK68HC11"), std::string::npos) << r.err;
    EXPECT_EQ(r.files.count("out.s19"), 0u);

    // The record is the module's last identification text; without it the modules link.
    std::string old = files["b.ro"];
    std::size_t at = old.find("R21002014350552056");
    // The test has to stop here if the record is not found, because erase() below throws when the
    // position is npos.
    ASSERT_NE(at, std::string::npos) << old;
    // Removes the record from its first character up to and including the line end, so no empty
    // line is left in the object file.
    old.erase(at, old.find('\n', at) + 1 - at);
    r = link_in_memory({"-o", "out.s19", "a.ro", "old.ro"}, {{"a.ro", files["a.ro"]}, {"old.ro", old}});
    EXPECT_EQ(r.status, 0) << r.err;
    // An IDNT text that reads like the record does not take its place.
    std::string idnt = assemble_file("vork6800", dir, "d", "        IDNT CPU VORK6809\n        PSCT\n        NOP\n        END\n");
    r = link_in_memory({"-o", "out.s19", "a.ro", "d.ro"}, {{"a.ro", files["a.ro"]}, {"d.ro", idnt}});
    // The IDNT text names the CPU of a.ro, so a linker that took it for the record would find both
    // modules alike and return 0. Status 1 shows that the real record was used.
    EXPECT_EQ(r.status, 1) << r.err;
}
