* Data definition directives and their messages, listed with -g (all bytes, 64 at most).
         FCB   1,2,3
         FCB
         FCB   1,,2
         FCB   256              warning: truncated to 00
         FCB   -1               FF, no warning
         FCB   1 ,2             a blank ends the list
         FDB   $1234
         FDB
         FDB   1,$FFFF,-2
         FCC   'ABC'
         FCC   /ABC/ text after the delimiter is not emitted
         FCC   'AB
         FCC   5,AB
         FCC   2,ABCD
         FCC   0,ABC
         FCC   4,A B
         FCC   5 AB
         FCC
         BSZ   0
         BSZ
         ZMB   3
         BSZ   -1
         FILL  $AA,3
         FILL  $1AA,2
         FILL  $AA
         FILL  $55,-2
         FCB   1,2,3,4,5,6,7
         FCB   1,2,3,4,5,6,7,8,9,10,11,12,13
         FILL  $11,70           the listing stops at 64 bytes
         END
