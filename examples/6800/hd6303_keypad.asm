* Keypad and beeper routines for an HD6303 controller: the port registers
* and the variables in the CPU's internal RAM on page 0, their bits set,
* cleared, toggled and tested in place with OIM, AIM, EIM and TIM; XGDX to
* use D for a pointer's arithmetic; SLP to wait for an interrupt between
* scans (a key pulls IRQ1 low through the row lines).
*
* Memory map: the CPU's registers at $0000-$001F, its RAM at $0080-$00FF,
* program at $F000, the vectors at $FFF0.
        OPT     h6301

P1DDR   EQU     $00             port 1 data direction: the keypad columns
P2DDR   EQU     $01             port 2 data direction
PORT1   EQU     $02             port 1: columns out (bits 0-3), rows in (bits 4-7)
PORT2   EQU     $03             port 2: bit 0 beeper, bit 1 LED
BEEP    EQU     %00000001
LED     EQU     %00000010

        ORG     $0080
KEY     RMB     1               last key, or $FF
STATE   RMB     1               bit 7: a key is down
TABLE   RMB     16              a count of presses per key

        ORG     $F000
RESET   LDS     #$00FF
        LDAA    #$0F
        STAA    P1DDR           columns out, rows in
        LDAA    #BEEP+LED
        STAA    P2DDR
        CLR     STATE
        LDAA    #$FF
        STAA    KEY
        CLI
MAIN    SLP                     sleep until a key interrupts
        BSR     SCAN
        TIM     #$80,STATE
        BEQ     MAIN
        BSR     COUNTK
        EIM     #LED,PORT2      toggle the LED on every key
        BSR     BEEPER
        BRA     MAIN

* SCAN: drives each column low in turn; KEY = column * 4 + row of the first
* key found down, and bit 7 of STATE set; otherwise STATE bit 7 cleared.
SCAN    AIM     #$7F,STATE
        LDAB    #%11111110
        CLRA
SCAN1   STAB    PORT1
        TIM     #$F0,PORT1      all rows high?
        BEQ     SCAN3
        LDAB    PORT1
        COMB
        LSRB
        LSRB
        LSRB
        LSRB                    the row bits
        ABA
        STAA    KEY
        OIM     #$80,STATE
        RTS
SCAN3   ADDA    #4
        SEC
        ROLB
        CMPA    #16
        BLO     SCAN1
        RTS

* COUNTK: one more press of KEY in TABLE.
COUNTK  LDAB    KEY
        CLRA
        ADDD    #TABLE
        XGDX                    X = TABLE + KEY
        INC     0,X
        RTS

* BEEPER: 200 cycles of the beeper bit.
BEEPER  LDAB    #200
BEEP1   EIM     #BEEP,PORT2
        LDX     #40
BEEP2   DEX
        BNE     BEEP2
        DECB
        BNE     BEEP1
        AIM     #$FF-BEEP,PORT2
        RTS

* KEYIRQ: wakes the CPU; the scan is done by MAIN.
KEYIRQ  RTI

        ORG     $FFF8
        FDB     KEYIRQ          IRQ1
        FDB     KEYIRQ          SWI
        FDB     KEYIRQ          NMI
        FDB     RESET
        END     RESET
