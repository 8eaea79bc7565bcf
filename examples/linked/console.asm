* console.asm - 6850 ACIA console routines for the linked example
*
* INITSER resets the ACIA and sets 8 bits, no parity, 1 stop bit, /16.
* PUTC sends A, GETC waits for a key into A, PUTS sends the text at X up
* to its 0 byte, PUTHEX sends A as two hexadecimal digits.

        NAME    CONSOLE
        XREF    HEXBYTE
        XDEF    INITSER,PUTC,GETC,PUTS,PUTHEX,LINE
ACIA    EQU     $C000           control (write) / status (read)
ACIADAT EQU     ACIA+1          transmit / receive data
RDRF    EQU     %00000001
TDRE    EQU     %00000010

* The shared line buffer: every module that declares it gets the same bytes.
LINE    COMM    DSCT
        RMB     16

        PSCT
INITSER LDA     #%00000011      master reset
        STA     ACIA
        LDA     #%00010101      8N1, divide by 16
        STA     ACIA
        RTS

PUTC    PSHS    B
PUTC1   LDB     ACIA
        BITB    #TDRE
        BEQ     PUTC1
        STA     ACIADAT
        PULS    B,PC

GETC    LDA     ACIA
        BITA    #RDRF
        BEQ     GETC
        LDA     ACIADAT
        RTS

PUTS    LDA     ,X+
        BEQ     PUTS1
        BSR     PUTC
        BRA     PUTS
PUTS1   RTS

PUTHEX  PSHS    D
        LBSR    HEXBYTE         A -> digits in A (high) and B (low)
        BSR     PUTC
        TFR     B,A
        BSR     PUTC
        PULS    D,PC
        END
