* Block copy with a running sum, in the original 6800 spellings: the accumulator as the
* first operand word, PSH A and PUL A, comment words beginning with '#' after an operand,
* forced forms, JSR to a page-0 routine, character constants with their closing quote and
* arithmetic read from left to right (assembled with --opt ltr).
SRC     EQU     $40
DST     EQU     $42
LEN     EQU     $44
SUM     EQU     $45
BUF     EQU     $0200
PUTC    EQU     $0080
        ORG     $1000
COPY    LDX     #BUF
        STX     SRC
        LDX     #BUF+16*2
        STX     <DST
        LDA A   #8
        STA A   LEN
        CLR     SUM
LOOP    LDX     SRC
        LDA A   0,X #FIRST BYTE
        PSH A
        INX
        STX     SRC
        LDX     DST
        PUL A
        STA A   0,X
        ADD A   >SUM
        STA A   SUM
        INX
        STX     DST
        DEC     LEN
        BNE     LOOP
        LDA A   SUM #TOTAL
        CMP A   #'Z'
        BHI     DONE
        LDA B   #'O'
        PSH B
        JSR     PUTC
        PUL B
DONE    RTS
SIZE    FDB     16+2*4
        FCB     'O','K'
        END     COPY
