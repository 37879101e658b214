' ON TIMER fires its GOSUB handler between statements; TIMER OFF stops it
ON TIMER(1) GOSUB Tick
TIMER ON
ticks = 0
start! = TIMER
DO
    IF TIMER - start! > 10 THEN PRINT "timer never fired": EXIT DO
LOOP UNTIL ticks >= 2
TIMER OFF
PRINT "ticks:"; ticks
END

Tick:
    ticks = ticks + 1
    PRINT "tick"; ticks
    RETURN
