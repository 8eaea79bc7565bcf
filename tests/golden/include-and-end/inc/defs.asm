* inc/defs.asm: definitions and the end of the program.
LIMIT    EQU   $40
         FCB   LIMIT,$1FF       a warning that names this file
         INCLUDE inc/missing.asm
         END   $0200
