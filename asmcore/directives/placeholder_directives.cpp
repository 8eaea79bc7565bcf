// PLACEHOLDER: minimal directive entry points so the skeleton links; replaced by the real handlers.
#include "asmcore/driver/assembler.h"

void dispatch_directive(Assembler& as, uint16_t handler_number) {
    if (!as.cond.assembling) return;
    if (handler_number == handler::end) as.input.end_seen = true;
}
void capture_line(Assembler& as) { (void)as; }
void expand_macro(Assembler& as) { (void)as; }
