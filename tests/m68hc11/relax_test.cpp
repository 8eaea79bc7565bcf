// OPT relax and OPT autobranch on the 68HC11: forward page-0 addresses in the direct form (the
// Y-register rows after their prebyte), and short branches out of reach as JMP, JSR or the
// opposite branch over a JMP.
#include <gtest/gtest.h>

#include "targets/m68hc11/m68hc11.h"
#include "tests/support/program_fixture.h"

namespace {

Assembly assemble_hc11(const std::string& source, const std::vector<std::string>& options = {}) {
    return assemble_with(m68hc11_backend, "vork68hc11", source, options);
}

TEST(M68hc11Relax, ForwardPageZeroAddressesTakeTheDirectForm) {
    const std::string body =
        " ORG $1000\n"
        "L1 LDAA VAR\n"
        "L2 LDY VAR\n"
        "L3 JSR VAR\n"
        "L4 CLR VAR\n"  // no direct form
        "L5 LDX <VAR\n"
        "L6 LDD WORD\n"
        "WORD EQU $1234\n"
        " ORG $40\n"
        "VAR RMB 2\n"
        " END\n";
    EXPECT_EQ(assemble_hc11(body).bytes_at(0x1000), "B6 00 40 18 FE 00 40 BD 00 40 7F 00 40 DE 40 FC 12 34");
    const Assembly a = assemble_hc11(" OPT relax\n" + body);
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "96 40 18 DE 40 9D 40 7F 00 40 DE 40 FC 12 34");
    EXPECT_NE(a.listing.find("  Sizes Changed -- 00003 (00005)"), std::string::npos) << a.listing;
}

TEST(M68hc11Relax, AutobranchOutOfReachJumps) {
    const Assembly a = assemble_hc11(
        " OPT autobranch\n"
        " ORG $1000\n"
        "BACK BRA FAR\n"  // JMP
        " BEQ FAR\n"      // BNE over a JMP
        " BSR FAR\n"      // JSR
        " BRN NEAR\n"     // never branches: stays short
        " BNE NEAR\n"     // within reach: stays
        "NEAR RMB 200\n"
        "FAR BCS BACK\n"  // backward out of reach: BCC over a JMP
        " END\n",
        {"-c"});
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "7E 10 D7 26 03 7E 10 D7 BD 10 D7 21 02 26 00");
    EXPECT_EQ(a.bytes_at(0x10D7), "24 03 7E 10 00");
    // The cycles of the instructions assembled: JMP 3, BNE and JMP 3 + 3, JSR 6.
    EXPECT_NE(a.line(3).find("7E 10 D7      > [ 3 ]"), std::string::npos) << a.line(3);
    EXPECT_NE(a.line(4).find("26 03 7E 10 D7> [ 6 ]"), std::string::npos) << a.line(4);
    EXPECT_NE(a.line(5).find("BD 10 D7      > [ 6 ]"), std::string::npos) << a.line(5);
    EXPECT_NE(a.listing.find("  Sizes Changed -- 00004 (00009)"), std::string::npos) << a.listing;

    // Without OPT autobranch the branch out of reach is an error, as it always was.
    EXPECT_EQ(assemble_hc11(" ORG $1000\n BRA FAR\n RMB 200\nFAR RTS\n END\n").error_texts(), "Branch out of Range;");
}

}  // namespace
