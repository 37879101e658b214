' DIM SHARED makes module variables visible to every procedure; SHARED in a procedure shares
' the names it lists only.
DIM SHARED total AS LONG, names$(1 TO 3)
DIM counts(2) AS INTEGER
DECLARE SUB AddUp (n&)
DECLARE SUB UseShared ()
DECLARE SUB Local ()
limit = 42
title$ = "module"
names$(1) = "one": names$(2) = "two": names$(3) = "three"
AddUp 5
AddUp 7
PRINT "total"; total
UseShared
PRINT "after UseShared:"; limit; title$; counts(1)
Local
PRINT "after Local:"; limit; title$
END

SUB AddUp (n&)
  total = total + n&
END SUB

SUB Local
  limit = 1
  title$ = "local"
  PRINT "Local sees"; limit; title$; " "; names$(3)
END SUB

SUB UseShared
  SHARED limit, title$, counts() AS INTEGER
  PRINT "UseShared sees"; limit; title$
  limit = limit + 1
  title$ = title$ + "!"
  counts(1) = 99
END SUB
