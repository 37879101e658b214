' EXIT FOR inside nested FOR, EXIT DO from inside SELECT CASE, GOSUB inside a SUB, and whole
' arrays of DOUBLE and STRING passed to procedures.
DECLARE SUB Inner ()
DECLARE FUNCTION Sum# (a() AS DOUBLE)
Inner
DIM d(1 TO 4) AS DOUBLE
FOR i = 1 TO 4: d(i) = i / 4: NEXT
PRINT Sum#(d())
DIM words$(1 TO 3)
words$(1) = "x": words$(2) = "yy": words$(3) = "zzz"
PRINT Longest$(words$())
FOR i = 1 TO 3
  FOR j = 1 TO 3
    IF j = 2 THEN EXIT FOR
    PRINT i; j;
  NEXT j
NEXT i
PRINT
k = 0
DO
  k = k + 1
  SELECT CASE k
    CASE 3: EXIT DO
  END SELECT
LOOP
PRINT "k"; k
END

SUB Inner
  n = 2
  GOSUB Twice
  GOSUB Twice
  PRINT "n"; n
  EXIT SUB
Twice:
  n = n * 2
  RETURN
END SUB

FUNCTION Sum# (a() AS DOUBLE)
  FOR i = LBOUND(a) TO UBOUND(a)
    s# = s# + a(i)
  NEXT
  Sum# = s#
END FUNCTION

FUNCTION Longest$ (w$())
  best$ = ""
  FOR i = LBOUND(w$) TO UBOUND(w$)
    IF LEN(w$(i)) > LEN(best$) THEN best$ = w$(i)
  NEXT
  Longest$ = best$
END FUNCTION
