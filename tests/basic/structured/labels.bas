' Alphanumeric labels with a colon, GOTO and GOSUB to them in the module, RETURN, and ON n
' GOSUB with labels.
count = 0
GOSUB Greeting
GOSUB Greeting
FOR k = 1 TO 3
  ON k GOSUB First, Second, Third
NEXT k
GOTO Skip
PRINT "not printed"
Skip:
PRINT "count"; count
n = 3
Again: PRINT "n is"; n
n = n - 1
IF n > 0 THEN GOTO Again
GOSUB Outer
PRINT "done"
END

Greeting:
  count = count + 1
  PRINT "hello"; count
  RETURN

First: PRINT "first": RETURN
Second: PRINT "second": RETURN
Third:
  PRINT "third"
RETURN

Outer:
  PRINT "outer in"
  GOSUB Inner
  PRINT "outer out"
  RETURN
Inner:
  PRINT "inner"
  RETURN
