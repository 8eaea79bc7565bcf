// OPT relax and OPT autobranch on the 6809: forward references in their shortest forms, the
// rounds of pass 1 settling (or giving up), the forms forced or written that stay, the listing
// marks and the count in the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/program_fixture.h"

namespace {

// The code column of a listed statement with the mark after it ("96 40         <").
std::string code_column(const Assembly& a, int number) {
    const std::string line = a.line(number);
    return line.size() > 28 ? line.substr(13, 15) : line;
}

// Every sized form, each with a forward operand, written before and after OPT relax. The labels
// after each statement make any length that differs between the passes a phasing error.
TEST(M6809Relax, ForwardReferencesTakeTheirShortestForms) {
    const std::string body =
        " ORG $1000\n"
        "L1 LDA VAR\n"          // direct
        "L2 NEG VAR\n"          // direct, read-modify-write row
        "L3 LDD WORD\n"         // extended: out of the direct page
        "L4 LDA ZERO,X\n"       // no offset
        "L5 LDA FIVE,Y\n"       // 5 bits
        "L6 LDA [FIVE,U]\n"     // 8 bits: no 5-bit form when indirect
        "L7 LDA HUNDRED,S\n"    // 8 bits
        "L8 LDA BIG,X\n"        // 16 bits
        "L9 LEAX TEXT,PCR\n"    // 8-bit displacement
        "L10 LEAY FAR,PCR\n"    // 16 bits: out of reach
        "L11 LDA HUNDRED,PC\n"  // 8-bit offset from PC
        "L12 STA >VAR\n"        // forced: stays extended
        "L13 LDA <BIG2,X\n"     // forced 8 bits
        "L14 LDA >FIVE,X\n"     // forced 16 bits
        "TEXT FCC /ok/\n"
        " RMB 200\n"
        "FAR RTS\n"
        "ZERO EQU 0\n"
        "FIVE EQU 5\n"
        "HUNDRED EQU 100\n"
        "BIG EQU 1000\n"
        "BIG2 EQU 2\n"
        "WORD EQU $1234\n"
        " ORG $40\n"
        "VAR RMB 1\n"
        " END\n";
    const Assembly two_pass = assemble(body);
    EXPECT_EQ(two_pass.error_texts(), "");
    EXPECT_EQ(two_pass.bytes_at(0x1000),
              "B6 00 40 70 00 40 FC 12 34 A6 89 00 00 A6 A9 00 05 A6 D9 00 05 A6 E9 00 64 A6 89 03 E8 "
              "30 8D 00 12 31 8D 00 D8 A6 8D 00 64 B7 00 40 A6 88 02 A6 89 00 05 6F 6B");

    const Assembly relaxed = assemble(" OPT relax\n" + body);
    EXPECT_EQ(relaxed.run.status, 0);
    EXPECT_EQ(relaxed.messages(), "");
    EXPECT_EQ(relaxed.bytes_at(0x1000),
              "96 40 00 40 FC 12 34 A6 84 A6 25 A6 D8 05 A6 E8 64 A6 89 03 E8 "
              "30 8C 11 31 8D 00 D7 A6 8C 64 B7 00 40 A6 88 02 A6 89 00 05 6F 6B");
    // Each shrunk operand is marked; the unchanged and forced ones are not.
    EXPECT_EQ(code_column(relaxed, 3), "96 40         <");
    EXPECT_EQ(code_column(relaxed, 5), "FC 12 34       ");
    EXPECT_EQ(code_column(relaxed, 6), "A6 84         <");
    EXPECT_EQ(code_column(relaxed, 14), "B7 00 40       ");
    // Eight operands changed, the last at line 13.
    EXPECT_NE(relaxed.listing.find("  Sizes Changed -- 00008 (00013)"), std::string::npos) << relaxed.listing;

    // The same through the command line.
    const Assembly by_option = assemble(body, {"--opt", "relax"});
    EXPECT_EQ(by_option.bytes_at(0x1000), relaxed.bytes_at(0x1000));
    // Without it, no count in the report.
    EXPECT_EQ(two_pass.listing.find("Sizes Changed"), std::string::npos);
}

// Local labels of the same name in two spans: the check at the end of a round reads each forward
// reference in its own span. The first span's offset needs 16 bits, the second's none.
TEST(M6809Relax, LocalLabelsInTheirOwnSpans) {
    const Assembly a = assemble(
        " OPT relax\n"
        " ORG $1000\n"
        "FIRST LDA off@,X\n"
        "off@ EQU $1234\n"
        "SECOND LDA off@,X\n"
        "off@ EQU 0\n"
        " END\n");
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "A6 89 12 34 A6 84");
}

