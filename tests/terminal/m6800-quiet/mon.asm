* Typical mistakes on the 6800: a 6801 instruction without OPT z01, a fault in
* an included file and in a macro body, a branch too far, a name defined twice.
SEND    MACRO
        LDAA    #\0
        JSR     PUTC
        BOGUS
        ENDM
        INCLUDE io.inc
START   LDAA    #1
        PSHX
        SEND    $41
        BNE     FAR
        RMB     200
FAR     LDX     #TABLE
        BSR     NOWHERE
START   NOP
        LDAA    #300
TABLE   FDB     0
PUTC    RTS
        END     START
