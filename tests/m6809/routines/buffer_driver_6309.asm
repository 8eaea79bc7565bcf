* Buffer routines of a 6309 device driver, written as the drivers of a multitasking
* 6309 system are: the device's static storage reached through U, system variables
* on the direct page, block moves with TFM and W as the count, 32-bit arithmetic in Q,
* status bits set, cleared and tested in memory with OIM, AIM and TIM. The first
* routines are timed in 6809-emulation mode; INIT switches the CPU to native mode,
* and OPT native gives the native figures from there on (assembled with -c).
        OPT     h6309
DFLAGS  EQU     $20             system flags
DTICKS  EQU     $22             32-bit tick count
VBUF    EQU     0               offsets in the static storage
VLEN    EQU     2
VSTAT   EQU     4
BUFSIZ  EQU     256
FULL    EQU     %00000001
        ORG     $E000
* COPY: moves VLEN,U bytes from the buffer at VBUF,U to Y.
COPY    PSHSW
        LDX     VBUF,U
        LDW     VLEN,U
        BEQ     COPYX
        TFM     X+,Y+
        OIM     #FULL,VSTAT,U
COPYX   PULSW
        RTS
* CLEAR: fills the BUFSIZ bytes at X with zero, from a zero byte on the stack.
CLEAR   PSHS    X,Y
        CLR     ,-S
        TFR     S,Y
        LDW     #BUFSIZ
        TFM     Y,X+
        AIM     #^FULL,VSTAT,U
        LEAS    1,S
        PULS    X,Y,PC
* INIT: native mode; the routines below are timed in it.
INIT    LDMD    #$01
        OPT     native
        CLRD
        CLRW
        STQ     <DTICKS
        RTS
* TICK: counts one tick and clears the overflow flag once it is seen.
TICK    LDQ     <DTICKS
        ADDW    #1
        ADCD    #0
        STQ     <DTICKS
        TIM     #$80,<DFLAGS
        BEQ     TICKX
        AIM     #$7F,<DFLAGS
TICKX   RTS
* SCALE: W = D * 10 / 3, the remainder in D.
SCALE   MULD    #10
        DIVQ    #3
        RTS
* SUM: adds the W bytes at X into D.
SUM     CLRD
SUML    LDE     ,X+
        ADDR    E,B
        ADCR    0,A
        DECW
        BNE     SUML
        RTS
* WORDS: adds the words of a table walked with W as the pointer.
WORDS   TFR     X,W
        CLRD
WORDL   ADDD    ,W++
        CMPR    W,Y
        BLO     WORDL
        RTS
* READY: copies the full flag of the status byte into the carry.
READY   LDBT    CC,0,0,<DFLAGS
        BOR     A,7,7,<DFLAGS
        RTS
        END
