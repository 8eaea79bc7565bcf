* messages.asm - the texts of the linked example, in the data section

        NAME    MESSAGES
        XDEF    HELLO,CRLF

        DSCT
HELLO   FCC     /vork linked example - press keys/
CRLF    FCB     $0D,$0A,0
        END
