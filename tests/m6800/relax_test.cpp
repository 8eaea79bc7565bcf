// OPT relax and OPT autobranch on the 6800/6801: forward page-0 addresses in the direct form
// (JSR only once OPT z01 gives it one), and short branches out of reach as JMP, JSR or the
// opposite branch over a JMP.
#include <gtest/gtest.h>

#include "targets/m6800/m6800.h"
#include "tests/support/program_fixture.h"

namespace {

Assembly assemble_6800(const std::string& source, const std::vector<std::string>& options = {}) {
    return assemble_with(m6800_backend, "vork6800", source, options);
}

TEST(M6800Relax, ForwardPageZeroAddressesTakeTheDirectForm) {
    const std::string body =
        " ORG $1000\n"
        "L1 LDAA VAR\n"
        "L2 STAA VAR\n"
        "L3 LDX WORD\n"   // out of page 0
        "L4 JSR VAR\n"    // no direct JSR on the 6800
        "L5 CLR VAR\n"    // no direct form
        "L6 LDAA >VAR\n"  // forced
        " OPT z01\n"
        "L7 JSR VAR\n"
        "WORD EQU $1234\n"
        " ORG $40\n"
        "VAR RMB 1\n"
        " END\n";
    EXPECT_EQ(assemble_6800(body).bytes_at(0x1000), "B6 00 40 B7 00 40 FE 12 34 BD 00 40 7F 00 40 B6 00 40 BD 00 40");
    const Assembly a = assemble_6800(" OPT relax\n" + body);
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "96 40 97 40 FE 12 34 BD 00 40 7F 00 40 B6 00 40 9D 40");
    EXPECT_NE(a.listing.find("  Sizes Changed -- 00003 (00010)"), std::string::npos) << a.listing;
}

TEST(M6800Relax, AutobranchOutOfReachJumps) {
    const Assembly a = assemble_6800(
        " OPT autobranch\n"
        " ORG $1000\n"
        "BACK BRA FAR\n"  // JMP
        " BEQ FAR\n"      // BNE over a JMP
        " BSR FAR\n"      // JSR
        " BNE NEAR\n"     // within reach: stays
        "NEAR RMB 200\n"
        "FAR BCS BACK\n"  // backward out of reach: BCC over a JMP
        " END\n",
        {"-c"});
    EXPECT_EQ(a.messages(), "");
    EXPECT_EQ(a.bytes_at(0x1000), "7E 10 D5 26 03 7E 10 D5 BD 10 D5 26 00");
    EXPECT_EQ(a.bytes_at(0x10D5), "24 03 7E 10 00");
    // The cycles of the instructions assembled: JMP 3, BNE and JMP 4 + 3, JSR 9.
    EXPECT_NE(a.line(3).find("7E 10 D5      > [ 3 ]"), std::string::npos) << a.line(3);
    EXPECT_NE(a.line(4).find("26 03 7E 10 D5> [ 7 ]"), std::string::npos) << a.line(4);
    EXPECT_NE(a.line(5).find("BD 10 D5      > [ 9 ]"), std::string::npos) << a.line(5);
    EXPECT_NE(a.line(6).find("26 00           [ 4 ]"), std::string::npos) << a.line(6);
    EXPECT_NE(a.listing.find("  Sizes Changed -- 00004 (00008)"), std::string::npos) << a.listing;

    // After OPT z01 the 6801's figures: BNE 3 and JMP 3.
    const Assembly z01 = assemble_6800(" OPT z01,autobranch\n ORG $1000\n BEQ FAR\n RMB 200\nFAR RTS\n END\n", {"-c"});
    EXPECT_EQ(z01.bytes_at(0x1000), "26 03 7E 10 CD");
    EXPECT_NE(z01.line(3).find("26 03 7E 10 CD> [ 6 ]"), std::string::npos) << z01.line(3);
}

}  // namespace
