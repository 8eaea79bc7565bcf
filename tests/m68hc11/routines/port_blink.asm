; Port toggling and a timer wait on a 68HC11, in the spelling of the
; other 68HC11 assemblers: ';' comments, colon labels, complemented
; masks, dotted directives, FCN and local labels.
REGS:   .equ    $1000
PORTA:  .equ    $00
PORTB:  .equ    $04
TFLG2:  .equ    $25
MASK:   .equ    $80

        .org    $E000
start:  lds     #$00FF
        ldx     #REGS
loop@   bset    PORTB,x,#MASK
        bsr     wait
        bclr    PORTB,x,#MASK
        bsr     wait
        ldaa    PORTA,x
        anda    #~MASK          ; all but the top bit
        oraa    #-128
        staa    PORTA,x
        bra     loop@

; wait: 16 timer overflows
wait:   ldab    #16
tick@   brclr   TFLG2,x,#$80,tick@
        bclr    TFLG2,x,#~$80   ; clear the flag by writing a one
        decb
        bne     tick@
        rts

name:   fcn     "blink"
        fcb     <name,>name
        .org    $FFFE
        .fdb    start
        .end
