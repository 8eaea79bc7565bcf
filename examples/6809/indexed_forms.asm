* indexed_forms.asm - block and string routines for a small 6809 system
*
* A little library that leans on the 6809's indexed addressing, and a test
* driver that exercises it and then waits in a loop:
*   MEMSET  fill a block             ,X+ with the count in B
*   MEMCPY  copy a block             ,X+ / ,Y+, end pointer kept on the stack
*   CHKSUM  16-bit sum of a block    LEAU D,U, DEC ,S
*   STRLEN  length of a string       TST ,X+, SUBD ,S
*   STRCMP  compare two strings      LDA ,X+ / CMPA ,Y+
*   HEXDIG  nibble to ASCII          LDA B,X into a table found with ,PCR
* The driver also walks a list of string pointers with [,X++], calls the
* handlers of a jump table with JSR [B,Y] and pushes on the user stack with
* ,--U and ,U++. On success it counts passes in PASSES; on a fault it stops
* in SWI with the failing step in A.
*
* Every routine keeps the registers it does not return a result in: PSHS on
* entry, PULS ...,PC on exit.

STACK   EQU     $0400           system stack, grows down from here
USTACK  EQU     $0300           user stack for the driver's scratch values
BUFSIZE EQU     64              bytes in each test buffer
NHAND   EQU     3               entries of the handler table

* Direct-page variables (page 0, reached with two-byte instructions).
        ORG     $0040
PASSES  RMB     2               completed runs of the driver
COUNTS  RMB     NHAND           one counter per handler
INITIAL RMB     1               first characters seen by the list walk

* Buffers.
        ORG     $0800
SRCBUF  RMB     BUFSIZE
DSTBUF  RMB     BUFSIZE

        ORG     $C000

* MEMSET: store A into the B bytes at X (B = 0 stores 256).
MEMSET  PSHS    B,X
MSLOOP  STA     ,X+
        DECB
        BNE     MSLOOP
        PULS    B,X,PC

* MEMCPY: copy D bytes (D > 0) from X to Y.
MEMCPY  PSHS    D,X,Y,U
        LEAU    D,X             U = one past the last source byte
        PSHS    U               keep it at 0,S for the comparison
MCLOOP  LDA     ,X+
        STA     ,Y+
        CMPX    ,S              whole block copied?
        BNE     MCLOOP
        LEAS    2,S             drop the end pointer
        PULS    D,X,Y,U,PC

* CHKSUM: D = 16-bit sum of the B bytes at X (B = 0 sums 256).
CHKSUM  PSHS    B,X,U           the count is counted down at 0,S
        LDU     #0              running sum
CKLOOP  LDB     ,X+             next byte, zero-extended into D
        CLRA
        LEAU    D,U             add it to the sum
        DEC     ,S
        BNE     CKLOOP
        TFR     U,D             the result
        LEAS    1,S             drop the count
        PULS    X,U,PC

* STRLEN: D = length of the NUL-terminated string at X.
STRLEN  PSHS    X
SLLOOP  TST     ,X+
        BNE     SLLOOP
        TFR     X,D             one past the NUL
        SUBD    ,S              minus the start
        SUBD    #1              less the NUL itself
        PULS    X,PC

* STRCMP: Z set when the strings at X and Y are equal.
STRCMP  PSHS    A,X,Y
SCLOOP  LDA     ,X+
        CMPA    ,Y+
        BNE     SCDONE          they differ: Z is clear
        TSTA
        BNE     SCLOOP          both ended: Z is set
SCDONE  PULS    A,X,Y,PC        PULS leaves the condition codes alone

* HEXDIG: A = ASCII hexadecimal digit of the low nibble of B.
HEXDIG  PSHS    B,X
        ANDB    #$0F
        LEAX    HEXTAB,PCR      the table wherever this code is loaded
        LDA     B,X
        PULS    B,X,PC

* The jump-table handlers: each counts its calls.
HAND0   INC     COUNTS
        RTS
HAND1   INC     COUNTS+1
        RTS
HAND2   PSHS    X
        LDX     #COUNTS
        INC     2,X
        PULS    X,PC

* The test driver.
START   LDS     #STACK
        LDU     #USTACK
        CLR     PASSES
        CLR     PASSES+1
AGAIN   LDA     #1              step 1: fill, copy and compare sums
        PSHS    A
        LDX     #SRCBUF
        LDA     #$A5
        LDB     #BUFSIZE
        LBSR    MEMSET
        LDD     #BUFSIZE
        LDY     #DSTBUF
        LBSR    MEMCPY
        LDB     #BUFSIZE
        LBSR    CHKSUM
        STD     ,--U            push the sum of the source
        LDX     #DSTBUF
        LDB     #BUFSIZE
        LBSR    CHKSUM
        CMPD    ,U++            against the copy's, and pop it
        LBNE    FAIL
        INC     ,S              step 2: a string and its copy
        LEAX    GREET,PCR
        LBSR    STRLEN
        ADDD    #1              copy the NUL as well
        LDY     #DSTBUF
        LBSR    MEMCPY
        LBSR    STRCMP
        LBNE    FAIL
        INC     ,S              step 3: the first character of each name
        LDX     #NAMES
        CLR     INITIAL
NEXTNM  LDA     [,X++]          through the pointer, then to the next one
        BEQ     LISTED          an empty name ends the list
        ADDA    INITIAL
        STA     INITIAL
        BRA     NEXTNM
LISTED  LDA     INITIAL
        CMPA    #('A+'B+'C)&$FF
        LBNE    FAIL
        INC     ,S              step 4: every handler once
        CLRB
CALLS   LDY     #HANDLERS
        PSHS    B
        ASLB                    two bytes per entry
        JSR     [B,Y]
        PULS    B
        INCB
        CMPB    #NHAND
        BLO     CALLS
        LDB     #$0C            step 5: a hexadecimal digit
        LBSR    HEXDIG
        CMPA    #'C
        LBNE    FAIL
        LEAS    1,S             drop the step number
        LDD     PASSES
        ADDD    #1
        STD     PASSES
        EXG     A,B             low byte in A: about every 256 passes
        TSTA
        LBNE    AGAIN
        SYNC                    wait for an interrupt, then go on
        LBRA    AGAIN

FAIL    PULS    A               the failing step
        SWI
        JMP     [RESETV]        restart through the reset vector

* Constant data.
HEXTAB  FCB     '0,'1,'2,'3,'4,'5,'6,'7,'8,'9,'A,'B,'C,'D,'E,'F
GREET   FCB     'H,'e,'l,'l,'o,$2C,$20,'6,'8,'0,'9,0
NAMES   FDB     NAME1,NAME2,NAME3,EMPTY
NAME1   FCB     'A,'d,'a,0
NAME2   FCB     'B,'o,'b,0
NAME3   FCB     'C,'y,0
EMPTY   FCB     0
HANDLERS FDB    HAND0,HAND1,HAND2

* Reset vector.
        ORG     $FFFE
RESETV  FDB     START

        END     START
