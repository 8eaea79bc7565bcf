* Macro calls listed without -e: each call line comes before its expansion,
* which is not listed, except a line with a message.
COUNT   MACRO
        FCB     NARG            arguments of this call
        ENDM
DELAY   MACRO
        COUNT   \0,\1
        LDX     #\0
L\.0    LEAX    -1,X
        BNE     L\.0
        ENDM
BAD     MACRO
        FCB     \0,\a
        ENDM
        ORG     $1000
START   DELAY   100,(a b)       two arguments
        DELAY   200;
        3
        BAD     9
        FCB     NARG            outside every call
        END     START
