// The 6809 instruction assembler: operand classification, the class handlers, and general and
// memory encoding (immediate, direct, extended, extended indirect; indexed is in indexed_mode.cpp).
#include <cstdint>

#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m6809/classes.h"

namespace {

enum class Mode { immediate, indexed, extended_indirect, direct_or_extended };

// '#' is immediate; a comma in the first word, or an operand that starts with an index-register
// name (LDA X, past a forcing '<' or '>'), is indexed; '[' without a comma is extended
// indirect; the rest is direct or extended.
Mode classify_operand(Assembler& as) {
    const char* p = as.stmt.operand_cursor;
    if (*p == '#') return Mode::immediate;
    for (const char* q = p; !is_field_end(*q); ++q)
        if (*q == ',') return Mode::indexed;
    const char* q = (*p == '<' || *p == '>') ? p + 1 : p;
    if (find_register(as, q, SYM_REG_X | SYM_REG_Y | SYM_REG_U | SYM_REG_S)) return Mode::indexed;
    if (*p == '[') return Mode::extended_indirect;
    return Mode::direct_or_extended;
}

void expect_closing_bracket(Assembler& as) {
    const char*& p = as.stmt.operand_cursor;
    if (*p == ']') {
        ++p;
        return;
    }
    report_error(as, msg::missing_bracket);
}

void require_operand(Assembler& as, bool present) {
    if (!present) report_error(as, msg::instruction_requires_operand_lc);
}

// An operand evaluated ahead of the bytes before it: the mask of AIM..TIM.
struct Operand {
    ExprValue value;
    bool unfixed;
};

// The opcode, then the mask when there is one, with its own relocation; the operand evaluated
// last stays the one the emitters see afterwards.
void emit_opcode_and_mask(Assembler& as, uint8_t opcode, const Operand* mask) {
    emit_byte(as, opcode);
    if (!mask) return;
    const ExprValue address = as.eval.last_expr;
    const bool unfixed = as.eval.expr_unfixed;
    as.eval.last_expr = mask->value;
    as.eval.expr_unfixed = mask->unfixed;
    emit_reloc_byte(as, low_byte(mask->value.value));
    as.eval.last_expr = address;
    as.eval.expr_unfixed = unfixed;
}

// [address]: postbyte 9F and a 16-bit address after the indexed-column opcode. The address is
// always 16 bits: '>' may ask for that, '<' not.
void encode_extended_indirect(Assembler& as, uint8_t indexed_opcode, const Operand* mask = nullptr) {
    ++as.stmt.operand_cursor;  // '['
    emit_opcode_and_mask(as, indexed_opcode, mask);
    emit_byte(as, 0x9F);
    if (const ForcedForm forced = read_forced_form(as); forced == ForcedForm::short_form)
        refuse_forced_form(as, forced);
    require_operand(as, evaluate_expression(as));
    emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
    add_cycles(as, 7);
    expect_closing_bracket(as);
}

void encode_immediate_byte(Assembler& as, uint8_t opcode) {
    ++as.stmt.operand_cursor;  // '#'
    emit_byte(as, opcode);
    require_operand(as, evaluate_expression(as));
    const int32_t value = as.eval.last_expr.value;
    check_byte_value(as, false, msg::value_truncated, value, -128);
    emit_reloc_byte(as, low_byte(value));
}

void encode_immediate_word(Assembler& as, uint8_t opcode) {
    ++as.stmt.operand_cursor;  // '#'
    emit_byte(as, opcode);
    require_operand(as, evaluate_expression(as));
    emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
}

// Whether an address just evaluated, after the prefix `forced`, takes the direct form. Unforced,
// a fixed value takes it when in_page says it lies in the page SETDP declared.
// Before the first SETDP or DIRECT of the pass the program manages DP itself, and '<' takes the
// low byte of any address (not under OPT strict).
bool direct_form(Assembler& as, ForcedForm forced, bool in_page) {
    if (forced == ForcedForm::short_form && !as.opt.direct_page_declared && !as.opt.strict) return true;
    return choose_direct_form(as, forced, true, in_page, as.opt.direct_page);
}

// opcode is the immediate-column opcode: direct +0x10, indexed +0x20, extended +0x30.
// Unforced, a fixed value whose bits 8-15 are the direct page takes the direct form.
void encode_general(Assembler& as, uint8_t opcode, Mode mode) {
    switch (mode) {
    case Mode::immediate:
        encode_immediate_byte(as, opcode);
        return;
    case Mode::indexed:
        encode_indexed(as, static_cast<uint8_t>(opcode + 0x20));
        return;
    case Mode::extended_indirect:
        encode_extended_indirect(as, static_cast<uint8_t>(opcode + 0x20));
        return;
    case Mode::direct_or_extended:
        break;
    }
    const ForcedForm forced = read_forced_form(as);
    require_operand(as, evaluate_expression(as));
    const int32_t value = as.eval.last_expr.value;
    if (!direct_form(as, forced, (value & 0xFF00) == as.opt.direct_page << 8)) {
        emit_byte(as, static_cast<uint8_t>(opcode + 0x30));
        emit_reloc_word(as, static_cast<uint16_t>(value));
        add_cycles(as, 3);
        return;
    }
    emit_byte(as, static_cast<uint8_t>(opcode + 0x10));
    emit_reloc_byte(as, low_byte(value));
    add_cycles(as, 2);
}

// Read-modify-write and JMP rows: opcode is the direct form (00-0F); indexed +0x60,
// extended +0x70. A '#' is read as part of the address. Unforced, a fixed address of the
// direct page takes the direct form.
// mask: the 6309's AIM, OIM, EIM and TIM, whose mask byte follows the opcode (null for the
// others).
void encode_memory(Assembler& as, uint8_t opcode, Mode mode, const Operand* mask = nullptr) {
    if (mode == Mode::indexed && mask) {
        add_cycles(as, 2);
        emit_opcode_and_mask(as, static_cast<uint8_t>(opcode + 0x60), mask);
        encode_index_postbyte(as);
        return;
    }
    if (mode == Mode::indexed) {
        encode_indexed(as, static_cast<uint8_t>(opcode + 0x60));
        return;
    }
    if (mode == Mode::extended_indirect) {
        encode_extended_indirect(as, static_cast<uint8_t>(opcode + 0x60), mask);
        return;
    }
    const ForcedForm forced = read_forced_form(as);
    require_operand(as, evaluate_expression(as));
    const int32_t value = as.eval.last_expr.value;
    if (!direct_form(as, forced, (value & ~0xFF) == as.opt.direct_page << 8)) {
        emit_opcode_and_mask(as, static_cast<uint8_t>(opcode + 0x70), mask);
        emit_reloc_word(as, static_cast<uint16_t>(value));
        add_cycles(as, 3);
        return;
    }
    emit_opcode_and_mask(as, opcode, mask);
    emit_reloc_byte(as, low_byte(value));
    add_cycles(as, 2);
}

// AIM, OIM, EIM, TIM #mask,address: the memory forms of the read-modify-write rows with the
// mask between the opcode and the address. Without its '#' the mask is reported, and read as
// one all the same, so that the instruction keeps its length.
void encode_immediate_memory(Assembler& as, uint8_t opcode) {
    const char*& p = as.stmt.operand_cursor;
    if (*p == '#')
        ++p;
    else
        report_error(as, msg::immediate_operand_required);
    require_operand(as, evaluate_expression(as));
    const Operand mask{as.eval.last_expr, as.eval.expr_unfixed};
    check_byte_value(as, false, msg::value_truncated, mask.value.value, -128);
    if (*p == ',')
        ++p;
    else
        report_error(as, msg::missing_comma);
    encode_memory(as, opcode, classify_operand(as), &mask);
}

// LDQ: the 32-bit immediate form CD (high word first) on page 0; the others on page 0x10.
void encode_load_quad(Assembler& as, uint8_t opcode, Mode mode) {
    if (mode != Mode::immediate) {
        emit_byte(as, 0x10);
        encode_general(as, static_cast<uint8_t>(opcode - 0x10), mode);
        return;
    }
    ++as.stmt.operand_cursor;  // '#'
    emit_byte(as, 0xCD);
    // Any 32-bit value is whole here: no truncation to the address space.
    const int32_t address_limit = as.eval.address_limit;
    as.eval.address_limit = INT32_MAX;
    const bool present = evaluate_expression(as);
    as.eval.address_limit = address_limit;
    require_operand(as, present);
    const uint32_t value = static_cast<uint32_t>(as.eval.last_expr.value);
    if (is_relocatable_value(as.eval.last_expr)) {
        // The relocation belongs to the low word; the high word of an address is 0.
        emit_word(as, 0);
        emit_reloc_word(as, static_cast<uint16_t>(value));
        return;
    }
    emit_word(as, static_cast<uint16_t>(value >> 16));
    emit_word(as, static_cast<uint16_t>(value));
}

// SETDP n: the page DP is declared to hold, for the choice of direct forms from here on. A value
// not known yet is refused in both passes alike, so that both choose the same forms.
void set_direct_page(Assembler& as) {
    as.opt.direct_page_declared = true;
    if (!evaluate_expression(as)) {
        report_error(as, msg::instruction_requires_operand_lc);
        return;
    }
    if (as.eval.expr_unfixed) {
        report_error(as, msg::illegal_forward_reference);
        return;
    }
    const int32_t page = as.eval.last_expr.value;
    if (page < 0 || page > 0xFF) {
        report_error(as, msg::direct_page_out_of_range);
        return;
    }
    as.opt.direct_page = static_cast<uint8_t>(page);
}

}  // namespace

