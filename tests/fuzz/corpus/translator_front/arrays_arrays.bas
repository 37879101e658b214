' Arrays: bounds with TO, several dimensions, implicit 0 to 10, REDIM, ERASE, SWAP
DIM a(1 TO 3) AS INTEGER, grid(2, 3), names$(2)
FOR i = 1 TO 3: a(i) = i * i: NEXT
PRINT a(1); a(2); a(3); LBOUND(a); UBOUND(a)
grid(2, 3) = 6.5: grid(0, 0) = -1
PRINT grid(2, 3); grid(0, 0); UBOUND(grid, 1); UBOUND(grid, 2)
names$(0) = "zero": names$(2) = "two"
SWAP names$(0), names$(2)
PRINT names$(0); " "; names$(2)
implicit(10) = 42
PRINT implicit(10); UBOUND(implicit)
REDIM dyn(5) AS LONG
dyn(5) = 100000
PRINT dyn(5)
REDIM dyn(-2 TO 2) AS LONG
PRINT dyn(-2); LBOUND(dyn)
ERASE a
PRINT "erased"
x = 1: y = 2: SWAP x, y: PRINT x; y
END
