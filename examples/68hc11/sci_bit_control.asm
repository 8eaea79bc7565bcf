* SCI echo with a heartbeat LED for the 68HC11.
*
* Characters received on the serial port are echoed back (a carriage return
* also sends a line feed) and kept in a 32-byte ring buffer on the direct
* page. Timer output compare 1 paces the LED on port A bit 6, toggled with
* BSET/BCLR. The control registers are reached as offsets from X, so the bit
* instructions use their indexed forms; the ring buffer is written through Y.
*
* Written for an 8 MHz crystal (2 MHz E clock): BAUD $30 gives 9600 baud.

REGBASE  EQU     $1000           control register block
PORTA    EQU     $00             offsets from REGBASE
TOC1     EQU     $16
TFLG1    EQU     $23
BAUD     EQU     $2B
SCCR1    EQU     $2C
SCCR2    EQU     $2D
SCSR     EQU     $2E
SCDR     EQU     $2F

OC1F     EQU     $80             TFLG1: output compare 1 reached
TDRE     EQU     $80             SCSR: transmit data register empty
RDRF     EQU     $20             SCSR: receive data register full
TE       EQU     $08             SCCR2: transmitter enable
RE       EQU     $04             SCCR2: receiver enable
LED      EQU     $40             PA6
OVERRUN  EQU     $01             flags: the ring buffer wrapped

BUFSIZE  EQU     32              a power of two
PERIOD   EQU     50000           E-clock ticks between LED toggles
CR       EQU     $0D
LF       EQU     $0A

* Variables on the direct page.
         ORG     $0000
head     RMB     1               oldest character kept
tail     RMB     1               next free slot
count    RMB     2               characters received
flags    RMB     1
buffer   RMB     BUFSIZE

         ORG     $E000
start    LDS     #$00FF
         LDX     #REGBASE
         LDAA    #$30            9600 baud
         STAA    BAUD,X
         CLR     SCCR1,X         8 data bits, idle-line wake-up
         LDAA    #TE+RE
         STAA    SCCR2,X
         CLRA
         STAA    head
         STAA    tail
         STAA    flags
         LDD     #0
         STD     count
         BCLR    PORTA,X LED     LED off
         LDD     TOC1,X          first compare one period from now
         ADDD    #PERIOD
         STD     TOC1,X
         BSET    TFLG1,X OC1F    clear pending timer flags (writes back ones)

* Greeting, sent one character at a time.
         LDY     #banner
greet    LDAA    0,Y
         BEQ     main
         BSR     send
         INY
         BRA     greet

main     BRCLR   TFLG1,X OC1F idle   not time for the LED yet
         LDD     TOC1,X
         ADDD    #PERIOD
         STD     TOC1,X
         LDAA    #OC1F           clear the compare flag
         STAA    TFLG1,X
         BRSET   PORTA,X LED ledoff
         BSET    PORTA,X LED
         BRA     idle
ledoff   BCLR    PORTA,X LED

idle     BRCLR   SCSR,X RDRF main    nothing received
         LDAA    SCDR,X
         BSR     keep
         BSR     send
         CMPA    #CR
         BNE     main
         LDAA    #LF
         BSR     send
         BRA     main

* keep: stores A in the ring buffer and counts it; when the buffer is
* full the oldest character is dropped and OVERRUN is set.
keep     PSHA
         LDAB    tail
         LDY     #buffer
         ABY
         STAA    0,Y
         INCB
         ANDB    #BUFSIZE-1
         STAB    tail
         CMPB    head
         BNE     counted
         BSET    flags OVERRUN
         LDAB    head
         INCB
         ANDB    #BUFSIZE-1
         STAB    head
counted  LDY     count
         INY
         STY     count
         PULA
         RTS

* send: transmits A once the transmitter is free.
send     BRCLR   SCSR,X TDRE send
         STAA    SCDR,X
         RTS

banner   FCC     "VORK 68HC11 SCI ECHO"
         FCB     CR,LF,0

         ORG     $FFFE
         FDB     start           reset vector
         END     start
