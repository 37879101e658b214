' RUN from deep inside: a SUB called from a GOSUB, and a FUNCTION in the middle of an
' expression. Every run starts from nothing: module variables, STATIC variables of a SUB,
' COMMON, records, fixed-length strings, static and dynamic arrays, DATA, error and event
' traps; the files are closed with their output written. A file counts the runs.
DECLARE SUB Deep (n AS INTEGER)
DECLARE FUNCTION Twice% (x AS INTEGER)
DECLARE SUB Counter ()
COMMON SHARED pass AS INTEGER
DIM SHARED fixed(3) AS INTEGER
DIM SHARED names(2) AS STRING
TYPE rec
    a AS INTEGER
    s AS STRING * 4
END TYPE
DIM SHARED r AS rec
DIM f AS STRING * 3

OPEN "count.txt" FOR APPEND AS #2: CLOSE #2
OPEN "count.txt" FOR INPUT AS #2
runs = 0
DO WHILE NOT EOF(2): LINE INPUT #2, l$: runs = runs + 1: LOOP
CLOSE #2
OPEN "log.txt" FOR APPEND AS #1
PRINT #1, "run"; runs;
READ d
PRINT "start"; runs; pass; fixed(1); "["; names(1); "]"; r.a; "["; r.s; "]"; d; "["; f; "]"
Counter
Counter
fixed(1) = 7: names(1) = "x": r.a = 3: r.s = "abcd": f = "zz": pass = 9
REDIM dyn(5)
ON ERROR GOTO trap
ON TIMER(1) GOSUB tick
OPEN "count.txt" FOR APPEND AS #3: PRINT #3, "x": CLOSE #3
IF runs = 0 THEN GOSUB goDeep
IF runs = 1 THEN y = Twice%(2): PRINT "not printed"; y
PRINT "last run"; pass; runs
Counter
PRINT UBOUND(dyn)
ERROR 5
END

goDeep:
Deep 3
PRINT "not printed either"
RETURN
tick:
RETURN
trap:
PRINT "trapped"; ERR
RESUME NEXT
DATA 42, 43

SUB Counter
    STATIC calls AS INTEGER, marks$
    calls = calls + 1
    marks$ = marks$ + "*"
    PRINT "calls"; calls; marks$
END SUB

SUB Deep (n AS INTEGER)
    IF n > 0 THEN Deep n - 1: EXIT SUB
    PRINT "deep bottom"
    RUN
END SUB

FUNCTION Twice% (x AS INTEGER)
    PRINT "in function"
    RUN
    Twice% = 2 * x
END FUNCTION
