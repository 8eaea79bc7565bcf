* FCB, FDB, FCC, BSZ/ZMB and FILL with -g: all bytes of a statement listed (up to 64),
* every byte in the S-records, and every message of the data directives.
        org     $100
BYTES   fcb     1,2,3,-1,'A      five items
        fcb     256              truncated to its low byte
        fcb     1 ,2             a blank ends the list
        fcb     1,2,3,4,5,6,7,8,9,10,11,12
WORDS   fdb     $1234,WORDS,-2
TEXT    fcc     'Hello'  the rest is comment
        fcc     /no end
        fcc     8,pad it
        fcc     2,cut
        fcc     3 abc
ZEROS   bsz     3
        zmb     0
        bsz
        fill    $E5,70
        fill    $AA
        bsz     -1
        fill    0,-4
        end     TEXT
