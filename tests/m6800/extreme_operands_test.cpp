// Operands at the ends of the 32-bit range: the displacement and offset arithmetic must stay
// defined (the sanitizer build checks it) and both passes must give the same length.
#include <gtest/gtest.h>

#include "targets/m6800/m6800.h"
#include "tests/support/statement_runner.h"

namespace {

TEST(M6800ExtremeOperands, StayDefinedAndKeepTheirLength) {
    for (const char* statement : {"BRA -2147483648", "BRA 2147483647", "BSR -2147483648", "LDAA -2147483648,X", "JMP 2147483647,X", "LDAA #-2147483648"}) {
        StatementResult pass1 = assemble_statement(m6800_backend, statement, 1);
        StatementResult pass2 = assemble_statement(m6800_backend, statement, 2);
        EXPECT_EQ(pass1.length, pass2.length) << statement;
        EXPECT_EQ(static_cast<int32_t>(pass2.bytes.size()), pass2.length) << statement;
        EXPECT_GT(pass2.length, 0) << statement;
    }
}

}  // namespace
