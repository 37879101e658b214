' ON ERROR GOTO in the module traps errors raised inside procedures; RESUME NEXT goes on after
' the CALL, ERR gives the error's number; ERROR n raises one.
DECLARE SUB Divide (a!, b!)
DECLARE FUNCTION Element% (i%)
DIM SHARED table(1 TO 3) AS INTEGER
ON ERROR GOTO Handler
Divide 10, 4
Divide 1, 0
PRINT "after the failing call"
PRINT Element%(2)
x% = Element%(7)
PRINT "element call done"; x%
ERROR 53
PRINT "after ERROR 53"
y% = 32767
y% = y% + 1
PRINT "y%"; y%
z = (-8) ^ (1 / 3)
PRINT "last ERR"; lastErr
ON ERROR GOTO 0
PRINT "end"
END

Handler:
  lastErr = ERR
  PRINT "error"; ERR
  RESUME NEXT

SUB Divide (a!, b!)
  PRINT "dividing"
  PRINT a! / b!
  PRINT "divided"
END SUB

FUNCTION Element% (i%)
  table(2) = 22
  Element% = table(i%)
  PRINT "returned"
END FUNCTION
