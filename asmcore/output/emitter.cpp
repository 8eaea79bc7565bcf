// The code emitters: every byte of object code goes through here into the pending code
// record and the statement's listing bytes. Pass 1 only moves the location counter.
#include "asmcore/driver/assembler.h"
#include "asmcore/output/ro_records.h"

namespace {

// Attribute bits that send a field to a reference record instead of the code records.
constexpr uint32_t REFERENCE_ATTRIBUTES = SYM_EXTERNAL | SYM_IN_COMM | SYM_IN_UNCOMM;

using ro::TAG_ABSOLUTE;
using ro::TAG_BYTE_IN_SECTION;
using ro::TAG_WORD_IN_SECTION;

void keep_for_listing(EmitterState& emit, uint8_t b) {
    if (emit.line_code_count < LINE_CODE_SIZE) emit.line_code[emit.line_code_count++] = b;
}

// The common step of all emitters (pass 2): one byte with its tag at the location counter.
void append_byte(Assembler& as, uint8_t b, uint8_t tag) {
    EmitterState& emit = as.emit;
    CodeRecord& record = emit.code_record;
    if (record.count == 0) record.start = emit.location_counter;
    keep_for_listing(emit, b);
    record.bytes[record.count] = b;
    record.tags[record.count] = tag;
    ++record.count;
    ++emit.location_counter;
    if (record.count >= CODE_RECORD_SIZE) flush_code_record(as);
}

enum class Relocation { absolute, reference, section };

// Pass 2. A block name's value (the block's length here) has no relocation that a linker could
// apply: it is reported and written as it stands.
Relocation classify(Assembler& as) {
    uint32_t flags = as.eval.last_expr.flags;
    if (!as.sections.relocatable_output) return Relocation::absolute;
    if (flags & BLOCK_NAME_BITS) {
        report_error(as, msg::block_name_as_value);
        return Relocation::absolute;
    }
    if ((flags & (SECTION_MASK | REFERENCE_ATTRIBUTES)) == 0) return Relocation::absolute;
    if (flags & REFERENCE_ATTRIBUTES) return Relocation::reference;
    return Relocation::section;
}

// An external or block-relative field: carried by a reference record only, so the code
// records leave a gap of its size.
void emit_reference(Assembler& as, bool word, uint16_t value) {
    EmitterState& emit = as.emit;
    flush_code_record(as);
    write_reference_record(as, word, value);
    if (word) {
        keep_for_listing(emit, high_byte(value));
        keep_for_listing(emit, low_byte(value));
        emit.location_counter += 2;
    } else {
        keep_for_listing(emit, low_byte(value));
        emit.location_counter += 1;
    }
    emit.code_record.start = emit.location_counter;
}

// Every emitter counts its bytes, in both passes, against the run's limit.
void count_bytes(Assembler& as, int n) {
    EmitterState& emit = as.emit;
    emit.emitted_bytes += n;
    if (emit.emitted_bytes > emit.byte_limit) fatal_error(as, msg::object_code_full);
}

}  // namespace

void emit_byte(Assembler& as, uint8_t b) {
    count_bytes(as, 1);
    if (as.run.pass != 2) {
        ++as.emit.location_counter;
        return;
    }
    append_byte(as, b, TAG_ABSOLUTE);
}

void emit_word(Assembler& as, uint16_t w) {
    emit_byte(as, high_byte(w));
    emit_byte(as, low_byte(w));
}

void emit_reloc_byte(Assembler& as, uint8_t b) {
    count_bytes(as, 1);
    if (as.run.pass != 2) {
        ++as.emit.location_counter;
        return;
    }
    switch (classify(as)) {
    case Relocation::absolute: append_byte(as, b, TAG_ABSOLUTE); return;
    case Relocation::reference: emit_reference(as, false, b); return;
    case Relocation::section:
        append_byte(as, b, static_cast<uint8_t>(TAG_BYTE_IN_SECTION + (as.eval.last_expr.flags & SECTION_MASK)));
        return;
    }
}

void emit_reloc_word(Assembler& as, uint16_t w) {
    count_bytes(as, 2);
    if (as.run.pass != 2) {
        as.emit.location_counter += 2;
        return;
    }
    switch (classify(as)) {
    case Relocation::absolute:
        append_byte(as, high_byte(w), TAG_ABSOLUTE);
        append_byte(as, low_byte(w), TAG_ABSOLUTE);
        return;
    case Relocation::reference: emit_reference(as, true, w); return;
    case Relocation::section:
        // Both bytes of a relocated word must lie in one record.
        if (as.emit.code_record.count > CODE_RECORD_SIZE - 2) flush_code_record(as);
        append_byte(as, high_byte(w), static_cast<uint8_t>(TAG_WORD_IN_SECTION + (as.eval.last_expr.flags & SECTION_MASK)));
        append_byte(as, low_byte(w), TAG_ABSOLUTE);
        return;
    }
}

void flush_code_record(Assembler& as) {
    if (as.run.pass != 2) return;
    CodeRecord& record = as.emit.code_record;
    if (record.count > 0) {
        if (as.sections.relocatable_output) {
            write_relocatable_code(as, record);
        } else if (image::MemoryImage* memory = as.emit.memory.get()) {
            for (int i = 0; i < record.count; ++i) memory->put(static_cast<uint32_t>(record.start + i), record.bytes[i]);
        } else {
            write_srecord(as, record);
        }
    }
    record.start = as.emit.location_counter;
    record.count = 0;
}
