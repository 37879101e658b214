' Arrays on the runtime: the classic static and dynamic rule, checked subscripts, whole arrays
' and elements passed by reference, a STATIC procedure's array kept between calls.
DECLARE SUB total (v() AS INTEGER, sum AS INTEGER)
DECLARE SUB twice (x AS INTEGER)
DECLARE SUB counter ()
DECLARE SUB fresh ()
OPTION BASE 1
DIM fixed(3) AS INTEGER, grid#(0 TO 2, -1 TO 1), word$(2)
ON ERROR GOTO trap
PRINT "bounds"; LBOUND(fixed); UBOUND(fixed); LBOUND(grid#, 2); UBOUND(grid#, 2)
FOR i% = 1 TO 3: fixed(i%) = i% * 10: NEXT
grid#(2, 1) = 1.5: grid#(0, -1) = -2
PRINT grid#(2, 1); grid#(0, -1); grid#(1, 0)
total fixed(), s%
PRINT "sum"; s%
twice fixed(2)
PRINT "element by reference"; fixed(2)
word$(1) = "one": word$(2) = "two"
SWAP word$(1), word$(2)
PRINT word$(1); " "; word$(2)
' A static array: REDIM is error 10, ERASE clears it and keeps its bounds.
REDIM fixed(5)
PRINT "after REDIM"; UBOUND(fixed)
ERASE fixed
PRINT "erased"; fixed(3); UBOUND(fixed)
' A dynamic array: bounds computed at run time; ERASE frees it, REDIM makes it again.
n% = 4
DIM dyn&(n%)
dyn&(4) = 70000
PRINT "dynamic"; dyn&(4)
ERASE dyn&
PRINT "after ERASE"; UBOUND(dyn&)
REDIM dyn&(-1 TO 1)
PRINT "redim"; LBOUND(dyn&); dyn&(0)
' Subscripts outside the bounds are error 9 and touch nothing.
fixed(4) = 1
grid#(3, 0) = 1
auto(10) = 7
PRINT "implicit"; UBOUND(auto); auto(10)
auto(11) = 1
' Names of fixed length in an array are padded and cut.
DIM code(2) AS STRING * 3
code(1) = "ab": code(2) = "abcdef"
PRINT "["; code(1); "]["; code(2); "]"; LEN(code(1))
FOR k% = 1 TO 3: counter: NEXT
fresh
fresh
END
trap:
PRINT "error"; ERR; "at"; ERL
RESUME NEXT

SUB counter STATIC
    DIM seen(2) AS INTEGER
    seen(1) = seen(1) + 1
    PRINT "calls"; seen(1)
END SUB

SUB fresh
    DIM mine(2)
    PRINT "fresh"; mine(1);
    mine(1) = 5
    PRINT mine(1)
END SUB

SUB total (v() AS INTEGER, sum AS INTEGER)
    sum = 0
    FOR i% = LBOUND(v) TO UBOUND(v): sum = sum + v(i%): NEXT
END SUB

SUB twice (x AS INTEGER)
    x = x * 2
END SUB
