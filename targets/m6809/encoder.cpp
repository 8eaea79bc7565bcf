// The 6809 instruction assembler: operand classification, the class handlers, and general and
// memory encoding (immediate, direct, extended, extended indirect; indexed is in indexed_mode.cpp).
#include "asmcore/driver/assembler.h"
#include "targets/m6809/classes.h"

namespace {

enum class Mode { immediate, indexed, extended_indirect, direct_or_extended };

// '#' is immediate; a comma in the first word, or an operand that starts with an index-register
// name (LDA X), is indexed; '[' without a comma is extended indirect; the rest is direct or
// extended.
Mode classify_operand(Assembler& as) {
    const char* p = as.stmt.operand_cursor;
    if (*p == '#') return Mode::immediate;
    for (const char* q = p; !is_field_end(*q); ++q)
        if (*q == ',') return Mode::indexed;
    char name[SYMBOL_LENGTH + 1];
    const char* q = p;
    // Only the one-letter names x, y, u, s carry an index-register bit.
    if (scan_symbol_name(q, name) && name[1] == '\0' && char_in_set(name[0], "xXyYuUsS"))
        if (SymbolEntry* sym = find_symbol(as, name))
            if (sym->flags & (SYM_REG_X | SYM_REG_Y | SYM_REG_U | SYM_REG_S)) return Mode::indexed;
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

// [address]: postbyte 9F and a 16-bit address after the indexed-column opcode.
void encode_extended_indirect(Assembler& as, uint8_t indexed_opcode) {
    ++as.stmt.operand_cursor;  // '['
    emit_byte(as, indexed_opcode);
    emit_byte(as, 0x9F);
    evaluate_expression(as);
    emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
    add_cycles(as, 7);
    expect_closing_bracket(as);
}

void encode_immediate_byte(Assembler& as, uint8_t opcode) {
    ++as.stmt.operand_cursor;  // '#'
    emit_byte(as, opcode);
    evaluate_expression(as);
    emit_reloc_byte(as, low_byte(as.eval.last_expr.value));
}

void encode_immediate_word(Assembler& as, uint8_t opcode) {
    ++as.stmt.operand_cursor;  // '#'
    emit_byte(as, opcode);
    evaluate_expression(as);
    emit_reloc_word(as, static_cast<uint16_t>(as.eval.last_expr.value));
}

// opcode is the immediate-column opcode: direct +0x10, indexed +0x20, extended +0x30.
// Direct page is page 0: a fixed value whose bits 8-15 are clear takes the direct form.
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
    evaluate_expression(as);
    const int32_t value = as.eval.last_expr.value;
    if (as.eval.expr_unfixed || (value & 0xFF00) != 0) {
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
// extended +0x70. A '#' is read as part of the address.
void encode_memory(Assembler& as, uint8_t opcode, Mode mode) {
    if (mode == Mode::indexed) {
        encode_indexed(as, static_cast<uint8_t>(opcode + 0x60));
        return;
    }
    if (mode == Mode::extended_indirect) {
        encode_extended_indirect(as, static_cast<uint8_t>(opcode + 0x60));
        return;
    }
    evaluate_expression(as);
    const int32_t value = as.eval.last_expr.value;
    if (as.eval.expr_unfixed || value < 0 || value > 0xFF) {
        emit_byte(as, static_cast<uint8_t>(opcode + 0x70));
        emit_reloc_word(as, static_cast<uint16_t>(value));
        add_cycles(as, 3);
        return;
    }
    emit_byte(as, opcode);
    emit_reloc_byte(as, low_byte(value));
    add_cycles(as, 2);
}

}  // namespace

void add_cycles(Assembler& as, int n) {
    if (as.opt.opt_cycles) as.stmt.line_cycles += n;
}

void assemble_6809_instruction(Assembler& as, uint16_t value, int8_t class_code) {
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
    default:
        fatal_error(as, msg::error_in_mnemonic_table);
    }
}
