* 6809 code calling into another module and using a common block.
        NAME    caller
        XREF    PRINT,DSCT:MSG
        XDEF    MAIN
VARS    COMM    DSCT
COUNT   RMB     1
PTR     RMB     2
        PSCT
MAIN    LDX     #MSG
        JSR     PRINT
        LBSR    PRINT+3
        BSR     PRINT
        LDA     COUNT
        STX     PTR
        LEAX    PRINT,PCR
        BRA     MAIN
        LDD     #MAIN
        END     MAIN
