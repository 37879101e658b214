' SWAP of numbers, strings, array elements, record fields and whole records.
TYPE Pair
  k AS INTEGER
  v AS STRING * 3
END TYPE
a% = 1: b% = 2
SWAP a%, b%
PRINT a%; b%
x$ = "first": y$ = "second one"
SWAP x$, y$
PRINT x$; "|"; y$
DIM arr(3) AS DOUBLE
arr(0) = 1.5: arr(3) = -2.25
SWAP arr(0), arr(3)
PRINT arr(0); arr(3)
DIM p AS Pair, q AS Pair
p.k = 1: p.v = "abc"
q.k = 2: q.v = "xy"
SWAP p.v, q.v
PRINT p.v; "|"; q.v; "|"
SWAP p, q
PRINT p.k; p.v; q.k; q.v
DIM names$(2)
names$(1) = "left": names$(2) = "right"
SWAP names$(1), names$(2)
PRINT names$(1); " "; names$(2)
d# = 1.25: e# = 9
SWAP d#, e#
PRINT d#; e#
