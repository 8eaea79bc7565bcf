// Writes a generated program of N lines for one CPU to standard output, in the style of real
// code: equates, variables on the direct page, then routines of about 40 lines each with a
// block comment, labels, loops (backward branches), forward branches inside the routine, a
// forward call to the next routine, immediate, direct, extended and indexed operands, trailing
// comments and a data table (FCB, FDB, FCC). Code restarts with ORG every 256 routines so that
// it stays in the 64K address space. The source assembles without errors.
//
// Usage: generate_program [6809|6800|68hc11|68hc11-gas|6800-dasm] [lines]   (default 6809, 1,000,000
// lines; 68hc11-gas is the 68HC11 program spelled for the GNU assembler, 6800-dasm the 6800
// program spelled for dasm)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Equates and the direct-page variables every routine uses.
constexpr std::string_view PROLOGUE =
    "* generated benchmark program\n"
    "ACIACS   EQU     $8004           ACIA control and status\n"
    "ACIADA   EQU     $8005           ACIA data\n"
    "TDRE     EQU     %00000010       transmit data register empty\n"
    "COUNT    EQU     8               bytes per table\n"
    "\n"
    "* variables on the direct page\n"
    "         ORG     $0000\n"
    "VBUF     RMB     1               last byte read\n"
    "VSUM     RMB     1               running sum\n"
    "VCOUNT   RMB     2               bytes handled\n"
    "VPTR     RMB     2               saved pointer\n"
    "VFLAGS   RMB     1\n"
    "VTAB     RMB     16              work table\n"
    "\n";

// The routines, in parts: @ stands for the routine's label (R and six digits), ^ for the next
// routine's. Every routine ends with its data table.
constexpr std::string_view ROUTINE_6809 =
    "* @: sums a table, counts the bytes and calls the next routine\n"
    "@        LDX     #@D             the table of this routine\n"
    "         LDB     #COUNT\n"
    "         CLR     VSUM\n"
    "@A       LDA     ,X+             next byte\n"
    "         STA     VBUF\n"
    "         ADDA    VSUM\n"
    "         STA     VSUM\n"
    "         DECB\n"
    "         BNE     @A              loop over the table\n"
    "         LDD     VCOUNT\n"
    "         ADDD    #COUNT\n"
    "         STD     VCOUNT\n"
    "         LDY     #VTAB\n"
    "         LDA     5,Y             indexed with offset\n"
    "         CMPA    #$7F\n"
    "         BHI     @B              forward branch\n"
    "         LEAX    -1,X\n"
    "         STX     VPTR\n"
    "         LDU     VPTR\n"
    "         LDA     [2,U]           indirect\n"
    "         ANDA    #$0F\n"
    "         STA     B,Y\n"
    "@B       PSHS    A,B,X\n"
    "         TFR     X,Y\n"
    "         LDA     ACIACS\n"
    "         BITA    #TDRE\n"
    "         BEQ     @C\n"
    "         LDA     VBUF\n"
    "         STA     ACIADA\n"
    "@C       PULS    A,B,X\n"
    "         CMPX    #^              forward reference\n"
    "         BEQ     @E\n"
    "         JSR     ^               call the next routine\n"
    "@E       RTS\n";

constexpr std::string_view DATA_TABLE =
    "\n"
    "@D       FCB     1,2,3,4,5,6,$7F,$FF\n"
    "         FDB     @,^,@D+COUNT\n"
    "         FCC     /table/\n";

// The 6800 and the 68HC11 share the loop at the head and the output at the tail.
constexpr std::string_view HEAD_68XX =
    "* @: sums a table, counts the bytes and calls the next routine\n"
    "@        LDX     #@D             the table of this routine\n"
    "         LDAB    #COUNT\n"
    "         CLR     VSUM\n"
    "@A       LDAA    0,X             next byte\n"
    "         STAA    VBUF\n"
    "         ADDA    VSUM\n"
    "         STAA    VSUM\n"
    "         INX\n"
    "         DECB\n"
    "         BNE     @A              loop over the table\n";

constexpr std::string_view MIDDLE_6800 =
    "         LDAA    VCOUNT+1\n"
    "         ADDA    #COUNT\n"
    "         STAA    VCOUNT+1\n"
    "         LDA A   VCOUNT          accumulator as a word\n"
    "         ADC A   #0\n"
    "         STA A   VCOUNT\n"
    "         LDX     #VTAB\n"
    "         LDAA    5,X             indexed with offset\n"
    "         CMPA    #$7F\n"
    "         BHI     @B              forward branch\n"
    "         DEX\n"
    "         STX     VPTR\n"
    "         ANDA    #$0F\n"
    "         STAA    3,X\n"
    "@B       PSHA\n"
    "         TAB\n";

