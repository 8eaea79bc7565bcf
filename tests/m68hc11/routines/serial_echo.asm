* Serial echo on the SCI with flag bits in page 0: the bit instructions with their
* operands separated by commas (the mask with or without '#'), PSH A and PUL A, forced
* forms and character constants with their closing quote.
REGS    EQU     $1000
DDRD    EQU     $09
SCSR    EQU     $2E
SCDR    EQU     $2F
FLAGS   EQU     $10
ECHOON  EQU     $80
        ORG     $E000
RESET   LDS     #$00FF
        LDX     #REGS
        BCLR    FLAGS,$01
        BSET    DDRD,X,#$3C
        BSET    FLAGS,#ECHOON
POLL    BRCLR   SCSR,X,#$20,POLL
        LDAA    SCDR,X
        CMPA    #'q'
        BEQ     QUIT
        PSH A
        BRSET   FLAGS,#ECHOON,ECHO
        PUL A
        BRA     POLL
ECHO    PUL A
        BRCLR   SCSR,X,$80,*
        STAA    SCDR,X
        LDAB    >FLAGS
        STAB    <FLAGS
        BCLR    0,Y,#$01
        BRA     POLL
QUIT    BSET    FLAGS,$01
        JMP     >RESET
        END     RESET
