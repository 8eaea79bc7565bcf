// The forms of the neighbouring assemblers: comments and labels, dotted and added directives,
// byte operators, local labels, and what OPT strict gives back. Whole runs of the 6809 program.
#include <gtest/gtest.h>

#include "tests/support/program_fixture.h"

namespace {

struct DialectCase {
    const char* source;  // assembled after " ORG $1000"
    const char* bytes;   // at $1000
    const char* messages;
    std::vector<std::string> options = {};
};

void check(const std::vector<DialectCase>& cases) {
    for (const DialectCase& c : cases) {
        SCOPED_TRACE(c.source);
        Assembly a = assemble(std::string(" ORG $1000\n") + c.source + "\n END\n", c.options);
        EXPECT_EQ(a.bytes_at(0x1000), c.bytes);
        EXPECT_EQ(a.messages(), c.messages);
    }
}

TEST(Dialect, CommentsAndLabels) {
    check({
        // ';' in column 1, after blanks and after the label; an END or IF word in the comment
        // is no operation.
        {"; END of the story\n  ; IF 0\n FCB 1", "01", ""},
        {"here ; a comment\n FDB here", "10 00", ""},
        {"loop: NOP\n BRA loop", "12 20 FD", ""},
        // A lone label defines the line's address.
        {" NOP\nhere\n FDB here", "12 10 01", ""},
        {"here\n FDB here", "10 00", ""},
        // A ';' inside an operand keeps its meaning.
        {" FCC ;a;b;", "61", ""},
        // OPT strict: the classic reading.
        {"here\n FDB here", "10 00", "00002 ERROR Opcode REQUIRED;", {"--opt", "strict"}},
        {"loop: NOP\n BRA loop", "12 20 FE", "00003 ERROR Symbol Undefined on pass 2;00003 ERROR Branch out of Range;",
         {"--opt", "strict"}},
        {" OPT nolabel\nhere\n FDB here", "10 00", "00003 ERROR Opcode REQUIRED;"},
    });
}

TEST(Dialect, DottedAndAddedDirectives) {
    check({
        {" .fcb 1,2\n .FDB $1234\n .rmb 2\n .fcc /ab/", "01 02 12 34", ""},
        {"k .equ 5\n FCB k", "05", ""},
        {" FCB \"AB\",0,\"C\"", "41 42 00 43", ""},
        {" FCB \"AB", "41 42", "00002 ERROR Missing Delimiter;"},
        {" FCC \"ab\",0,$0D,\"c\"", "61 62 00 0D 63", ""},
        {" FCN \"ab\"", "61 62 00", ""},
        {" FCN /a/,1", "61 01 00", ""},
        {" FCS \"ab\"", "61 E2", ""},
        {" FCS 3,ab", "61 62 A0", ""},
        {" RZB 3", "00 00 00", ""},
        {" FCB 1\n ALIGN 4,$FF\n FCB 2", "01 FF FF FF 02", ""},
        {" FCB 1\n ALIGN 4\n FCB 2", "01", ""},
        {" ALIGN 0", "", "00002 ERROR Alignment must be 1 or more;"},
        {" ALIGN -2", "", "00002 ERROR Alignment must be 1 or more;"},
        {" FCB 1\n ALIGN LATER,0\nLATER EQU 2", "01", "00003 ERROR Illegal Forward Reference;"},
        {" DIRECT $20\n LDA $2010\n LDA <$2110", "96 10 96 10",
         "00004 ERROR Forced direct address outside the direct page;"},
        // A macro of the same name is called in place of an added directive; a dotted name is
        // a directive only when no macro has it.
        {"ALIGN MACRO\n FCB 9\n ENDM\n ALIGN 4", "09", ""},
        {".fcb MACRO\n FCB 8\n ENDM\n .fcb 1", "08", ""},
        // Under OPT strict the added words are unknown and a text item is no byte.
        {" FCN \"ab\"", "", "00002 ERROR Unrecognized Mnemonic;", {"--opt", "strict"}},
        {" .fcb 1", "", "00002 ERROR Unrecognized Mnemonic;", {"--opt", "strict"}},
        {" FCC \"ab\",0", "61 62", "", {"--opt", "strict"}},
    });
}

TEST(Dialect, IfdefSeesWhatIsDefinedBeforeTheLine) {
    check({
        {"AA EQU 1\n IFDEF AA\n FCB 1\n ELSE\n FCB 2\n ENDIF", "01", ""},
        {" IFNDEF NONE\n FCB 3\n ENDIF", "03", ""},
        // A name defined further down counts as undefined in both passes, with a warning.
        {" IFDEF BB\n FCB 1\n ELSE\n FCB 2\n ENDIF\nBB EQU 1", "02",
         "00002 Warning Symbol defined further down: BB;"},
        {" IFDEF\n FCB 1\n ENDIF\n FCB 2", "02", "00002 ERROR Illegal Symbol Name;"},
        // A macro name counts from its MACRO line on.
        {" IFDEF MM\n FCB 1\n ENDIF\nMM MACRO\n ENDM\n IFDEF MM\n FCB 2\n ENDIF", "02", ""},
        // Inside a false block IFDEF nests.
        {" IF 0\n IFDEF X\n ENDIF\n FCB 1\n ENDIF\n FCB 2", "02", ""},
    });
    // -D gives a default that the source may test.
    Assembly with_d = assemble(" ORG $1000\n IFNDEF SIZE\nSIZE SET 4\n ENDIF\n FCB SIZE\n END\n", {"-D", "SIZE=9"});
    EXPECT_EQ(with_d.bytes_at(0x1000), "09");
    Assembly without = assemble(" ORG $1000\n IFNDEF SIZE\nSIZE SET 4\n ENDIF\n FCB SIZE\n END\n");
    EXPECT_EQ(without.bytes_at(0x1000), "04");
}

TEST(Dialect, ByteOperators) {
    check({
        {" FCB <$1234,>$1234", "34 12", ""},
        {" LDA #<TABLE\n LDB #>TABLE\nTABLE FCB 0", "86 04 C6 10 00", ""},
        {" FDB <$1234+1", "00 35", ""},
        {" FCB 2<3,3>2", "01 01", ""},  // between terms they stay comparisons
        {" FCB <-1", "FF", ""},
        {" FCB <$1234", "01", "", {"--opt", "strict"}},  // 0 < $1234
    });
    // A byte of a relocatable address has no relocation to carry.
    Assembly rel = assemble(" PSCT\nHERE LDA #<HERE\n END\n");
    EXPECT_EQ(rel.error_texts(), "Illegal expression!;");
}

TEST(Dialect, LocalLabels) {
    check({
        {"one NOP\nl@ BRA l@\ntwo NOP\nl@ BRA l@", "12 20 FE 12 20 FE", ""},
        // Forward references within the span.
        {"one BRA l@\n NOP\nl@ NOP", "20 01 12 12", ""},
        // Outside its span a local name is unknown.
        {"one NOP\nl@ NOP\ntwo BRA l@", "12 12 20 FE",
         "00004 ERROR Symbol Undefined on pass 2;00004 ERROR Branch out of Range;"},
        // Twice in one span: as for any name defined twice.
        {"one NOP\nl@ NOP\nl@ NOP", "12 12 12",
         "00003 ERROR Symbol Redefined;00004 ERROR Symbol Redefined;00004 ERROR Phasing Error;"},
    });
    // Each expansion has its own span; the span of the call goes on after it.
    Assembly m = assemble(
        " ORG $1000\n"
        "WAIT MACRO\n"
        "w@ DECA\n"
        " BNE w@\n"
        " ENDM\n"
        "start NOP\n"
        "l@ WAIT\n"
        " WAIT\n"
        " BRA l@\n"
        " END\n",
        {"-s"});
    EXPECT_EQ(m.bytes_at(0x1000), "12 4A 26 FD 4A 26 FD 20 F8");
    EXPECT_EQ(m.messages(), "");
    // The table lists them under a name with the line that opened their span.
    EXPECT_NE(m.listing.find("l@6 "), std::string::npos) << m.listing;
    EXPECT_NE(m.listing.find("w@8 "), std::string::npos) << m.listing;
}

TEST(Dialect, OptKeywords) {
    check({
        {" OPT MEMORY,S19\n FCB 1", "01", "00002 Warning OPT keyword ignored: MEMORY;00002 Warning OPT keyword ignored: S19;"},
        {" OPT memory", "", "00002 ERROR Unrecognized OPT;", {"--opt", "strict"}},
        {" LDA 0,X\n OPT offset0\n LDA 0,X\n LDA ,X\n LDA [0,X]\n OPT nooffset0\n LDA 0,X",
         "A6 84 A6 00 A6 84 A6 94 A6 84", ""},
        {" LDA 0,X", "A6 00", "", {"--opt", "offset0"}},
    });
    Assembly bad = assemble(" END\n", {"--opt", "memory"});
    EXPECT_EQ(bad.run.status, 1);
}

TEST(Dialect, ValuesAndRegisters) {
    check({
        {" PSHS CCR,A\n PULS CC\n TFR A,ccr", "34 03 35 01 1F 8A", ""},
        {" PSHS CCR", "34 00", "00002 ERROR Illegal Register Name;", {"--opt", "strict"}},
        // A branch across $FFFF/$0000 is in range: the program counter wraps.
        {" ORG $FFF0\n BRA $0010", "", ""},
        {" ORG $FFF0\n BRA $0010", "", "00003 ERROR Branch out of Range;", {"--opt", "strict"}},
    });
    Assembly wrap = assemble(" ORG $FFF0\n BRA $0010\n ORG $0008\n BRA $FFF0\n END\n");
    EXPECT_EQ(wrap.bytes_at(0xFFF0), "20 1E");
    EXPECT_EQ(wrap.bytes_at(0x0008), "20 E6");
}

TEST(Dialect, IncludebinIsSearchedAsIncludeIs) {
    const std::map<std::string, std::string> files{{"inc/data.bin", std::string("\x01\x02\x03\x04", 4)}};
    struct Case {
        const char* line;
        const char* bytes;
        const char* errors;
    } cases[] = {
        {" INCLUDEBIN inc/data.bin", "01 02 03 04", ""},
        {" INCLUDEBIN \"data.bin\",1,2", "02 03", ""},
        {" INCLUDEBIN data.bin,4", "", ""},
        {" INCLUDEBIN data.bin,5", "", "INCLUDEBIN past the end of the file;"},
        {" INCLUDEBIN data.bin,2,3", "", "INCLUDEBIN past the end of the file;"},
        {" INCLUDEBIN none.bin", "", "File not found;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Assembly a = assemble(std::string(" ORG $1000\n") + c.line + "\n END\n", {"-I", "inc"}, files);
        EXPECT_EQ(a.bytes_at(0x1000), c.bytes);
        EXPECT_EQ(a.error_texts(), c.errors);
    }
}

}  // namespace
