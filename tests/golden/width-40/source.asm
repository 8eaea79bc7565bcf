* WIDTH 40 holds for both passes: every line, the heading included, is cut at 40 characters.
         WIDTH 40
         ORG   $0100
START    FCB   1,2,3,4,5,6,7,8,9
         LDD   #START
         END
