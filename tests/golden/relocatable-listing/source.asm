* A relocatable module: the listing shows the section of each address and of each operand.
         XREF  OUTCH
         XDEF  ENTRY
         PSCT
ENTRY    FCB   1,2
TABLE    FDB   ENTRY,OUTCH,TABLE+2
         FCB   ENTRY
         DSCT
DATA     RMB   2
VALUE    EQU   DATA+1
         FDB   VALUE
         ASCT
         ORG   $C000
         FDB   $1234
         END   ENTRY
