// Test support: assemble one instruction statement in isolation and collect its bytes, length,
// cycle figure and messages.
#pragma once

#include "tests/support/hex_text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "asmcore/driver/assembler.h"

struct StatementResult {
    std::vector<uint8_t> bytes;        // pass 2 only
    int32_t length = 0;                // location counter advance
    int cycles = 0;                    // with the cycle option on
    std::vector<std::string> errors;   // texts after "ERROR  - " (pass 2 only)
    std::vector<std::string> warnings; // texts after "Warning - "
};

// Assembles `statement` (operation and operand, no label) at `address` in the given pass with a
// fresh assembler; `setup` may enter symbols first.
StatementResult assemble_statement(const Backend& backend, std::string_view statement, int pass = 2,
                                   int32_t address = 0x1000,
                                   const std::function<void(Assembler&)>& setup = {});

