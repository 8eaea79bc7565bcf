* Memory dump of a ROM monitor: prints 16 bytes from PTR as hexadecimal pairs on the
* ACIA. Written as such monitors are: the variables on a direct page declared by SETDP
* and reached with '<', '>' where the extended form is wanted, forced index offsets,
* character constants with their closing quote and lines that hold only a label
* (assembled with --opt label).
ACIAC   EQU     $E000
ACIAD   EQU     ACIAC+1
VARPG   EQU     $D0
        ORG     $D000
PTR     RMB     2
COUNT   RMB     1
        ORG     $C000
        SETDP   VARPG
DUMP    LDA     #VARPG
        TFR     A,DP
        LDX     #$0400
        STX     <PTR
        LDA     #16
        STA     COUNT
NEXT
        LDX     >PTR
        LDA     ,X+
        STX     PTR
        BSR     OUTHEX
        LDA     #' '
        BSR     OUTCH
        DEC     <COUNT
        BNE     NEXT
        LDB     <$10
        LDA     <0,U
        LDA     >1,S
        LEAY    >TITLE,PCR
        LDA     <TITLE,PCR
        LDA     [>2,Y]
        JMP     >$00F0
OUTHEX  PSHS    A
        LSRA
        LSRA
        LSRA
        LSRA
        BSR     NIBBLE
        PULS    A
NIBBLE  ANDA    #$0F
        ADDA    #'0'
        CMPA    #'9'
        BLS     OUTCH
        ADDA    #'A'-'9'-1
OUTCH   PSHS    B
WAIT
        LDB     ACIAC
        BITB    #2
        BEQ     WAIT
        PULS    B
        STA     ACIAD
        RTS
TITLE   FCB     'D','U','M','P',0
        END     DUMP
