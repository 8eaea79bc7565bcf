// PLACEHOLDER: a dispatcher that knows only END, so the skeleton links; replaced by the real
// dispatcher with the core, data and conditional directives.
#include "asmcore/driver/assembler.h"

void dispatch_directive(Assembler& as, uint16_t handler_number) {
    if (!as.cond.assembling) return;
    if (handler_number == handler::end) as.input.end_seen = true;
}
