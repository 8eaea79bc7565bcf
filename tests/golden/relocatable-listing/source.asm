* A relocatable module: the listing shows the section of each address and of each operand;
* the cross reference marks externals R, publics D and common blocks N.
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
WORK     COMM  2
COUNTER  RMB   2
         PSCT
         FDB   COUNTER          a word in the block: a reference record
         SECTION
         ASCT
         ORG   $C000
         FDB   $1234
         END   ENTRY
