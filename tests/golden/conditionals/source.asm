* Conditional assembly: the condition value in the address column, nesting in both
* states, ELSE and ENDIF, string comparisons, the 16-level limit and every message.
        org     $10
        if      5
        fcb     1
        else
        fcb     2
        endif
        ifeq    5
        fcb     3
        if      1
        fcb     4
        endif
        bogus   skipped but reported
SKIPPED fcb     5
        end
        else
        fcb     6
        else
        fcb     7
        else
        endif
        iflt    -1
        fcb     8
        endc
        ifc     ABC,ABC
        fcb     9
        endc
        ifc     'A',A
        fcb     10
        endc
        ifnc    ABC
        fcb     11
        endc
        else
        endif
        if      1
        if      2
        if      3
        if      4
        if      5
        if      6
        if      7
        if      8
        if      9
        if      10
        if      11
        if      12
        if      13
        if      14
        if      15
        if      16
        if      0
        fcb     12
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        endif
        fcb     13
        end
