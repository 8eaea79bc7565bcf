* SYNTAX TEST "source.asm.vork" "fields of Motorola statements"
* a comment line
* <----------------- comment.line.asterisk.vork
START   LDA     #$41        load 'A'
* <----- entity.name.label.vork
*       ^^^ keyword.other.mnemonic.vork
*               ^ keyword.operator.vork
*                ^^^ constant.numeric.vork
*                           ^^^^^^^^ comment.line.vork
        LDX     TABLE,Y
*               ^^^^^ variable.other.symbol.vork
*                     ^ support.variable.register.vork
        FCB     %1010,@17,12,'a
*       ^^^ keyword.control.directive.vork
*               ^^^^^ constant.numeric.vork
*                     ^^^ constant.numeric.vork
*                            ^^ string.quoted.single.vork
MSG     FCC     /Hello, world/
*       ^^^ keyword.control.directive.vork
*               ^^^^^^^^^^^^^^ string.unquoted.vork
PUT     MACRO
* <--- entity.name.label.vork
*       ^^^^^ keyword.control.directive.vork
        STA     \0
*               ^^ variable.parameter.macro.vork
loop:   dec     count       ; dialect forms
* <----- entity.name.label.vork
*       ^^^ keyword.other.mnemonic.vork
*                           ^^^^^^^^^^^^^^^ comment.line.vork
    ; an indented comment
*   ^^^^^^^^^^^^^^^^^^^^^ comment.line.semicolon.vork
        include "defs.asm"
*       ^^^^^^^ keyword.control.directive.vork
        .fcb    1
*       ^^^^ keyword.control.directive.vork
        ifndef  SIZE
*       ^^^^^^ keyword.control.directive.vork
        includebin "font.bin"
*       ^^^^^^^^^^ keyword.control.directive.vork
NAME    fcn     "zero ended"
*       ^^^ keyword.control.directive.vork
*               ^^^^^^^^^^^^ string.unquoted.vork
