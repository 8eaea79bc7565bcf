* ORG, EQU, SET, RMB, END and FAIL: address columns, the symbol table, the transfer
* address and every message of the core directives.
START   org     $2000
TEN     equ     10
FWD     equ     LATER+1
        equ     5
HERE    equ
COUNT   set     1
COUNT   set     COUNT+1
        set     3
BUF     rmb     4
        fcb     COUNT
        rmb
        org
BACK    rmb     -2
        fcb     TEN
        fail    Stop here ; with a comment
LATER   fdb     FWD,HERE
        end     START
        fcb     99      never read
