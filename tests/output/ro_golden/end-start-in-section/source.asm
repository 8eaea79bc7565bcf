* The start address lies in a relocatable section.
        PSCT
        FCB     0,0,0
START   FCB     $39
        END     START
