* INCLUDE of a file that includes another, a missing include, titles on the
* following pages, SPC and PAGE.
        TTL     Include test
        STTL    first part
        ORG     $2000
        FCB     1
        INCLUDE outer.inc
        FCB     5
        SPC     2
        INCLUDE missing.inc
        PAGE
        STTL    second part
        PAGE
        FCB     6
        END
