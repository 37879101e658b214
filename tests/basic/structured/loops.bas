' DO with WHILE and UNTIL at either end, WHILE/WEND, block IF/ELSEIF, and FOR with negative and
' fractional steps, with the loop variable's value after the loop.
i = 0
DO WHILE i < 3
  i = i + 1
LOOP
PRINT "do while:"; i
DO UNTIL i = 0
  i = i - 1
LOOP
PRINT "do until:"; i
DO
  i = i + 2
LOOP WHILE i < 7
PRINT "loop while:"; i
DO
  i = i - 3
LOOP UNTIL i < 0
PRINT "loop until:"; i
DO WHILE i > 100
  PRINT "never"
LOOP
DO
  i = i + 1
LOOP UNTIL i > -100
PRINT "body once:"; i
WHILE i < 4
  i = i + 1
WEND
PRINT "wend:"; i
FOR k = 10 TO 1 STEP -3
  PRINT k;
NEXT
PRINT "after:"; k
FOR x = 0 TO 1 STEP .25
  PRINT x;
NEXT x
PRINT "after:"; x
FOR n% = 5 TO 1
  PRINT "never"
NEXT
PRINT "empty loop leaves"; n%
FOR a = 1 TO 2
  FOR b = 1 TO 2
    PRINT a * 10 + b;
  NEXT b, a
PRINT
FOR v = 1 TO 3
  IF v = 1 THEN
    PRINT "one"
  ELSEIF v = 2 THEN
    PRINT "two"
  ELSE
    PRINT "many"
  END IF
NEXT
IF i > 0 THEN PRINT "single-line then" ELSE PRINT "single-line else"
IF i < 0 THEN PRINT "no" ELSE IF i = 4 THEN PRINT "nested else-if"
END