// The 6309's W register has no offset or a 16-bit one.
TEST(M6809Relax, HD6309WOffsets) {
    const Assembly a = assemble(
        " OPT h6309,relax\n"
        " ORG $1000\n"
        " LDA ZERO,W\n"
        " LDA [ZERO,W]\n"
        " LDA TWO,W\n"
        " LDA >ZERO,W\n"
        "ZERO EQU 0\n"
        "TWO EQU 2\n"
        " END\n");
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "A6 8F A6 90 A6 AF 00 02 A6 AF 00 00");
}

// A forward reference to the page SETDP declares takes the direct form; OPT norelax gives back
// the two-pass rule for the lines after it.
TEST(M6809Relax, SetdpPageAndNorelax) {
    const Assembly a = assemble(
        " OPT relax\n"
        " SETDP $20\n"
        " ORG $1000\n"
        " LDA VAR\n"   // direct on page $20
        " LDA LOW\n"   // page 0 is not the direct page
        " OPT norelax\n"
        " LDA VAR\n"
        "LOW EQU $10\n"
        "VAR EQU $2010\n"
        " END\n");
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "96 10 B6 00 10 B6 20 10");
}

// Relocatable code: a forward address in a relocatable section stays extended (the linker places
// it), while a ,PCR displacement within the section is known and shrinks.
TEST(M6809Relax, RelocatableSectionKeepsAddressesLong) {
    const Assembly a = assemble(
        " OPT relax\n"
        " PSCT\n"
        "L1 LDA DATA\n"
        "L2 LEAX DATA,PCR\n"
        "L3 JSR EXT\n"
        " XREF EXT\n"
        "DATA FCB 1\n"
        " END\n");
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(code_column(a, 3), "B6 00 09       ");
    EXPECT_EQ(code_column(a, 4), "30 8C 03      <");
    EXPECT_EQ(code_column(a, 5), "BD 00 00       ");
}

// Shorter forward operands bring a branch target within reach: the two passes alone report it
// out of range, the rounds settle with every form short.
TEST(M6809Relax, ShrinkingBringsABranchWithinReach) {
    std::string source = " ORG $1000\n BEQ TARGET\n";
    for (int i = 0; i < 50; ++i) source += " LDA VAR\n";  // 3 bytes each in two passes, 2 relaxed
    source += "TARGET RTS\n ORG $40\nVAR RMB 1\n END\n";
    EXPECT_EQ(assemble(source).error_texts(), "Branch out of Range;");
    const Assembly relaxed = assemble(" OPT relax\n" + source);
    EXPECT_EQ(relaxed.messages(), "");
    EXPECT_EQ(relaxed.bytes_at(0x1000).substr(0, 8), "27 64 96");
}

// The form of LDA decides the value of V, and under a rule that took the form the last value
// needs they would swap forever: direct makes V $100, extended makes it $FF. Forms only grow, so
// the rounds settle on extended, which holds $FF.
TEST(M6809Relax, SizesThatWouldOscillateSettleOnTheLongerForm) {
    const Assembly a = assemble(
        " OPT relax\n"
        " ORG 0\n"
        " LDA V\n"
        "AFTER RTS\n"
        "V EQU $102-AFTER\n"
        " END\n");
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0), "B6 00 FF 39");
}

