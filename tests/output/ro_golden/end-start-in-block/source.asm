* The start address lies in a COMM block.
        XREF    EXT
BLK     COMM    2
        FCB     1
GO      FCB     2
        FDB     EXT
        END     GO
