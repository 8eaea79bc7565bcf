* OPT ct shows the running cycle total in the cycle column of each instruction line,
* OPT cc sets it back to 0, OPT noct goes back to the counts; other lines keep their columns.
                ORG     $1000
START           LDX     #$1234          3 cycles, no total yet
                OPT     ct
DELAY           LDB     #10             2
LOOP            DECB                    2
                BNE     LOOP            3
COUNT           FCB     0               data: no cycles, no total
                OPT     cc
                LDA     5,X             cleared: the total starts again
                PSHS    A,B,X,Y,U
        IFNE 0
                NOP                     not assembled: no cycles
        ENDIF
                OPT     noct
                RTS                     the count again
                END     START
