' A timer event reaches loops made only of arithmetic: DO ... LOOP, FOR ... NEXT and a GOTO loop
DEFINT A-Z
ON TIMER(1) GOSUB Tick
TIMER ON
DO
    x = x + 1: x = x - 1
LOOP
Back1:
PRINT "left DO"
FOR i = 1 TO 2
    FOR j = 1 TO 30000: x = x + 1: x = x - 1: NEXT j
    i = 1
NEXT i
Back2:
PRINT "left FOR"
Spin:
x = x + 1: x = x - 1: GOTO Spin
Back3:
PRINT "left GOTO"
TIMER OFF
END

Tick:
    ticks = ticks + 1
    IF ticks = 1 THEN RETURN Back1
    IF ticks = 2 THEN RETURN Back2
    RETURN Back3
