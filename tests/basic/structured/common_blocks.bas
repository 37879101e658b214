' Several COMMON statements build one block in the order they name their variables.
COMMON SHARED total AS LONG, label$
COMMON count%
COMMON SHARED values() AS INTEGER
DIM values(1 TO 3) AS INTEGER
DECLARE SUB Report ()
total = 123456
label$ = "sum"
count% = 3
values(2) = 42
Report
PRINT count%
END

SUB Report
  PRINT label$; total; values(2)
END SUB
