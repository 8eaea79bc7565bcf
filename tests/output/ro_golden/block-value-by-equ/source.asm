* A block-relative value named by EQU outside its block keeps its block.
BLK     COMM    3
HERE    FCB     1
        PSCT
OUT     EQU     HERE
        FDB     OUT
        XDEF    OUT
        END     OUT
