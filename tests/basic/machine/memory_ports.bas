' Emulated memory through DEF SEG, PEEK and POKE; I/O ports through OUT, INP and WAIT; a
' routine run by CALL ABSOLUTE.
ON ERROR GOTO Trap
DEF SEG = &H3000
FOR I = 0 TO 3: POKE I, 65 + I: NEXT
FOR I = 0 TO 3: PRINT CHR$(PEEK(I)); : NEXT: PRINT
PRINT PEEK(65536)
DEF SEG = 0
T1& = PEEK(&H46C) + 256& * PEEK(&H46D)
start! = TIMER
WHILE TIMER - start! < .3: WEND
T2& = PEEK(&H46C) + 256& * PEEK(&H46D)
PRINT "ticks go on:"; T2& > T1&
DEF SEG
OUT &H3C8, 5
OUT &H3C9, 10: OUT &H3C9, 20: OUT &H3C9, 30
OUT &H3C7, 5
PRINT "palette:"; INP(&H3C9); INP(&H3C9); INP(&H3C9)
WAIT &H3DA, 8
PRINT "retrace seen"
' RETF 2: returns, taking its one argument word off the stack.
DEF SEG = &H3000
POKE 16, &HCA: POKE 17, 2: POKE 18, 0
CALL ABSOLUTE(7, 16)
PRINT "routine returned"
PRINT PEEK(16)
END

Trap:
    PRINT "error"; ERR
    RESUME NEXT
