// The state of one assembly run. Every module owns its own record; nothing else is mutable
// and global, so a test can run as many assemblies in one process as it likes.
#pragma once

#include "asmcore/directives/directives.h"
#include "asmcore/driver/backend.h"
#include "asmcore/driver/driver.h"
#include "asmcore/driver/messages.h"
#include "asmcore/driver/operand_sizes.h"
#include "asmcore/output/output.h"
#include "asmcore/symbols/expression.h"
#include "asmcore/symbols/sections.h"
#include "asmcore/symbols/symbols.h"

struct Assembler {
    Environment env;
    const Backend* backend = nullptr;
    RunState run;
    OptionState opt;
    InputState input;
    StatementState stmt;
    DiagnosticState diag;
    SymbolState symbols;
    EvaluatorState eval;
    SectionState sections;
    DirectiveState directives;
    ConditionalState cond;
    MacroState macros;
    EmitterState emit;
    ListingState listing;
    RelaxState relax;
};
