* main.asm - the program module of a small linked 6809 example
*
* Greets over a 6850 ACIA, then counts key presses and echoes each key
* with the running count in hexadecimal. The console routines come from
* console.asm, the texts from messages.asm, and HEXBYTE from the library
* hexlib.ro, which vorklink links in only because PUTHEX needs it.
*
* Link:  vorklink -s BSCT=$0000 -s PSCT=$E000 -s DSCT=$0100 -m linked.map
*                 -o linked.s19 main.ro console.ro messages.ro -l hexlib.ro

        NAME    MAIN
        XREF    INITSER,PUTS,PUTC,GETC,PUTHEX
        XREF    HELLO,CRLF
        XDEF    START,KEYS

        BSCT                    direct page: short and fast
KEYS    RMB     1               key presses so far

        PSCT
START   LDS     #$0400
        CLR     KEYS
        LBSR    INITSER         long branch to another module
        LEAX    HELLO,PCR       PC-relative operand to another module
        BSR     PUTS
LOOP    BSR     GETC
        INC     KEYS
        BSR     PUTC            echo the key
        LDA     #'=
        BSR     PUTC
        LDA     KEYS
        BSR     PUTHEX
        LDX     #CRLF
        BSR     PUTS
        BRA     LOOP

        ORG     $FFFE           reset vector, in the absolute section
        FDB     START
        END     START
