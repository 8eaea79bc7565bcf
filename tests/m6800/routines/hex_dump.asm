; Hex dump of a memory block on a 6800, in the spelling of the other
; assemblers of the 6800: ';' comments, colon labels, lone labels, FCB
; texts, FCC going on after its string, byte operators, -128 and
; complemented masks as bytes, and a branch across $FFFF/$0000.
OUTCH:  EQU     $E1D1           ; monitor: write the character in A
START   EQU     $0100
COUNT   EQU     $10

        ORG     $0000
PTR:    RMB     2
LEFT:   RMB     1

        ORG     START
DUMP:   LDX     #$1234
        STX     PTR
        LDAA    #COUNT
        STAA    LEFT
NEXT:
        LDAA    0,X
        BSR     HEX2
        LDAA    #' '
        JSR     OUTCH
        INX
        DEC     LEFT
        BNE     NEXT
        LDAA    #-128           ; the top bit alone
        ANDA    #~$0F
        LDAB    #<TEXT          ; the low byte of the text's address
        SWI

; HEX2: A as two hex digits
HEX2:   PSHA
        LSRA
        LSRA
        LSRA
        LSRA
        BSR     HEX1
        PULA
HEX1:   ANDA    #$0F
        ADDA    #'0'
        CMPA    #'9'
        BLS     OUT
        ADDA    #7
OUT:    JMP     OUTCH

TEXT:   FCB     "HEX",$0D,$0A,0
        FCC     "END",0

; The vector page and a jump across the top of memory.
        ORG     $FFF0
TOP:    BRA     WRAP
        ORG     $FFFE
        FDB     DUMP
        ORG     $0008
WRAP:   BRA     TOP
        END
