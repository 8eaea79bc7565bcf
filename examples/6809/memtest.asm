* memtest.asm - power-on RAM test for a small 6809 board
*
* Runs two tests over RAMLO..RAMHI-1 and reports over a 6850 ACIA:
*   1. walking one: every byte must hold each of the patterns 01 02 04 .. 80;
*   2. address in address: every byte is written with the low byte of its
*      own address, then all are read back (finds shorted or open lines).
* On success "RAM OK" is printed and the tests run again; on a fault the
* failing address is printed in hexadecimal and the CPU stops.

        TTL     RAM test for a 6809 board
RAMLO   EQU     $0400           first byte tested (the stack lives below)
RAMHI   EQU     $2000           one past the last byte tested
ACIA    EQU     $E000           6850 control (write) / status (read)
ACIADAT EQU     ACIA+1          6850 transmit / receive data
TDRE    EQU     %00000010       status bit: transmit data register empty

        ORG     $F000

START   LDS     #RAMLO          stack grows down from $03FF
        BSR     INITSER
AGAIN   BSR     WALK
        BNE     FAIL            Z clear: X holds the failing address
        BSR     ADDRS
        BNE     FAIL
        LDX     #OKMSG
        BSR     PUTS
        BRA     AGAIN

* Print "RAM FAULT AT hhhh" and stop.
FAIL    PSHS    X               keep the failing address
        LDX     #BADMSG
        BSR     PUTS
        PULS    D               A = high byte, B = low byte
        BSR     PUTHEX
        TFR     B,A
        BSR     PUTHEX
        LDX     #CRLF
        BSR     PUTS
HALT    BRA     HALT

* Walking one. Returns Z set when every byte passed; on a fault Z is
* clear, X points at the byte, A holds the pattern and B what was read.
WALK    LDX     #RAMLO
WBYTE   LDA     #1
WBIT    STA     ,X
        LDB     ,X
        PSHS    A
        CMPB    ,S+             compare with the pattern, drop it again
        BNE     WDONE
        ASLA                    next pattern; zero once the bit is out
        BNE     WBIT
        LEAX    1,X
        CMPX    #RAMHI
        BNE     WBYTE
        CLRA                    sets Z: passed
WDONE   RTS

* Address in address. Same results as WALK.
ADDRS   LDX     #RAMLO
AFILL   TFR     X,D             B = low byte of the address
        STB     ,X+
        CMPX    #RAMHI
        BNE     AFILL
        LDX     #RAMLO
ACHECK  TFR     X,D
        TFR     B,A             A = expected value
        LDB     ,X
        PSHS    A
        CMPB    ,S+
        BNE     ADONE
        LEAX    1,X
        CMPX    #RAMHI
        BNE     ACHECK
        CLRA
ADONE   RTS

* Serial output through the ACIA: 8 data bits, no parity, 1 stop bit, clock/16.
INITSER LDA     #$03            master reset
        STA     ACIA
        LDA     #$15
        STA     ACIA
        RTS

* Send the character in A; all registers kept.
PUTC    PSHS    B
PWAIT   LDB     ACIA
        BITB    #TDRE
        BEQ     PWAIT
        STA     ACIADAT
        PULS    B,PC

* Send the zero-terminated string at X; X is left after the terminator.
PUTS    LDA     ,X+
        BEQ     PDONE
        BSR     PUTC
        BRA     PUTS
PDONE   RTS

* Send A as two hexadecimal digits; B and X kept.
PUTHEX  PSHS    A
        LSRA
        LSRA
        LSRA
        LSRA
        BSR     HEXDIG
        PULS    A
        ANDA    #$0F
HEXDIG  ADDA    #'0
        CMPA    #'9
        BLS     HEXOUT
        ADDA    #7              'A'-'9'-1: on to the letters
HEXOUT  BRA     PUTC

OKMSG   FCC     /RAM OK/
CRLF    FCB     13,10,0
BADMSG  FCC     /RAM FAULT AT /
        FCB     0

        ORG     $FFFE           reset vector
        FDB     START

        END     START
