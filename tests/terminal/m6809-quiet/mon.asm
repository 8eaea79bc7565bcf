* Typical mistakes on the 6809: a fault in an included file, in a macro body,
* a branch too far, a name defined twice, a value too large, a missing INCLUDE.
PRINT   MACRO
        LDA     #\0
        JSRR    PUTCHR
        ENDM
        INCLUDE hw.inc
        INCLUDE console.inc
START   LDA     #1
        PRINT   65
        BNE     FAR
        RMB     200
FAR     LDX     #TABLE
        BSR     GETCHR
START   NOP
        LDA     #300
        FCB     1,2,400
TABLE   FDB     0
        END     START
