' Recursive procedures: factorial, Fibonacci, Ackermann and the Towers of Hanoi.
DECLARE FUNCTION Fact# (n AS INTEGER)
DECLARE FUNCTION Fib& (n AS INTEGER)
DECLARE FUNCTION Ack% (m AS INTEGER, n AS INTEGER)
DECLARE SUB Hanoi (n AS INTEGER, from$, dest$, via$)
DIM SHARED moves AS INTEGER
FOR i% = 0 TO 12 STEP 4
  PRINT i%; "! ="; Fact#(i%)
NEXT i%
PRINT "20! ="; Fact#(20)
FOR i% = 1 TO 15
  PRINT Fib&(i%);
NEXT
PRINT
PRINT "A(2,3) ="; Ack%(2, 3); " A(3,3) ="; Ack%(3, 3)
Hanoi 3, "A", "C", "B"
PRINT "moves:"; moves
moves = 100
Hanoi 10, "A", "C", "B"
PRINT "moves for 10:"; moves - 100
END

FUNCTION Ack% (m AS INTEGER, n AS INTEGER)
  IF m = 0 THEN
    Ack% = n + 1
  ELSEIF n = 0 THEN
    Ack% = Ack%(m - 1, 1)
  ELSE
    Ack% = Ack%(m - 1, Ack%(m, n - 1))
  END IF
END FUNCTION

FUNCTION Fact# (n AS INTEGER)
  IF n <= 1 THEN Fact# = 1 ELSE Fact# = n * Fact#(n - 1)
END FUNCTION

FUNCTION Fib& (n AS INTEGER)
  IF n < 3 THEN
    Fib& = 1
  ELSE
    Fib& = Fib&(n - 1) + Fib&(n - 2)
  END IF
END FUNCTION

SUB Hanoi (n AS INTEGER, from$, dest$, via$)
  IF n = 0 THEN EXIT SUB
  Hanoi n - 1, from$, via$, dest$
  moves = moves + 1
  IF moves <= 7 THEN PRINT "disk"; n; from$; "->"; dest$
  Hanoi n - 1, via$, dest$, from$
END SUB
