* String and memory routines for an HD6309 system in native mode, and a
* small demonstration that copies a message into a screen buffer, counts
* its characters and prints the count in decimal over an MC6850 ACIA.
*
* Memory map: direct-page variables at $0000, the screen buffer at $0400,
* program at $E000, the stack below $0400, the vectors at $FFF0.
        OPT     h6309

ACIACS  EQU     $FF68           ACIA control (write) / status (read)
ACIADA  EQU     $FF69           ACIA transmit / receive data
TDRE    EQU     %00000010       status: transmit data register empty
SCREEN  EQU     $0400
SCRLEN  EQU     512
BLANK   EQU     $20

        ORG     $0000
COUNT   RMB     2               characters counted
FLAGS   RMB     1               bit 0: the screen was changed
DIGITS  RMB     6               decimal text of a number, NUL-ended

        ORG     $E000
* RESET: native mode, stack, ACIA; then the demonstration.
RESET   LDMD    #$01            native mode, FIRQ saves as IRQ does
        OPT     native          the cycle column from here on: native mode
        LDS     #SCREEN
        CLRA
        TFR     A,DP
        LDA     #%00000011      ACIA master reset
        STA     ACIACS
        LDA     #%00010101      8 bits, 1 stop, divide by 16
        STA     ACIACS
        BSR     CLS
        LEAX    MESSAGE,PCR
        LDY     #SCREEN
        BSR     STRCPY
        STW     <COUNT
        LDD     <COUNT
        BSR     DECIMAL
        LEAX    DIGITS,PCR
        BSR     PUTS
DONE    BRA     DONE

* CLS: fills the screen with blanks from one blank byte: TFM r,r+.
CLS     PSHS    X,Y
        LDA     #BLANK
        PSHS    A
        TFR     S,X
        LDY     #SCREEN
        LDW     #SCRLEN
        TFM     X,Y+
        LEAS    1,S
        OIM     #$01,<FLAGS
        PULS    X,Y,PC

* STRCPY: copies the NUL-ended string at X to Y; W = its length.
STRCPY  CLRW
STRC1   LDA     ,X+
        BEQ     STRC2
        STA     ,Y+
        INCW
        BRA     STRC1
STRC2   RTS

* DECIMAL: the digits of D (0-65535) at DIGITS, without leading zeros.
DECIMAL PSHS    X,U
        LEAU    DIGITS+5,PCR
        CLR     ,U
DEC1    CLRW
        EXG     D,W             Q = 0:D
        DIVQ    #10             W = quotient, D = remainder
        ADDB    #'0'
        STB     ,-U
        TFR     W,D
        TSTD
        BNE     DEC1
        LEAX    DIGITS,PCR
DEC2    LDA     ,U+             move the digits to the front
        STA     ,X+
        BNE     DEC2
        PULS    X,U,PC

* PUTS: sends the NUL-ended string at X.
PUTS    LDA     ,X+
        BEQ     PUTS2
        BSR     PUTCH
        BRA     PUTS
PUTS2   RTS

* PUTCH: sends A when the transmitter is empty.
PUTCH   PSHS    B
PUTC1   LDB     ACIACS
        BITB    #TDRE
        BEQ     PUTC1
        STA     ACIADA
        PULS    B,PC

MESSAGE FCC     'HELLO FROM THE 6309'
        FCB     0

        ORG     $FFFE
        FDB     RESET
        END     RESET
