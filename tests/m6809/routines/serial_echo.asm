; Serial echo with a prompt, in the spelling of the other 6809 assemblers:
; ';' comments, colon labels, local labels, dotted directives, IFNDEF
; defaults, byte operators, CCR and <-addressing without SETDP.
        ifndef  ACIA
ACIA    equ     $A000           ; 6850 status/control, data at +1
        endif
BUFLEN  equ     32

        org     $E000
reset:  lds     #$7F00
        lda     #>$7F00         ; direct page on the stack's page
        tfr     a,dp
        lda     #%00000011      ; master reset
        sta     ACIA
        lda     #%00010101      ; 8N1, divide by 16
        sta     ACIA
        ldx     #prompt
        bsr     puts
main:   ldy     #buffer
loop@   bsr     getc
        cmpa    #$0D
        beq     done@
        sta     ,y+
        cmpy    #buffer+BUFLEN
        bne     loop@
done@   clr     ,y
        ldx     #buffer
        bsr     puts
        bra     main

; puts: the string at X, ended by a zero byte
puts:   pshs    a,ccr
loop@   lda     ,x+
        beq     done@
        bsr     putc
        bra     loop@
done@   puls    a,ccr,pc

getc:   lda     ACIA
        lsra                    ; receive data register full
        bcc     getc
        lda     ACIA+1
        rts

putc:   pshs    b
wait@   ldb     ACIA
        bitb    #%00000010      ; transmit data register empty
        beq     wait@
        sta     ACIA+1
        sta     <count          ; DP is set at run time
        puls    b,pc

prompt: .fcc    "echo> ",0
table   fcb     <prompt,>prompt
        align   16,$FF
        .org    $7F00
count   .rmb    1
buffer  rzb     BUFLEN+1

        .org    $FFFE
        .fdb    reset
        end
