* Display and keyboard routines of a hand-held computer built on the HD6303, written as
* its machine-code routines are: the ports and the variables in the CPU's internal RAM
* on page 0, their bits set, cleared and toggled with OIM, AIM and EIM and tested with
* TIM, D and X exchanged with XGDX, and SLP to wait for a key (assembled with -c).
        OPT     h6301
PORT2   EQU     $03             port 2 data
PORT6   EQU     $17             port 6 data: the key lines
LCDCTL  EQU     $0180           display controller: instruction register
LCDDAT  EQU     $0181           display controller: data register
CURPOS  EQU     $70             cursor position
DFLAGS  EQU     $71             bit 0: display changed
BUZZER  EQU     $80
        ORG     $2000
* PUTCH: writes the character in B at the cursor and moves the cursor on.
PUTCH   PSHX
        OIM     #$01,DFLAGS
WAIT    LDAA    LCDCTL
        BMI     WAIT
        STAB    LCDDAT
        INC     CURPOS
        LDAA    CURPOS
        CMPA    #32
        BLO     PUT1
        CLR     CURPOS
        AIM     #$FE,DFLAGS
PUT1    PULX
        RTS
* CELL: X = the address of the cursor's cell in the line buffer, through D.
CELL    LDAB    CURPOS
        CLRA
        ADDD    #LINE
        XGDX
        RTS
* MARK: sets bit 7 of the cursor's cell and clears bit 6.
MARK    BSR     CELL
        OIM     #$80,0,X
        AIM     #$BF,,X
        RTS
* KEYWAIT: sleeps until a key line goes low, then sounds the buzzer.
KEYW    TIM     #$0F,PORT6
        BNE     KEY1
        SLP
        BRA     KEYW
KEY1    EIM     #BUZZER,PORT2
        LDD     #600
KEY2    SUBD    #1
        BRN     KEY2
        BNE     KEY2
        EIM     #BUZZER,PORT2
        RTS
LINE    RMB     32
        END