void m6809::add_cycles(Assembler& as, int n) {
    if (as.opt.opt_cycles) as.stmt.line_cycles += n;
}

namespace {

void encode_instruction(Assembler& as, uint16_t value, int8_t class_code) {
    const uint8_t opcode = static_cast<uint8_t>(value & 0xFF);
    switch (class_code) {
    case CL_INHERENT:
        emit_byte(as, opcode);
        return;
    case CL_INHERENT_PREBYTE:
        emit_byte(as, 0x10);
        emit_byte(as, opcode);
        return;
    case CL_INHERENT_11:
        emit_byte(as, 0x11);
        emit_byte(as, opcode);
        return;
    case CL_BRANCH:
    case CL_LONG_BRANCH_10:
    case CL_LONG_BRANCH:
        encode_branch(as, opcode, class_code);
        return;
    case CL_REGISTER_PAIR:
        encode_register_pair(as, opcode);
        return;
    case CL_REGISTER_LIST:
        encode_register_list(as, opcode);
        return;
    case CL_SET_DIRECT_PAGE:
        set_direct_page(as);
        return;
    case CL_INTER_REGISTER:
        emit_byte(as, 0x10);
        encode_register_pair(as, opcode, true);
        return;
    case CL_BLOCK_TRANSFER:
        encode_block_transfer(as, opcode);
        return;
    case CL_BIT_TRANSFER:
        encode_bit_transfer(as, opcode);
        return;
    case CL_IMMEDIATE_MEMORY:
        encode_immediate_memory(as, opcode);
        return;
    default:
        break;
    }

    const Mode mode = classify_operand(as);
    switch (class_code) {
    case CL_GENERAL:
        encode_general(as, opcode, mode);
        return;
    case CL_IMMEDIATE:
        if (mode != Mode::immediate) {
            report_error(as, msg::immediate_operand_required);
            return;
        }
        encode_immediate_byte(as, opcode);
        return;
    case CL_STORE:
        if (mode == Mode::immediate) {
            report_error(as, msg::immediate_addressing_illegal);
            return;
        }
        encode_general(as, static_cast<uint8_t>(opcode - 0x10), mode);
        return;
    case CL_STORE_10:
        if (mode == Mode::immediate) {
            report_error(as, msg::immediate_addressing_illegal);
            return;
        }
        emit_byte(as, 0x10);
        encode_general(as, static_cast<uint8_t>(opcode - 0x10), mode);
        return;
    case CL_GENERAL_10:
    case CL_GENERAL_11:
        emit_byte(as, class_code == CL_GENERAL_10 ? 0x10 : 0x11);
        [[fallthrough]];
    case CL_WORD:
        if (mode == Mode::immediate)
            encode_immediate_word(as, opcode);
        else
            encode_general(as, opcode, mode);
        return;
    case CL_LOAD_EFFECTIVE:
        if (mode != Mode::indexed) {
            report_error(as, msg::indexed_addressing_required);
            return;
        }
        encode_indexed(as, opcode);
        return;
    case CL_MEMORY:
        encode_memory(as, opcode, mode);
        return;
    case CL_LOAD_QUAD:
        encode_load_quad(as, opcode, mode);
        return;
    case CL_GENERAL_11_BYTE:
        emit_byte(as, 0x11);
        encode_general(as, opcode, mode);
        return;
    case CL_STORE_11:
        if (mode == Mode::immediate) {
            report_error(as, msg::immediate_addressing_illegal);
            return;
        }
        emit_byte(as, 0x11);
        encode_general(as, static_cast<uint8_t>(opcode - 0x10), mode);
        return;
    case CL_IMMEDIATE_11:
        if (mode != Mode::immediate) {
            report_error(as, msg::immediate_operand_required);
            return;
        }
        emit_byte(as, 0x11);
        encode_immediate_byte(as, opcode);
        return;
    default:
        fatal_error(as, msg::error_in_mnemonic_table);
    }
}

}  // namespace

// The cycles above are the 6809's. Once OPT h6309 was given in the run the listing shows the
// 6309's figure of the bytes assembled instead, in emulation mode, or in native mode from the
// OPT native line on (the code bytes are kept for the listing in pass 2, the pass that lists).
void assemble_6809_instruction(Assembler& as, uint16_t value, int8_t class_code) {
    const int first = as.emit.line_code_count;
    encode_instruction(as, value, class_code);
    if (!as.opt.opt_cycles || !(as.opt.cpu_modes & CPU_MODE_SECONDARY) || as.emit.line_code_count <= first) return;
    const bool native = (as.opt.cpu_modes_this_pass & H6309_MODE_NATIVE) != 0;
    if (int n = h6309_cycles(&as.emit.line_code[static_cast<std::size_t>(first)],
                             static_cast<std::size_t>(as.emit.line_code_count - first), native))
        as.stmt.line_cycles = n;
}