// A value taken from a forward reference by EQU decides a form later on: the rounds carry the
// value forward until it is final.
TEST(M6809Relax, EquOfAForwardReference) {
    const Assembly a = assemble(
        " OPT relax\n"
        " ORG $1000\n"
        "ALIAS EQU LATER\n"
        "L1 LDA ALIAS\n"
        "L2 LDA ALIAS2,X\n"
        "ALIAS2 EQU OFFSET\n"
        "LATER RTS\n"
        "OFFSET EQU 3\n"
        " END\n");
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "B6 10 05 A6 03 39");
}

// A chain of branches at the edge of their reach: B(k) branches over 62 bytes, B(k+1) and 62
// bytes more, to B(k+2). That is 126 bytes while B(k+1) is short and 128 once it is long, and
// the last one's span holds 4 bytes in place of a branch: each branch is pushed out of reach
// only once the branch after it has grown, so every branch takes a round of its own.
std::string branch_chain(int branches) {
    std::string s = " OPT autobranch\n ORG $1000\n";
    for (int k = 1; k <= branches; ++k) s += "B" + std::to_string(k) + " BEQ B" + std::to_string(k + 2) + "\n RMB 62\n";
    s += "B" + std::to_string(branches + 1) + " RMB 4\n RMB 62\n";
    return s + "B" + std::to_string(branches + 2) + " NOP\n END\n";
}

TEST(M6809Relax, ChainOfBranchesSettlesOrReachesTheRoundLimit) {
    const Assembly settled = assemble(branch_chain(20));
    EXPECT_EQ(settled.messages(), "");
    EXPECT_EQ(settled.bytes_at(0x1000), "10 27 00 80");  // every branch long
    EXPECT_EQ(settled.bytes_at(0x1000 + 19 * 66), "10 27 00 80");
    EXPECT_NE(settled.listing.find("Sizes Changed -- 00020"), std::string::npos);

    const Assembly endless = assemble(branch_chain(40));
    EXPECT_EQ(endless.run.status, -1);  // a fatal error: 255 as the exit status of the process
    EXPECT_NE(endless.run.out.find("OPT relax: operand sizes still changing after 32 rounds"), std::string::npos)
        << endless.run.out;
}

// OPT autobranch: short branches out of reach become long, long branches within reach short,
// with the cycles of the form assembled; a long branch to an external target stays long.
TEST(M6809Relax, AutobranchBothWays) {
    const Assembly a = assemble(
        " OPT autobranch\n"
        " ORG $1000\n"
        "A1 BRA FAR\n"
        " BEQ FAR\n"
        " BSR FAR\n"
        " BRN FAR\n"
        " LBRA NEAR\n"
        " LBNE NEAR\n"
        " LBSR NEAR\n"
        " BNE A1\n"
        "NEAR NOP\n"
        " RMB 200\n"
        "FAR RTS\n"
        " END\n",
        {"-c"});
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "16 00 DC 10 27 00 D8 17 00 D5 10 21 00 D1 20 06 26 04 8D 02 26 EA 12");
    EXPECT_EQ(code_column(a, 3), "16 00 DC      >");
    EXPECT_EQ(code_column(a, 7), "20 06         <");
    EXPECT_NE(a.line(3).find("[ 5 ]"), std::string::npos) << a.line(3);
    EXPECT_NE(a.line(4).find("[ 6 ]"), std::string::npos) << a.line(4);
    EXPECT_NE(a.line(5).find("[ 9 ]"), std::string::npos) << a.line(5);
    EXPECT_NE(a.line(7).find("[ 3 ]"), std::string::npos) << a.line(7);
    EXPECT_NE(a.line(9).find("[ 7 ]"), std::string::npos) << a.line(9);
    EXPECT_NE(a.listing.find("Sizes Changed -- 00007 (00009)"), std::string::npos);

    const Assembly external = assemble(" OPT autobranch\n XREF EXT\n PSCT\n LBRA EXT\n BRA EXT\n END\n");
    EXPECT_EQ(external.messages(), "");
    EXPECT_EQ(code_column(external, 4), "16 00 00       ");
    EXPECT_EQ(code_column(external, 5), "16 00 00      >");
}

