// The relocatable object file: "R2" header and body records and the "R9" end record, each a
// line of hexadecimal bytes led by its length and closed by a ones'-complement checksum.
#include <algorithm>
#include <cstring>

#include "asmcore/driver/assembler.h"
#include "asmcore/output/ro_records.h"

namespace {

using namespace ro;
using ro::RecordBody;

static_assert(MAX_BODY <= OBJECT_PAYLOAD_SIZE);
static_assert(MAX_CODE_BYTES == CODE_RECORD_SIZE);

constexpr uint32_t IN_BLOCK_BITS = SYM_IN_COMM | SYM_IN_UNCOMM;
constexpr uint32_t NUMBERED_BITS = SYM_EXTERNAL | SYM_PUBLIC | SYM_COMM_BLOCK | SYM_UNCOMM_BLOCK;

bool writing(const Assembler& as) { return as.run.pass == 2 && as.emit.object_file; }

// The UNCOMM block being assembled into, or none: its bytes and fields count from the block.
const SymbolEntry* uncomm_block_in_use(const Assembler& as) {
    const SectionState& sec = as.sections;
    return sec.in_block && sec.block_is_uncomm ? sec.current_block : nullptr;
}

void write_record(Assembler& as, char letter, const RecordBody& body) {
    char line[MAX_LINE];
    as.emit.object_file->write(line, format_record(letter, body, line));
}

// Symbol records carry the name as the symbol table holds it (at most 16 characters).
void symbol_name(RecordBody& body, const SymbolEntry& sym) {
    body.text(std::string_view(sym.name, strnlen(sym.name, SYMBOL_LENGTH)));
}

void write_symbol_record(Assembler& as, uint8_t subtype, const RecordBody& fields) {
    write_r2_record(as, TYPE_SYMBOL, subtype, fields.view());
}

// Every external, public and block symbol gets the next number, in ascending name order.
void number_symbols(Assembler& as) {
    uint32_t next = 0;
    for (SymbolEntry* sym : symbols_in_order(as)) {
        if (!(sym->flags & NUMBERED_BITS)) continue;
        if (next > UINT16_MAX) fatal_error(as, msg::too_many_object_symbols);
        sym->object_index = static_cast<uint16_t>(next++);
    }
    as.emit.next_object_index = static_cast<uint16_t>(next);
}

}  // namespace

void write_r2_record(Assembler& as, uint8_t type, uint8_t subtype, std::span<const uint8_t> payload) {
    if (!writing(as)) return;
    RecordBody body;
    body.byte(type);
    body.byte(subtype);
    // Callers keep within MAX_SUBTYPED_FIELDS; anything longer is cut rather than overflow the length.
    body.data(payload.first(std::min(payload.size(), MAX_SUBTYPED_FIELDS)));
    write_record(as, '2', body);
}

void write_text_record(Assembler& as, uint8_t type, uint8_t subtype, std::string_view text) {
    if (!writing(as)) return;
    RecordBody body;
    body.byte(type);
    body.byte(subtype);
    body.text(text);
    write_record(as, '2', body);
}

// A code record of the section in use (type 4; inside a COMM block with the block offsets as
// addresses) or of the UNCOMM block in use (type 5), then the tags of its bytes.
void write_relocatable_code(Assembler& as, const CodeRecord& record) {
    if (!writing(as) || record.count <= 0) return;
    std::size_t n = static_cast<std::size_t>(std::min(record.count, CODE_RECORD_SIZE));
    uint32_t address = static_cast<uint32_t>(record.start);

    RecordBody code;
    if (const SymbolEntry* block = uncomm_block_in_use(as)) {
        code.byte(TYPE_BLOCK_CODE);
        code.word(block->object_index);
    } else {
        code.byte(TYPE_SECTION_CODE);
        code.byte(static_cast<uint8_t>(as.sections.current_section & SECTION_MASK));
    }
    code.longword(address);
    code.data(std::span<const uint8_t>(record.bytes.data(), n));
    write_record(as, '2', code);

    RecordBody tags;
    tags.byte(TYPE_RELOCATION);
    tags.byte(RELOCATION_TAGS);
    tags.longword(address);
    tags.data(std::span<const uint8_t>(record.tags.data(), n));
    write_record(as, '2', tags);
}

