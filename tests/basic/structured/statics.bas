' STATIC procedures keep all their locals between calls; STATIC statements keep chosen ones;
' plain locals start afresh at zero and empty on each call.
DECLARE SUB Counter ()
DECLARE FUNCTION NextId% ()
DECLARE SUB Mixed ()
FOR i = 1 TO 3
  Counter
  Mixed
NEXT
PRINT NextId%; NextId%; NextId%
END

SUB Counter STATIC
  calls = calls + 1
  s$ = s$ + "*"
  DIM arr(3)
  arr(1) = arr(1) + 10
  PRINT "Counter"; calls; s$; arr(1)
END SUB

SUB Mixed
  STATIC kept AS INTEGER, text$
  fresh = fresh + 1
  kept = kept + 1
  text$ = text$ + "x"
  PRINT "Mixed"; fresh; kept; text$
END SUB

FUNCTION NextId% STATIC
  n% = n% + 100
  NextId% = n%
END FUNCTION
