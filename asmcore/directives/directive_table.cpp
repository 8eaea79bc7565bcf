// The 56 directive rows, sorted byte-wise by name; value is the handler number.
#include <array>

#include "asmcore/directives/directives.h"

namespace {

// Fixes the class to CLASS_DIRECTIVE and the last field to 0, so rows differ only in name and
// handler number. Names that share a number are synonyms: endc and endif both carry handler::endif
// and so reach the same handler.
constexpr OpcodeEntry dir(std::string_view name, uint16_t number) { return {name, CLASS_DIRECTIVE, number, 0}; }

// name, handler number
constexpr std::array<OpcodeEntry, DIRECTIVE_COUNT> rows{{
    dir("align", handler::align),   dir("asct", handler::asct),   dir("bsct", handler::bsct),
    dir("bsz", handler::bsz),       dir("comm", handler::comm),   dir("csct", handler::csct),
    dir("direct", handler::direct), dir("dsct", handler::dsct),   dir("else", handler::else_),
    dir("end", handler::end),       dir("endc", handler::endif),  dir("endif", handler::endif),
    dir("endm", handler::endm),     dir("equ", handler::equ),     dir("fail", handler::fail),
    dir("fcb", handler::fcb),       dir("fcc", handler::fcc),     dir("fcn", handler::fcn),
    dir("fcs", handler::fcs),       dir("fdb", handler::fdb),     dir("fill", handler::fill),
    dir("idnt", handler::idnt),     dir("if", handler::if_),      dir("ifc", handler::ifc),
    dir("ifdef", handler::ifdef),   dir("ifeq", handler::ifeq),   dir("ifge", handler::ifge),
    dir("ifgt", handler::ifgt),     dir("ifle", handler::ifle),   dir("iflt", handler::iflt),
    dir("ifnc", handler::ifnc),     dir("ifndef", handler::ifndef), dir("ifne", handler::ifne),
    dir("include", handler::include), dir("includebin", handler::includebin),
    dir("macr", handler::macro),    dir("macro", handler::macro), dir("nam", handler::name),
    dir("name", handler::name),     dir("opt", handler::opt),     dir("org", handler::org),
    dir("pag", handler::page),      dir("page", handler::page),   dir("psct", handler::psct),
    dir("rmb", handler::rmb),       dir("rzb", handler::rzb),     dir("section", handler::section),
    dir("set", handler::set),       dir("spc", handler::spc),     dir("sttl", handler::sttl),
    dir("ttl", handler::ttl),       dir("uncomm", handler::uncomm), dir("width", handler::width),
    dir("xdef", handler::xdef),     dir("xref", handler::xref),   dir("zmb", handler::bsz),
}};

// Checked while compiling, which the constexpr rows allow, so a row inserted out of order stops
// the build. A name sorts before longer names that begin with it: end, endc, endif, endm. A new
// row also needs DIRECTIVE_COUNT raised, or the array has too many initializers.
static_assert(table_is_sorted(rows), "directive table must be sorted byte-wise without duplicates");

}  // namespace

// The extern declaration in directives.h gives this const object external linkage. The span only
// views rows, which has static storage, so the view stays valid for the whole run.
const std::span<const OpcodeEntry> directive_table{rows};
