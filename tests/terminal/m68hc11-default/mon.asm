* Typical mistakes on the 68HC11: a missing INCLUDE and the names it would have
* defined, a bit branch too far, a value too large, a fault in a macro body.
WAIT    MACRO
        BRCLR   \0,#$20,*
        LDAA    #\1
        ENDM
        INCLUDE regs.inc
START   LDAA    #1
        WAIT    SCSR,$1FF
        BRSET   $00,#$01,FAR
        RMB     200
FAR     LDY     #TABLE
        JSR     PUTC
START   NOP
TABLE   FDB     0
        END     START
