// Test support: assembles a small source through both passes statement by statement and
// records, for each pass-2 line, its address column, code bytes and messages.
#pragma once

#include "tests/support/hex_text.h"

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/harness.h"

struct LineResult {
    std::string text;          // the source line
    int32_t line_address = 0;  // after the statement
    uint16_t line_section = 0;
    bool show_value = false;
    std::vector<uint8_t> bytes;  // line_code of pass 2
    std::string messages;        // what pass 2 printed for this line
};

// Runs pass 1 and pass 2 over `source` (lines separated by '\n') on the assembler of `t`,
// with the per-line frame of the line reader (line numbers, per-line state, address wrap)
// and END stopping each pass. Macro queues and INCLUDE are not read.
std::vector<LineResult> assemble_lines(TestAssembler& t, std::string_view source);

