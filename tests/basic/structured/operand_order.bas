' Operands are evaluated left to right: a FUNCTION that changes a variable, in arithmetic,
' concatenation and comparison, against a literal, a variable and itself.
DECLARE FUNCTION N% ()
DECLARE FUNCTION T$ ()
DIM SHARED c AS INTEGER
PRINT N% * 10 + N%
PRINT STR$(N%) + STR$(N%)
c = 0
PRINT c + N%; c
x% = 5
PRINT T$ + T$, x% < N%
END
FUNCTION N%
  c = c + 1
  N% = c
END FUNCTION
FUNCTION T$
  STATIC k
  k = k + 1
  T$ = CHR$(64 + k)
END FUNCTION
