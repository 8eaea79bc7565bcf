* An UNCOMM block holding code, with a public entry inside it.
        XDEF    ENTRY
        PSCT
        FCB     $12
U1      UNCOMM  4
        FCB     1,2
ENTRY   FCB     3
        FDB     ENTRY
        FDB     LAB
        PSCT
LAB     FDB     ENTRY
        FCB     ENTRY
U1      UNCOMM  4
        FCB     9
        END
