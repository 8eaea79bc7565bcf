// Operands at the ends of the 32-bit range: the displacement and offset arithmetic must stay
// defined (the sanitizer build checks it) and both passes must give the same length.
#include <gtest/gtest.h>

#include "targets/m68hc11/m68hc11.h"
#include "tests/support/statement_runner.h"

namespace {

TEST(M68HC11ExtremeOperands, StayDefinedAndKeepTheirLength) {
    for (const char* statement : {"BRA -2147483648", "BRA 2147483647", "BRSET $10 $01 -2147483648", "BRCLR 0,X $01 2147483647", "BRSET 0,Y $80 -2147483648", "LDAA -2147483648,Y", "LDAA #-2147483648"}) {
        StatementResult pass1 = assemble_statement(m68hc11_backend, statement, 1);
        StatementResult pass2 = assemble_statement(m68hc11_backend, statement, 2);
        EXPECT_EQ(pass1.length, pass2.length) << statement;
        EXPECT_EQ(static_cast<int32_t>(pass2.bytes.size()), pass2.length) << statement;
        EXPECT_GT(pass2.length, 0) << statement;
    }
}

}  // namespace
