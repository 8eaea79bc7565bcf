* OPT relax and OPT autobranch: forward references in their shortest forms, marked < in the
* listing, branches grown out of reach marked >, forced and final forms unmarked, and the count
* of the changed operands after the totals.
        OPT     autobranch
        ORG     $1000
START   LDA     COUNT           forward page-0 variable: direct
        STA     >COUNT          forced extended: kept
        LDX     #TABLE
        LDB     ENTRY,X         forward 5-bit offset
        LEAY    TABLE,PCR       forward 8-bit displacement
        LBNE    DONE            long branch within reach: short
        BRA     FAR             short branch out of reach: long
DONE    JSR     FAR             extended: already its shortest form
        RTS
TABLE   FCB     1,2,3,4
        RMB     200
FAR     RTS
ENTRY   EQU     2
        ORG     $40
COUNT   RMB     1
        END     START
