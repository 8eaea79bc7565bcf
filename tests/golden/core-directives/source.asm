* ORG, EQU, SET, RMB, END and FAIL with their messages; symbol table and cross reference.
FIRST    ORG   $0200            the label takes the counter before the ORG: 0000
COUNT    EQU   10
MASK     EQU   COUNT*2+LATER    a forward reference, settled in pass 2
         EQU   5
NOVALUE  EQU
ALLONES  EQU   -1               an address wider than four digits shifts the line
TOTAL    SET   1
TOTAL    SET   TOTAL+1
         SET   3
BUFFER   RMB   COUNT
         RMB
BACK     RMB   -2               moves the counter back
LATER    FCB   COUNT,MASK,TOTAL
         ORG
         FAIL  Stop here: this text is the message
         IF    0
         FAIL  not reported inside a false block
         ENDC
         FDB   UNKNOWN,COUNT
COUNT    EQU   11
START    END   FIRST
         FCB   1
