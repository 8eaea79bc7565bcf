* hexlib.asm - a one-routine library for the linked example
*
* HEXBYTE turns A into two ASCII hexadecimal digits: A the high one, B the
* low one. assemble.sh assembles it into hexlib.ro, which vorklink reads
* as a library (-l): the module is linked only when a symbol it defines
* is still undefined.

        NAME    HEXLIB
        XDEF    HEXBYTE

        PSCT
HEXBYTE TFR     A,B
        LSRA
        LSRA
        LSRA
        LSRA
        BSR     DIGIT
        EXG     A,B
        ANDA    #$0F
        BSR     DIGIT
        EXG     A,B
        RTS
DIGIT   ADDA    #'0
        CMPA    #'9
        BLS     DIGIT1
        ADDA    #'A-'9-1
DIGIT1  RTS
        END