constexpr std::string_view MIDDLE_68HC11 =
    "         LDD     VCOUNT\n"
    "         ADDD    #COUNT\n"
    "         STD     VCOUNT\n"
    "         LDY     #VTAB\n"
    "         LDAA    5,Y             indexed through Y\n"
    "         CMPA    #$7F\n"
    "         BHI     @B              forward branch\n"
    "         DEX\n"
    "         STX     VPTR\n"
    "         BSET    VFLAGS $01      mark the table seen\n"
    "         BRCLR   0,X $80 @B      skip when bit 7 is clear\n"
    "         ANDA    #$0F\n"
    "         STAA    3,Y\n"
    "@B       PSHA\n"
    "         XGDX\n";

constexpr std::string_view TAIL_68XX =
    "         LDAA    ACIACS\n"
    "         BITA    #TDRE\n"
    "         BEQ     @C\n"
    "         LDAA    VBUF\n"
    "         STAA    ACIADA\n"
    "@C       PULA\n"
    "         CPX     #^              forward reference\n"
    "         BEQ     @E\n"
    "         JSR     ^               call the next routine\n"
    "@E       RTS\n";

// The same prologue and 68HC11 routine in the spelling of the GNU assembler, for measuring it
// side by side on the same program: labels end in a colon, comments start with ';', a
// direct-page operand is written '*name', numbers are 0x/0b and the variables are equates
// (the code stays in one relocatable section, so there is no ORG).
constexpr std::string_view PROLOGUE_GAS =
    "; generated benchmark program\n"
    "ACIACS   =       0x8004          ; ACIA control and status\n"
    "ACIADA   =       0x8005          ; ACIA data\n"
    "TDRE     =       0b00000010      ; transmit data register empty\n"
    "COUNT    =       8               ; bytes per table\n"
    "\n"
    "; variables on the direct page\n"
    "VBUF     =       0               ; last byte read\n"
    "VSUM     =       1               ; running sum\n"
    "VCOUNT   =       2               ; bytes handled\n"
    "VPTR     =       4               ; saved pointer\n"
    "VFLAGS   =       6\n"
    "VTAB     =       7               ; work table\n"
    "         .text\n";

constexpr std::string_view ROUTINE_68HC11_GAS =
    "; @: sums a table, counts the bytes and calls the next routine\n"
    "@:       ldx     #@D             ; the table of this routine\n"
    "         ldab    #COUNT\n"
    "         clr     VSUM\n"
    "@A:      ldaa    0,x             ; next byte\n"
    "         staa    *VBUF\n"
    "         adda    *VSUM\n"
    "         staa    *VSUM\n"
    "         inx\n"
    "         decb\n"
    "         bne     @A              ; loop over the table\n"
    "         ldd     *VCOUNT\n"
    "         addd    #COUNT\n"
    "         std     *VCOUNT\n"
    "         ldy     #VTAB\n"
    "         ldaa    5,y             ; indexed through Y\n"
    "         cmpa    #0x7f\n"
    "         bhi     @B              ; forward branch\n"
    "         dex\n"
    "         stx     *VPTR\n"
    "         bset    *VFLAGS #0x01   ; mark the table seen\n"
    "         brclr   0,x #0x80 @B    ; skip when bit 7 is clear\n"
    "         anda    #0x0f\n"
    "         staa    3,y\n"
    "@B:      psha\n"
    "         xgdx\n"
    "         ldaa    ACIACS\n"
    "         bita    #TDRE\n"
    "         beq     @C\n"
    "         ldaa    *VBUF\n"
    "         staa    ACIADA\n"
    "@C:      pula\n"
    "         cpx     #^              ; forward reference\n"
    "         beq     @E\n"
    "         jsr     ^               ; call the next routine\n"
    "@E:      rts\n"
    "\n"
    "@D:      .byte   1,2,3,4,5,6,0x7f,0xff\n"
    "         .word   @,^,@D+COUNT\n"
    "         .ascii  \"table\"\n";

// The same prologue and 6800 routine in the spelling of dasm, for measuring it side by side:
// a "processor" line, ';' comments, dc.b/dc.w for the data, the variables as equates and the
// accumulator joined to the operation word. The code bytes are the same as the 6800 program's.
constexpr std::string_view PROLOGUE_DASM =
    "; generated benchmark program\n"
    "         processor 6803\n"
    "ACIACS   equ     $8004           ; ACIA control and status\n"
    "ACIADA   equ     $8005           ; ACIA data\n"
    "TDRE     equ     %00000010       ; transmit data register empty\n"
    "COUNT    equ     8               ; bytes per table\n"
    "\n"
    "; variables on the direct page\n"
    "VBUF     equ     0               ; last byte read\n"
    "VSUM     equ     1               ; running sum\n"
    "VCOUNT   equ     2               ; bytes handled\n"
    "VPTR     equ     4               ; saved pointer\n"
    "VFLAGS   equ     6\n"
    "VTAB     equ     7               ; work table\n";

