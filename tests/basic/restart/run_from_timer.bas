' RUN from an ON TIMER handler that interrupted a SLEEP inside a SUB: the handler, the SUB and
' the loop are all left, and the program starts again with the timer off.
DECLARE SUB Waiter ()
OPEN "ticks.txt" FOR APPEND AS #2: CLOSE #2
OPEN "ticks.txt" FOR INPUT AS #2
n = 0
DO WHILE NOT EOF(2): LINE INPUT #2, l$: n = n + 1: LOOP
CLOSE #2
OPEN "ticks.txt" FOR APPEND AS #2: PRINT #2, "tick": CLOSE #2
PRINT "start"; n; k
IF n >= 2 THEN PRINT "done": END
ON TIMER(1) GOSUB tick
TIMER ON
DO
    k = k + 1
    Waiter
LOOP
tick:
PRINT "tick"
RUN
RETURN
SUB Waiter
    SLEEP 1
END SUB