// The field at location_counter that the code records leave out, described from last_expr.
void write_reference_record(Assembler& as, bool word, uint16_t addend) {
    const ExprValue& e = as.eval.last_expr;
    RefKind kind{RefTarget::external, word, false};
    const SymbolEntry* target;
    if (e.flags & IN_BLOCK_BITS) {
        // A block-relative value without its block (an EQU of it outside the block) has no
        // block number to carry: no record is made up for it.
        if (!e.block) {
            report_error(as, msg::block_value_without_block);
            return;
        }
        kind.target = RefTarget::block;
        target = e.block;
    } else {
        // An external value always comes from a symbol term; without one there is nothing to name.
        if (!e.symbol) return;
        if (e.flags & EXPR_PC_RELATIVE) kind.target = RefTarget::branch;
        target = e.symbol;
    }
    if (!writing(as)) return;
    RecordBody fields;
    // A field inside an UNCOMM block is placed by its block: its offset counts from the block.
    if (const SymbolEntry* block = uncomm_block_in_use(as)) {
        kind.in_block = true;
        fields.word(block->object_index);
    } else {
        fields.byte(static_cast<uint8_t>(as.sections.current_section & SECTION_MASK));
    }
    fields.longword(static_cast<uint32_t>(as.emit.location_counter));
    if (word)
        fields.word(addend);
    else
        fields.byte(static_cast<uint8_t>(addend));
    fields.word(target->object_index);
    write_r2_record(as, TYPE_RELOCATION, reference_subtype(kind), fields.view());
}

// Module name, date, section lengths of pass 1, then the block records and the public and
// external symbols, each in ascending name order.
void write_object_header(Assembler& as) {
    flush_code_record(as);
    const SectionState& sec = as.sections;
    if (sec.has_module_name && !sec.module_name.empty())
        write_text_record(as, TYPE_TEXT, TEXT_MODULE_NAME, sec.module_name);
    else
        write_text_record(as, TYPE_TEXT, TEXT_MODULE_NAME, as.backend->identity);
    write_text_record(as, TYPE_TEXT, TEXT_DATE, std::string_view(as.run.date_text, 24));

    for (int s = 0; s < SECTION_COUNT; ++s) {
        if (sec.section_counters[s] == 0) continue;
        RecordBody fields;
        fields.byte(static_cast<uint8_t>(s));
        fields.longword(static_cast<uint32_t>(sec.section_counters[s]));
        write_symbol_record(as, SYMBOL_SECTION_LENGTH, fields);
    }

    number_symbols(as);
    const std::vector<SymbolEntry*>& ordered = symbols_in_order(as);
    for (const SymbolEntry* sym : ordered) {
        if (!(sym->flags & (SYM_COMM_BLOCK | SYM_UNCOMM_BLOCK))) continue;
        RecordBody fields;
        fields.word(sym->object_index);
        fields.longword(static_cast<uint32_t>(sym->value));
        fields.longword(sym->flags);
        symbol_name(fields, *sym);
        write_symbol_record(as, (sym->flags & SYM_COMM_BLOCK) ? SYMBOL_COMM_BLOCK : SYMBOL_UNCOMM_BLOCK, fields);
    }
    for (const SymbolEntry* sym : ordered) {
        RecordBody fields;
        fields.word(sym->object_index);
        if (sym->flags & SYM_PUBLIC) {
            uint8_t subtype = SYMBOL_PUBLIC;
            if (sym->flags & IN_BLOCK_BITS) {
                // Without its block the value cannot be described (XDEF has reported it).
                if (!sym->block) continue;
                subtype = SYMBOL_PUBLIC_IN_BLOCK;
                fields.word(sym->block->object_index);
            }
            fields.longword(static_cast<uint32_t>(sym->value));
            fields.longword(sym->flags);
            symbol_name(fields, *sym);
            write_symbol_record(as, subtype, fields);
        } else if (sym->flags & SYM_EXTERNAL) {
            fields.longword(sym->flags);
            symbol_name(fields, *sym);
            write_symbol_record(as, SYMBOL_EXTERNAL, fields);
        }
    }
}

// The end record: the start address of END in a section or in a block, or none.
void write_cpu_record(Assembler& as) {
    std::string cpu(CPU_TEXT_PREFIX);
    cpu += as.backend->identity;
    write_text_record(as, TYPE_TEXT, TEXT_IDENT, cpu);
}

void write_relocatable_end(Assembler& as) {
    if (!writing(as)) return;
    const DirectiveState& d = as.directives;
    RecordBody body;
    if (!d.start_given) {
        body.byte(END_WITHOUT_START);
    } else if (d.start_flags & IN_BLOCK_BITS) {
        if (!d.start_block) {
            // Reported at the END statement (check_start_block): the start address is dropped
            // rather than written with a made-up block.
            body.byte(END_WITHOUT_START);
        } else {
            body.byte(END_IN_BLOCK);
            body.word(d.start_block->object_index);
            body.longword(static_cast<uint32_t>(d.start_address));
        }
    } else {
        body.byte(END_IN_SECTION);
        body.byte(static_cast<uint8_t>(d.start_flags & SECTION_MASK));
        body.longword(static_cast<uint32_t>(d.start_address));
    }
    write_record(as, '9', body);
}
