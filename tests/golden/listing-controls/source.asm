* Listing controls: titles in the headings, PAGE, SPC, OPT nolist and list, the cut at the
* width of 131 characters.
         TTL   Monitor ROM
         STTL  Serial input
         ORG   $F000
         PAGE
RESET    LDS   #$0100           the heading above carries the titles
         SPC   2
         OPT   nolist
HIDDEN   FCB   1                not listed
         FCB   256              a faulty line is listed all the same
         OPT   list
         FCB   2                listed again
         FCC   /a text long enough to reach past the listing width/ and a comment that is cut at the width
         PAGE
         END   RESET
