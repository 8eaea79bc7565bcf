// The directive table, the dispatcher and the directive handlers: core, data, conditional
// assembly, macros, options, listing control and inclusion.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "asmcore/driver/backend.h"
#include "asmcore/driver/source_position.h"

struct Assembler;
struct SymbolEntry;

constexpr int DIRECTIVE_COUNT = 56;
constexpr int IF_DEPTH_LIMIT = 16;
constexpr std::size_t MACRO_ARGUMENT_BUFFER = 259;  // all arguments of a call, terminators included
constexpr int MACRO_ARGUMENT_SLOTS = 37;
constexpr std::size_t EXPANDED_LINE_LIMIT = 254;  // as much as the reader takes of a queued line
// Most bytes one BSZ, ZMB, FILL or counted FCC may produce: sixteen times the address space,
// so the location counter stays far from the 32-bit limit and one statement stays cheap.
constexpr int32_t DATA_COUNT_LIMIT = 0x100000;

// Handler numbers carried by the directive rows.
constexpr std::size_t UNIQUE_LABEL_LENGTH = 6;  // a macro's unique label: "." and five digits

namespace handler {
constexpr uint16_t rmb = 0, fcb = 1, fdb = 2, fcc = 3, org = 4, equ = 5, bsz = 6, fill = 7, opt = 8,
                   page = 10, asct = 11, dsct = 12, psct = 13, csct = 14, section = 15, include = 16,
                   xref = 17, xdef = 18, bsct = 19, comm = 20, spc = 21, if_ = 22, else_ = 23,
                   endif = 24, width = 25, macro = 26, endm = 27, end = 28, name = 29, ttl = 30,
                   idnt = 31, fail = 32, sttl = 33, set = 34, uncomm = 35, ifeq = 36, ifne = 37,
                   ifgt = 38, ifge = 39, iflt = 40, ifle = 41, ifc = 42, ifnc = 43;
// The directives of the neighbouring assemblers, from first_added on: unknown under OPT strict,
// and a macro of the same name is called in their place.
constexpr uint16_t first_added = 44;
constexpr uint16_t ifdef = 44, ifndef = 45, fcn = 46, fcs = 47, rzb = 48, align = 49, includebin = 50,
                   direct = 51;
}

extern const std::span<const OpcodeEntry> directive_table;

// END's operand, for the end records.
struct DirectiveState {
    int32_t start_address = 0;
    bool start_given = false;
    uint32_t start_flags = 0;
    SymbolEntry* start_block = nullptr;
};

// Open conditional blocks as a bit stack: bit 0 is the innermost block, a 1 bit means the
// block's current branch is false. Only the lowest if_depth bits are ever set.
struct ConditionalState {
    uint32_t if_mask = 0;
    int if_depth = 0;        // 0 to IF_DEPTH_LIMIT
    bool assembling = true;  // if_mask == 0
    std::array<SourcePosition, IF_DEPTH_LIMIT> opened{};  // the IF line of each open block, outermost first
};

// A run ends (fatal) when its calls have queued more than this many lines in all, or when the
// stored bodies would hold more than this many characters: any macro program ends in seconds.
constexpr int64_t MACRO_EXPANSION_LIMIT = 10'000'000;
constexpr std::size_t MACRO_TEXT_LIMIT = std::size_t{64} << 20;

struct MacroState {
    bool defining_macro = false;
    SymbolEntry* capture_target = nullptr;  // macro whose body is being captured (pass 1), or none
    std::vector<BodyPlace>* capture_places = nullptr;  // ... and where its body lines stand
    SourcePosition definition_opened;       // the MACRO line of the definition being captured
    int32_t unique_counter = 0;
    // Set when an INCLUDE found every file level in use; until reading is back in the
    // command-line file no INCLUDE opens anything (a file including itself more than once
    // would otherwise be read an exponential number of times).
    bool include_overflow = false;
    int definition_level = 0;       // macro level whose lines a running definition takes
    int64_t expanded_lines = 0;     // lines queued by all calls of the run (both passes)
    std::size_t stored_text = 0;    // characters of every stored body
    int64_t expansion_limit = MACRO_EXPANSION_LIMIT;
    std::size_t text_limit = MACRO_TEXT_LIMIT;
};

// Runs the handler of a directive row. In the skipping state only the conditionals act.
void dispatch_directive(Assembler& as, uint16_t handler_number);

// Core directives.
void directive_org(Assembler& as);
void directive_equ(Assembler& as, bool redefinable);  // EQU, SET
void directive_rmb(Assembler& as);
void directive_end(Assembler& as);
void directive_fail(Assembler& as);

// Data definition.
void directive_fcb(Assembler& as);
void directive_fdb(Assembler& as);
void directive_fcc(Assembler& as);
void directive_fcn(Assembler& as);
void directive_fcs(Assembler& as);
void directive_bsz(Assembler& as);  // BSZ, ZMB, RZB
void directive_fill(Assembler& as);
void directive_align(Assembler& as);

// Conditional assembly.
void directive_if(Assembler& as, uint16_t handler_number);  // IF, IFEQ .. IFLE
void directive_ifc(Assembler& as, bool equal_wanted);       // IFC (true), IFNC (false)
void directive_ifdef(Assembler& as, bool defined_wanted);   // IFDEF (true), IFNDEF (false)
void directive_else(Assembler& as);
void directive_endif(Assembler& as);  // ENDIF, ENDC

// Reports, once at the end of the source in pass 2, every conditional block and a macro
// definition still open, at the line that opened it.
void report_open_blocks(Assembler& as);

// Macro processor.
void directive_macro(Assembler& as);  // MACRO, MACR
void directive_endm(Assembler& as);
void capture_line(Assembler& as);
void expand_macro(Assembler& as);

// Options, listing control and inclusion.
void directive_opt(Assembler& as);
// Whether text is a list of known OPT keywords and nothing else (the --opt argument).
bool opt_list_is_valid(Assembler& as, const char* text);
// Every OPT keyword, lower case, in the order they are tried (for the completion of tools).
std::vector<std::string_view> opt_keyword_names();
// Start of a pass: the per-pass options back to their defaults, then the --opt keywords.
void begin_pass_options(Assembler& as);
void directive_page(Assembler& as);  // PAGE, PAG
void directive_spc(Assembler& as);
void directive_width(Assembler& as);
void directive_ttl(Assembler& as);
void directive_sttl(Assembler& as);
void directive_include(Assembler& as);
void directive_includebin(Assembler& as);
// DIRECT n: the back-end's SETDP, where the CPU has one.
void directive_direct(Assembler& as);
