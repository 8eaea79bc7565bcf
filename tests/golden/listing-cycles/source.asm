* Machine cycles with -c: an instruction shows [nn ] and two spaces, any other line seven
* spaces, so the source columns line up.
         ORG   $1000
START    LDX   #$1234           three code bytes
         LDA   5,X              indexed: cycles of the mode added
LOOP     DECB
         BNE   LOOP
         PSHS  A,B,X,Y,U        pushes cost a cycle a byte
         RTS                    no operand: the comment goes to the comment column
TABLE    FCB   1,2
         LBRA  START
         FDB   TABLE
VERYLONGLABELNAMECUT  NOP      a label is cut to 16 characters
         END   START
