// The directive dispatcher: runs the handler of a directive row, and in the skipping state
// of conditional assembly lets only the conditional directives act.
#include "asmcore/driver/assembler.h"

namespace {

// The thirteen directives that still act inside a false conditional block.
bool runs_while_skipping(uint16_t n) {
    // Nested IFs must run here so that each ENDIF pops its own bit. With IF 0 around IF 1, if_mask
    // goes 1, then binary 10, and the inner ENDIF brings it back to 1. Were the inner IF ignored,
    // that ENDIF would clear the mask and assembly would resume too early.
    switch (n) {
    case handler::if_: case handler::ifeq: case handler::ifne: case handler::ifgt:
    case handler::ifge: case handler::iflt: case handler::ifle: case handler::ifc:
    case handler::ifnc: case handler::ifdef: case handler::ifndef: case handler::else_: case handler::endif:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The skipping state is tested before the handler runs, so an ELSE or ENDIF that changes it
// affects only later statements.
void dispatch_directive(Assembler& as, uint16_t n) {
    if (!as.cond.assembling) {
        if (!runs_while_skipping(n)) return;
    } else {
        // Handlers whose line shows a value turn this on again: RMB does, ORG leaves it off.
        as.stmt.show_value = false;
    }

    switch (n) {
    case handler::rmb: directive_rmb(as); return;
    case handler::fcb: directive_fcb(as); return;
    case handler::fdb: directive_fdb(as); return;
    case handler::fcc: directive_fcc(as); return;
    case handler::org: directive_org(as); return;
    // EQU and SET share one handler; the flag adds SYM_REDEFINABLE and picks the message for a
    // missing label.
    case handler::equ: directive_equ(as, false); return;
    case handler::set: directive_equ(as, true); return;
    case handler::bsz: directive_bsz(as); return;
    case handler::fill: directive_fill(as); return;
    case handler::opt: directive_opt(as); return;
    case handler::page: directive_page(as); return;
    case handler::spc: directive_spc(as); return;
    case handler::width: directive_width(as); return;
    case handler::ttl: directive_ttl(as); return;
    case handler::sttl: directive_sttl(as); return;
    case handler::include: directive_include(as); return;
    case handler::macro: directive_macro(as); return;
    case handler::endm: directive_endm(as); return;
    case handler::end: directive_end(as); return;
    case handler::fail: directive_fail(as); return;

    // Section and linkage handlers also turn on the relocatable object format.
    case handler::asct: directive_select_section(as, 0); return;
    // Section numbers do not follow handler numbers: dsct is handler 12 but section 3.
    case handler::bsct: directive_select_section(as, 1); return;
    case handler::csct: directive_select_section(as, 2); return;
    case handler::dsct: directive_select_section(as, 3); return;
    case handler::psct: directive_select_section(as, 4); return;
    case handler::section: directive_section(as); return;
    case handler::comm: directive_comm(as, false); return;
    case handler::uncomm: directive_comm(as, true); return;
    case handler::xref: directive_xref(as); return;
    case handler::xdef: directive_xdef(as); return;
    case handler::idnt: directive_idnt(as); return;
    case handler::name: directive_name(as); return;

    // The number is passed on because directive_if picks its comparison by it; a variant without a
    // case there would always be false.
    case handler::if_: case handler::ifeq: case handler::ifne: case handler::ifgt:
    case handler::ifge: case handler::iflt: case handler::ifle:
        directive_if(as, n);
        return;
    case handler::ifc: directive_ifc(as, true); return;
    case handler::ifnc: directive_ifc(as, false); return;
    case handler::ifdef: directive_ifdef(as, true); return;
    case handler::ifndef: directive_ifdef(as, false); return;
    case handler::else_: directive_else(as); return;

    case handler::fcn: directive_fcn(as); return;
    case handler::fcs: directive_fcs(as); return;
    // RZB does what BSZ does but keeps its own number, 48, to stay in the range from first_added
    // on that OPT strict makes unknown.
    case handler::rzb: directive_bsz(as); return;
    case handler::align: directive_align(as); return;
    case handler::includebin: directive_includebin(as); return;
    case handler::direct: directive_direct(as); return;
    case handler::endif: directive_endif(as); return;

    // Number 9, for example, lies unused between opt and page and would end here, though only
    // while assembling: in the skipping state an unknown number has already returned above.
    default:
        // A row carrying a number no handler has: the table itself is corrupt.
        fatal_error(as, msg::pseudo_error);
    }
}
