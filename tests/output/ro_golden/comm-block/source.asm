* A COMM block shared with other modules, used from PSCT.
        PSCT
        FCB     1
BUF     COMM    DSCT
HEAD    RMB     2
TAIL    RMB     4
        PSCT
        FDB     TAIL
        FCB     HEAD+1
BUF     COMM    3
MORE    FCB     5,6
        FDB     *
        DSCT
        FCB     7
        END
