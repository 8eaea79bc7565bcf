// PLACEHOLDER: a decimal-only evaluator so the skeleton links; replaced by the real one.
#include <algorithm>
#include <cstring>

#include "asmcore/driver/assembler.h"

bool evaluate_expression(Assembler& as) {
    const char*& p = as.stmt.operand_cursor;
    as.eval.last_expr = ExprValue{};
    if (*p == '#') ++p;
    if (*p < '0' || *p > '9') return false;
    int32_t v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    as.eval.last_expr.value = v;
    return true;
}

