// Operands at the ends of the 32-bit range: the displacement and offset arithmetic must stay
// defined (the sanitizer build checks it) and both passes must give the same length.
#include <gtest/gtest.h>

#include "targets/m6809/m6809.h"
#include "tests/support/statement_runner.h"

namespace {

TEST(M6809ExtremeOperands, StayDefinedAndKeepTheirLength) {
    for (const char* statement : {"BRA -2147483648", "BRA 2147483647", "LBRA -2147483648", "LBEQ 2147483647", "LDA -2147483648,PCR", "LDA 2147483647,PCR", "LDA [-2147483648,PCR]", "LDA -2147483648,X", "LDA 2147483647,PC", "LEAX -2147483648,Y"}) {
        StatementResult pass1 = assemble_statement(m6809_backend, statement, 1);
        StatementResult pass2 = assemble_statement(m6809_backend, statement, 2);
        EXPECT_EQ(pass1.length, pass2.length) << statement;
        EXPECT_EQ(static_cast<int32_t>(pass2.bytes.size()), pass2.length) << statement;
        EXPECT_GT(pass2.length, 0) << statement;
    }
}

}  // namespace