constexpr std::string_view ROUTINE_6800_DASM =
    "; @: sums a table, counts the bytes and calls the next routine\n"
    "@        ldx     #@D             ; the table of this routine\n"
    "         ldab    #COUNT\n"
    "         clr     VSUM\n"
    "@A       ldaa    0,x             ; next byte\n"
    "         staa    VBUF\n"
    "         adda    VSUM\n"
    "         staa    VSUM\n"
    "         inx\n"
    "         decb\n"
    "         bne     @A              ; loop over the table\n"
    "         ldaa    VCOUNT+1\n"
    "         adda    #COUNT\n"
    "         staa    VCOUNT+1\n"
    "         ldaa    VCOUNT          ; accumulator as a word\n"
    "         adca    #0\n"
    "         staa    VCOUNT\n"
    "         ldx     #VTAB\n"
    "         ldaa    5,x             ; indexed with offset\n"
    "         cmpa    #$7F\n"
    "         bhi     @B              ; forward branch\n"
    "         dex\n"
    "         stx     VPTR\n"
    "         anda    #$0F\n"
    "         staa    3,x\n"
    "@B       psha\n"
    "         tab\n"
    "         ldaa    ACIACS\n"
    "         bita    #TDRE\n"
    "         beq     @C\n"
    "         ldaa    VBUF\n"
    "         staa    ACIADA\n"
    "@C       pula\n"
    "         cpx     #^              ; forward reference\n"
    "         beq     @E\n"
    "         jsr     ^               ; call the next routine\n"
    "@E       rts\n"
    "\n"
    "@D       dc.b    1,2,3,4,5,6,$7F,$FF\n"
    "         dc.w    @,^,@D+COUNT\n"
    "         dc.b    \"table\"\n";

constexpr long ROUTINES_PER_ORG = 256;

// What one CPU's program is made of; an empty org line means one section throughout.
struct Dialect {
    std::string_view prologue;
    std::vector<std::string_view> routine;  // its parts, in order
    std::string_view org_line;
    std::string_view last_line;
    std::string_view filler;
    std::string_view end_line;
};

constexpr std::string_view ORG_LINE = "         ORG     $1000\n";

Dialect dialect_for(std::string_view cpu) {
    if (cpu == "6809") return {PROLOGUE, {ROUTINE_6809, DATA_TABLE}, ORG_LINE, "        RTS\n", "* end of the generated routines\n", "         END\n"};
    if (cpu == "6800") return {PROLOGUE, {HEAD_68XX, MIDDLE_6800, TAIL_68XX, DATA_TABLE}, ORG_LINE, "        RTS\n", "* end of the generated routines\n", "         END\n"};
    if (cpu == "68hc11") return {PROLOGUE, {HEAD_68XX, MIDDLE_68HC11, TAIL_68XX, DATA_TABLE}, ORG_LINE, "        RTS\n", "* end of the generated routines\n", "         END\n"};
    if (cpu == "6800-dasm") return {PROLOGUE_DASM, {ROUTINE_6800_DASM}, "         org     $1000\n", "        rts\n", "; end of the generated routines\n", "         end\n"};
    if (cpu == "68hc11-gas") return {PROLOGUE_GAS, {ROUTINE_68HC11_GAS}, {}, ":       rts\n", "; end of the generated routines\n", "         .end\n"};
    return {};
}

long count_lines(std::string_view text) {
    long n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

void write_label(std::string& out, long number) {
    char label[24];
    std::snprintf(label, sizeof label, "R%06ld", number);
    out.append(label);
}

// The routine text with its own and the next routine's labels put in; the label fields of
// the template are 8 characters wide, so a 7-character label keeps the columns.
void write_routine(std::string& out, const std::vector<std::string_view>& routine, long number) {
    for (std::string_view part : routine) {
        for (char c : part) {
            if (c == '@')
                write_label(out, number);
            else if (c == '^')
                write_label(out, number + 1);
            else
                out.push_back(c);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view cpu = argc > 1 ? argv[1] : "6809";
    long lines = argc > 2 ? std::atol(argv[2]) : 1000000;
    const Dialect dialect = dialect_for(cpu);
    if (dialect.routine.empty()) {
        std::fprintf(stderr, "usage: generate_program [6809|6800|68hc11|68hc11-gas|6800-dasm] [lines]\n");
        return 2;
    }
    std::string out(dialect.prologue);
    long written = count_lines(dialect.prologue);
    long routine_lines = 0;
    for (std::string_view part : dialect.routine) routine_lines += count_lines(part);
    long number = 0;
    // Room for the final label and END.
    while (written + routine_lines + 1 <= lines - 2) {
        if (number % ROUTINES_PER_ORG == 0 && !dialect.org_line.empty()) {
            out.append(dialect.org_line);
            ++written;
        }
        write_routine(out, dialect.routine, number++);
        written += routine_lines;
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    // The last routine's call target, then fill with comment lines up to the line count.
    write_label(out, number);
    out.append(dialect.last_line);
    ++written;
    while (written < lines - 1) {
        out.append(dialect.filler);
        ++written;
    }
    out.append(dialect.end_line);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
