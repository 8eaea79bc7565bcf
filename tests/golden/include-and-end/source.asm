* INCLUDE: the included lines are listed in sequence and warnings name the included file;
* END inside an included file ends the pass, and the S9 record takes its start address.
         ORG   $0200
         INCLUDE inc/defs.asm
         FCB   2                never read: the included END ended the pass
