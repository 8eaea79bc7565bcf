// PLACEHOLDER: empty macro, option, listing-control and INCLUDE handlers so the skeleton
// links; replaced by the real ones.
#include "asmcore/driver/assembler.h"

void directive_macro(Assembler& as) { (void)as; }
void directive_endm(Assembler& as) { (void)as; }
void capture_line(Assembler& as) { (void)as; }
void expand_macro(Assembler& as) { (void)as; }
void directive_opt(Assembler& as) { (void)as; }
void directive_page(Assembler& as) { (void)as; }
void directive_spc(Assembler& as) { (void)as; }
void directive_width(Assembler& as) { (void)as; }
void directive_ttl(Assembler& as) { (void)as; }
void directive_sttl(Assembler& as) { (void)as; }
void directive_include(Assembler& as) { (void)as; }
