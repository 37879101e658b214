' Procedures called with and without CALL, with and without DECLARE, before and after their
' definition; EXIT SUB, EXIT FUNCTION, EXIT DO and EXIT FOR.
DECLARE SUB Greet (who$, times%)
Greet "Ann", 2
CALL Greet("Bob", 1)
Later 3
CALL Later(4)
PRINT Find%("hello", "l"); Find%("hello", "z")
PRINT Half!(7)
n = 0
DO
  n = n + 1
  IF n = 5 THEN EXIT DO
LOOP
PRINT "exit do at"; n
FOR k = 1 TO 100
  IF k * k > 50 THEN EXIT FOR
NEXT k
PRINT "exit for at"; k
END

SUB Greet (who$, times%)
  FOR i% = 1 TO times%
    PRINT "Hello, "; who$
  NEXT
END SUB

SUB Later (n)
  IF n > 3 THEN PRINT "big"; n: EXIT SUB
  PRINT "small"; n
END SUB

FUNCTION Find% (s$, c$)
  FOR i% = 1 TO LEN(s$)
    IF MID$(s$, i%, 1) = c$ THEN Find% = i%: EXIT FUNCTION
  NEXT i%
  Find% = -1
END FUNCTION

FUNCTION Half! (x)
  Half! = x / 2
END FUNCTION
