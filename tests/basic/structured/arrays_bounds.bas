' LBOUND and UBOUND of every dimension, OPTION BASE-free explicit bounds, REDIM, REDIM
' PRESERVE, ERASE of static and dynamic arrays, and the bounds check (error 9).
DIM grid(-2 TO 2, 1 TO 3, 5) AS INTEGER
PRINT LBOUND(grid); UBOUND(grid); LBOUND(grid, 2); UBOUND(grid, 2); LBOUND(grid, 3); UBOUND(grid, 3)
grid(-2, 1, 0) = 1: grid(2, 3, 5) = 99
PRINT grid(-2, 1, 0) + grid(2, 3, 5)
DIM fixed(3) AS LONG
fixed(3) = 7
ERASE fixed
PRINT "static erase zeroes:"; fixed(3); UBOUND(fixed)
n = 4
DIM dyn(1 TO n) AS STRING
FOR i = 1 TO n: dyn(i) = CHR$(96 + i): NEXT
REDIM dyn(0 TO 2) AS STRING
PRINT "redim clears: ["; dyn(1); "]"; LBOUND(dyn); UBOUND(dyn)
REDIM nums(1 TO 3) AS INTEGER
FOR i = 1 TO 3: nums(i) = i * 11: NEXT
REDIM PRESERVE nums(1 TO 5) AS INTEGER
PRINT "preserve:"; nums(1); nums(3); nums(5); UBOUND(nums)
REDIM PRESERVE nums(1 TO 2) AS INTEGER
PRINT "shrunk:"; nums(1); nums(2); UBOUND(nums)
REDIM m$(1 TO 2, 1 TO 2)
FOR r = 1 TO 2: FOR c = 1 TO 2: m$(r, c) = CHR$(64 + r) + CHR$(48 + c): NEXT c, r
REDIM PRESERVE m$(1 TO 2, 1 TO 3)
m$(2, 3) = "new"
PRINT "grown last dimension:"; m$(1, 1); m$(2, 1); m$(1, 2); m$(2, 2); "["; m$(1, 3); "]"; m$(2, 3)
REDIM PRESERVE m$(1 TO 2, 1 TO 1)
PRINT "cut:"; m$(1, 1); m$(2, 1); UBOUND(m$, 2)
ERASE nums
REDIM nums(10 TO 12) AS INTEGER
nums(12) = 5
PRINT "again:"; LBOUND(nums); UBOUND(nums); nums(11)
preserve = 4
REDIM PRESERVE nums(10 TO preserve + 10) AS INTEGER
PRINT "kept with a variable named preserve:"; UBOUND(nums); nums(12)
ON ERROR GOTO Trap
PRINT "out of range:"; grid(3, 1, 0)
nums(15) = 1
PRINT "end"
END
Trap:
  PRINT "error"; ERR
  RESUME NEXT
