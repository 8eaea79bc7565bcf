* Without -e the lines of a macro expansion are not listed, unless they are faulty.
* (OPT mex would turn the option on for the whole of pass 2, as options set in pass 1 stay.)
PAIR     MACRO
         FCB   \0,\1
         ENDM
         PAIR  1,2              the expansion is not listed
         PAIR  3,300            but its faulty line is
         END
