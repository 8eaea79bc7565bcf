* A module with code and data sections, externals and publics.
        NAME    demo
        XREF    EXTFN,1:DPVAR
        XDEF    START,COUNT
        PSCT
START   FCB     $86,1
        FDB     EXTFN
        FDB     COUNT
        FDB     START+2
        FCB     DPVAR
        FCB     COUNT
        DSCT
COUNT   RMB     2
TABLE   FDB     START,EXTFN+2
        PSCT
        FDB     TABLE
        END
