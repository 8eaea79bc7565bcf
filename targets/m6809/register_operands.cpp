// 6809 register operands: the register-pair postbyte of TFR and EXG, and the register masks of
// PSHS, PSHU, PULS and PULU.
#include "asmcore/driver/assembler.h"
#include "asmcore/driver/backend_support.h"
#include "targets/m6809/classes.h"

namespace {

constexpr uint8_t PSHS = 0x34, PULS = 0x35, PSHU = 0x36, PULU = 0x37;

// Takes the character at p (the separator after a register), unless the operand field ends.
char take_character(const char*& p) {
    const char c = *p;
    if (!is_field_end(c)) ++p;
    return c;
}

// The zero register of the 6309 is of either size.
bool is_word_register(int code) { return code >= REG_D && code <= REG_V; }
bool is_byte_register(int code) { return (code >= REG_A && code <= REG_DP) || code == REG_E || code == REG_F; }

struct StackedRegister {
    uint8_t mask;
    int8_t cycles;
};

// By register code: the bit of the PSH/PUL mask and the cycles of pushing or pulling it.
constexpr StackedRegister stacked_registers[] = {
    {0x06, 2},  // D (A and B)
    {0x10, 2},  // X
    {0x20, 2},  // Y
    {0x40, 2},  // U
    {0x40, 2},  // S
    {0x80, 2},  // PC
    {0x00, 0},  // (6, 7: no register)
    {0x00, 0},
    {0x02, 1},  // A
    {0x04, 1},  // B
    {0x01, 1},  // CC
    {0x08, 1},  // DP
};

// The stack pointer an instruction cannot name in its own list.
const char* own_stack_message(uint8_t opcode, int reg) {
    if (reg == REG_S && opcode == PSHS) return msg::cant_push_s_on_s;
    if (reg == REG_S && opcode == PULS) return msg::cant_pull_s_from_s;
    if (reg == REG_U && opcode == PSHU) return msg::cant_push_u_on_u;
    if (reg == REG_U && opcode == PULU) return msg::cant_pull_u_from_u;
    return nullptr;
}

// A register of a TFR/EXG pair (the 6309's too, when they are on): CCR also names CC.
int recognise_pair_register(const Assembler& as, const char* p) {
    const int reg = recognise_register(as, p);
    if (reg == REG_NONE && names_ccr(as, p)) return REG_CC;
    return reg;
}

}  // namespace

// TFR/EXG r1,r2 (and the 6309's ADDR..CMPR): postbyte r1 * 16 + r2; any fault gives the
// postbyte 00.
void encode_register_pair(Assembler& as, uint8_t opcode, bool sizes_may_differ) {
    const char*& p = as.stmt.operand_cursor;
    emit_byte(as, opcode);
    const char* fault = nullptr;
    const char* unknown = nullptr;  // the name that is no register
    const int first = recognise_pair_register(as, p);
    if (first == REG_NONE) unknown = p;
    p = skip_register_name(p);
    int second = REG_NONE;
    if (first == REG_NONE) {
        fault = msg::register_name_required;
    } else if (take_character(p) != ',') {
        fault = msg::missing_comma;
    } else {
        second = recognise_pair_register(as, p);
        if (second == REG_NONE) unknown = p;
        p = skip_register_name(p);
        if (second == REG_NONE)
            fault = msg::register_name_required;
        else if (first == REG_PCR || second == REG_PCR)
            fault = msg::pcr_illegal_here;
        else if (!sizes_may_differ && ((is_word_register(first) && is_byte_register(second)) ||
                 (is_byte_register(first) && is_word_register(second))))
            fault = msg::register_size_mismatch;
    }
    if (fault == msg::register_name_required && !h6309_enabled(as) && names_6309_register(unknown)) {
        report_error_detail(as, fault, msg::detail_cpu_register, static_cast<int>(skip_register_name(unknown) - unknown),
                            unknown, "6309", "h6309");
        emit_byte(as, 0x00);
        return;
    }
    if (fault) {
        report_error(as, fault);
        emit_byte(as, 0x00);
        return;
    }
    emit_byte(as, static_cast<uint8_t>(first * 16 + second));
}

// PSHS/PSHU/PULS/PULU list: the mask of the named registers; a register that cannot be stacked
// here is reported and left out.
void encode_register_list(Assembler& as, uint8_t opcode) {
    const char*& p = as.stmt.operand_cursor;
    if (is_line_end(*p)) {
        report_error(as, msg::register_list_required);
        return;
    }
    emit_byte(as, opcode);
    uint8_t mask = 0;
    char separator;
    do {
        int reg = recognise_register(p);  // the 6309's registers are not stacked by PSH/PUL
        if (reg == REG_NONE && names_ccr(as, p)) reg = REG_CC;
        if (reg == REG_NONE || reg == REG_PCR) {
            report_error(as, msg::illegal_register_name);
        } else if (const char* own = own_stack_message(opcode, reg)) {
            report_error(as, own);
        } else {
            mask |= stacked_registers[reg].mask;
            add_cycles(as, stacked_registers[reg].cycles);
        }
        p = skip_register_name(p);
        separator = take_character(p);
    } while (separator == ',');
    emit_byte(as, mask);
}
