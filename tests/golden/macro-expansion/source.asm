* Macro expansion listed with -e: nested calls with NARG, unique labels across
* calls, an argument list continued with ";", and an error inside an expansion.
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