// Without OPT relax the two passes are those of before: forward references stay long, short
// branches short (out of reach is an error), whatever OPT autobranch's neighbour keywords are.
TEST(M6809Relax, OffByDefault) {
    const Assembly a = assemble(
        " ORG $1000\n"
        " LDA VAR\n"
        " LBRA NEAR\n"
        "NEAR BRA FAR\n"
        " RMB 200\n"
        "FAR RTS\n"
        "VAR EQU $40\n"
        " END\n");
    EXPECT_EQ(a.error_texts(), "Branch out of Range;");
    EXPECT_EQ(a.bytes_at(0x1000).substr(0, 20), "B6 00 40 16 00 00 20");
}

// Random programs of sized operands over labels and equates, defined before and after their use,
// at random distances: under OPT autobranch every one assembles without a message (no branch out
// of reach, no label moved between the rounds and pass 2), never larger than the two passes make
// it when they succeed.
TEST(M6809Relax, RandomProgramsSettleWithoutMessages) {
    uint32_t state = 6809;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % n;
    };
    constexpr int LABELS = 8, EQUATES = 6;
    int smaller = 0, mended = 0;
    for (int program = 0; program < 40; ++program) {
        std::string s = " ORG $" + std::to_string(1000 + next(9000)) + "\n";
        std::string equates;
        const char* const values[] = {"0", "3", "-9", "100", "-128", "200", "$40", "$FF", "$1234", "$0100"};
        for (int e = 0; e < EQUATES; ++e) {
            const std::string line = "E" + std::to_string(e) + " EQU " + values[next(10)] + "\n";
            (next(2) ? s : equates) += line;  // before the code or after it
        }
        int label = 0;
        for (int i = 0; i < 60; ++i) {
            if (label < LABELS && next(7) == 0) s += "L" + std::to_string(label++) + " NOP\n";
            // Mostly a label close by (the one before, or one of the next two), sometimes any.
            const int near = std::min(LABELS - 1, std::max(0, label - 1 + static_cast<int>(next(3))));
            const std::string l = "L" + std::to_string(next(4) ? near : static_cast<int>(next(LABELS)));
            const std::string e = "E" + std::to_string(next(EQUATES));
            switch (next(9)) {
            case 0: s += " LDA " + e + "\n"; break;
            case 1: s += " STD " + e + ",Y\n"; break;
            case 2: s += " LDA [" + e + ",U]\n"; break;
            case 3: s += " LEAX " + l + ",PCR\n"; break;
            case 4: s += " BEQ " + l + "\n"; break;
            case 5: s += " LBRA " + l + "\n"; break;
            case 6: s += " BSR " + l + "\n"; break;
            case 7: s += " RMB " + std::to_string(next(program % 3 ? 10 : 90)) + "\n"; break;
            default: s += " JMP " + l + "\n"; break;
            }
        }
        while (label < LABELS) s += "L" + std::to_string(label++) + " NOP\n";
        s += equates + " END\n";
        const Assembly relaxed = assemble(" OPT autobranch\n" + s);
        EXPECT_EQ(relaxed.messages(), "") << s;
        const Assembly two_pass = assemble(s);
        if (!two_pass.messages().empty()) ++mended;
        if (two_pass.messages().empty()) {
            std::size_t relaxed_bytes = 0, two_pass_bytes = 0;
            for (const auto& [address, bytes] : relaxed.image) relaxed_bytes += bytes.size();
            for (const auto& [address, bytes] : two_pass.image) two_pass_bytes += bytes.size();
            EXPECT_LE(relaxed_bytes, two_pass_bytes) << s;
            if (relaxed_bytes < two_pass_bytes) ++smaller;
        }
    }
    // Both kinds occur: programs made smaller, and programs the two passes alone refuse (a
    // branch out of reach) that assemble once branches are sized.
    EXPECT_GT(smaller, 8) << mended;
    EXPECT_GT(mended, 5);
}

}  // namespace
