// PLACEHOLDER: sections without blocks or linkage so the skeleton links; replaced by the real module.
#include <algorithm>
#include <cstring>

#include "asmcore/driver/assembler.h"

// Each section keeps its own location counter: a switch stores the running counter under the
// section being left and loads that of the section entered, so a section resumes where it stopped.
void select_section(Assembler& as, int number, SymbolEntry* block) {
    (void)block;
    as.sections.section_counters[as.sections.current_section] = as.emit.location_counter;
    // Changed only after the save above, which indexes by the old section; the mask turns 17 into
    // 1.
    as.sections.current_section = static_cast<uint16_t>(number & 15);
    as.emit.location_counter = as.sections.section_counters[number & 15];
}
void directive_select_section(Assembler& as, int number) { select_section(as, number, nullptr); }
void directive_section(Assembler& as) { (void)as; }
void directive_comm(Assembler& as, bool uncomm) { (void)as, (void)uncomm; }
void directive_xref(Assembler& as) { (void)as; }
void directive_xdef(Assembler& as) { (void)as; }
void directive_name(Assembler& as) { (void)as; }
void directive_idnt(Assembler& as) { (void)as; }
