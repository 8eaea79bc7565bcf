* Hexadecimal and BCD conversion routines for a 6800 system with an
* MC6850 ACIA console, and a small demonstration that prints a table
* of values in hexadecimal and in decimal.
*
* Memory map: direct-page variables at $0080, program at $1000, the
* stack at the top of the first page, the vectors at $FFF8.

ACIACS  EQU     $8004           ACIA control (write) / status (read)
ACIADA  EQU     $8005           ACIA transmit / receive data
TDRE    EQU     %00000010       status: transmit data register empty
RDRF    EQU     %00000001       status: receive data register full
CR      EQU     $0D
LF      EQU     $0A
EOT     EQU     $00             end of a text

* Direct-page work area: the loads and stores below take the two-byte
* direct form because these addresses are on page 0.
        ORG     $0080
BINVAL  RMB     1               binary value being converted
BCDHI   RMB     1               hundreds digit of the BCD result
BCDLO   RMB     1               tens and units, packed BCD
DIGIT   RMB     1               scratch for BCD2BIN
XSAVE   RMB     2               X while it is printed
COUNT   RMB     1               values left in the demonstration table
        RMB     48              stack area
STACK   RMB     1               top of the stack (LDS points here)

        ORG     $1000

* Demonstration: reset the ACIA, print the banner and then one line per
* table entry: the value in hexadecimal, then in decimal.
START   LDS     #STACK
        LDAA    #$03            master reset
        STAA    ACIACS
        LDAA    #$15            clock / 16, 8 data bits, 1 stop bit
        STAA    ACIACS
        LDX     #BANNER
        BSR     PDATA
        LDAB    #TABEND-TABLE
        STAB    COUNT
        LDX     #TABLE
NEXT    LDAA    0,X             next value of the table
        STX     XSAVE
        PSHA
        BSR     OUT2H           as two hexadecimal digits
        LDAA    #'=
        BSR     OUTCH
        PULA
        BSR     BIN2BCD         and in decimal
        BSR     OUTDEC
        LDX     #CRLF
        BSR     PDATA
        LDX     XSAVE
        INX
        DEC     COUNT           a memory row: extended form even on page 0
        BNE     NEXT
        WAI                     done: wait for an interrupt

* OUTCH: send the character in A once the transmitter is free.
* B is kept; the condition codes are not.
OUTCH   PSHB
OUTCH1  LDAB    ACIACS
        BITB    #TDRE
        BEQ     OUTCH1
        STA A   ACIADA          older spelling of STAA
        PULB
        RTS

* INCH: wait for a character and return it in A (bit 7 cleared).
INCH    LDAA    ACIACS
        BITA    #RDRF
        BEQ     INCH
        LDAA    ACIADA
        ANDA    #$7F
        RTS

* PDATA: print the text at X up to its EOT byte. X ends on the EOT.
PDATA   LDAA    ,X
        BEQ     PDONE
        BSR     OUTCH
        INX
        BRA     PDATA
PDONE   RTS

* OUTHL / OUTHR: print the high or the low nibble of A as one
* hexadecimal digit. A is lost.
OUTHL   LSRA
        LSRA
        LSRA
        LSRA
OUTHR   ANDA    #$0F
        ADDA    #'0
        CMPA    #'9
        BLS     OUTHR1
        ADDA    #'A-'9-1        skip the characters between 9 and A
OUTHR1  BRA     OUTCH

* OUT2H: print A as two hexadecimal digits. A is kept.
OUT2H   PSHA
        BSR     OUTHL
        PULA
        PSHA
        BSR     OUTHR
        PULA
        RTS

* OUT4H: print X as four hexadecimal digits.
OUT4H   STX     XSAVE
        LDAA    XSAVE
        BSR     OUT2H
        LDAA    XSAVE+1
        BRA     OUT2H

* BIN2BCD: convert the binary value in A (0-255) into three BCD
* digits, BCDHI (hundreds) and BCDLO (tens and units). Each of the
* eight steps doubles the BCD result in decimal arithmetic (ADCA and
* DAA) and adds the next bit of the value, highest first.
BIN2BCD STAA    BINVAL
        CLR     BCDLO
        CLR     BCDHI
        LDAB    #8
B2BLOOP ASL     BINVAL          next bit into the carry
        LDAA    BCDLO
        ADCA    BCDLO           twice the result, plus the bit...
        DAA                     ...corrected to decimal
        STAA    BCDLO
        LDAA    BCDHI           the decimal carry goes on into the
        ADCA    BCDHI           hundreds
        DAA
        STAA    BCDHI
        DECB
        BNE     B2BLOOP
        RTS

* OUTDEC: print the result of BIN2BCD as three decimal digits.
OUTDEC  LDAA    BCDHI
        BSR     OUTHR
        LDAA    BCDLO
        BRA     OUT2H

* BCD2BIN: convert the packed BCD byte in A (00-99) into binary in A:
* tens * 10 + units, with tens * 10 = (tens * 4 + tens) * 2.
BCD2BIN TAB
        ANDB    #$0F            units
        STAB    DIGIT
        LSRA                    tens
        LSRA
        LSRA
        LSRA
        TAB
        ASLA                    tens * 4
        ASLA
        ABA                     tens * 5
        ASLA                    tens * 10
        ADD A   DIGIT           older spelling of ADDA
        RTS

* HEXVAL: the value 0-15 of the hexadecimal digit in A ("0"-"9",
* "A"-"F"), carry clear; carry set for any other character.
HEXVAL  SUBA    #'0
        BCS     NOTHEX          below "0"
        CMPA    #9
        BLS     ISHEX
        SUBA    #'A-'0-10
        CMPA    #10
        BCS     NOTHEX          between "9" and "A"
        CMPA    #15
        BHI     NOTHEX
ISHEX   CLC
        RTS
NOTHEX  SEC
        RTS

* IN2H: read two hexadecimal digits from the console into A; carry set
* when a character was not a hexadecimal digit.
IN2H    JSR     INCH            too far for BSR
        BSR     HEXVAL
        BCS     IN2HX
        ASLA
        ASLA
        ASLA
        ASLA
        STAA    DIGIT
        JSR     INCH
        BSR     HEXVAL
        BCS     IN2HX
        ADDA    DIGIT
        CLC
IN2HX   RTS

BANNER  FCC     /HEX = DECIMAL/
CRLF    FCB     CR,LF,EOT
TABLE   FCB     0,9,10,99,100,$7F,$80,$FF
TABEND  EQU     *

* Interrupt and reset vectors: every one restarts the demonstration.
        ORG     $FFF8
        FDB     START           IRQ
        FDB     START           SWI
        FDB     START           NMI
        FDB     START           reset

        END     START
