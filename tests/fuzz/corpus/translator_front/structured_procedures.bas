' SUB and FUNCTION: reference and value parameters, recursion, STATIC, SHARED, DEF FN, arrays
DECLARE SUB Twice (x AS INTEGER)
DECLARE FUNCTION Fact# (n AS INTEGER)
DECLARE FUNCTION Join$ (a$, b$)
DECLARE SUB Counter ()
DECLARE SUB Fill (arr() AS INTEGER, v AS INTEGER)
DECLARE FUNCTION Total% (arr() AS INTEGER)
DIM SHARED calls AS INTEGER
DIM nums(1 TO 5) AS INTEGER
DEF FNarea (r) = 3 * r * r
v% = 5
Twice v%
PRINT "by reference:"; v%
Twice (v%)
PRINT "in parentheses:"; v%
CALL Twice(v%)
PRINT "with CALL:"; v%
PRINT "10! ="; Fact#(10)
PRINT Join$("left", "right")
CALL Counter: Counter: Counter
PRINT "calls:"; calls
Fill nums(), 7
nums(3) = 1
PRINT "total:"; Total%(nums())
PRINT "area:"; FNarea(2)
END

SUB Counter
    STATIC count AS INTEGER
    count = count + 1
    calls = calls + 1
    PRINT "count"; count
END SUB

FUNCTION Fact# (n AS INTEGER)
    IF n <= 1 THEN Fact# = 1 ELSE Fact# = n * Fact#(n - 1)
END FUNCTION

SUB Fill (arr() AS INTEGER, v AS INTEGER)
    FOR i = LBOUND(arr) TO UBOUND(arr)
        arr(i) = v
    NEXT
END SUB

FUNCTION Join$ (a$, b$)
    Join$ = a$ + "+" + b$
END FUNCTION

FUNCTION Total% (arr() AS INTEGER)
    t% = 0
    FOR i = LBOUND(arr) TO UBOUND(arr): t% = t% + arr(i): NEXT
    Total% = t%
END FUNCTION

SUB Twice (x AS INTEGER)
    x = x * 2
END SUB
