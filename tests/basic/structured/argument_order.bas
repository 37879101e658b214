' Arguments are evaluated left to right, for FUNCTIONs, SUBs and built-in functions alike: a
' FUNCTION that changes a variable is seen by the arguments after it and not before.
DECLARE FUNCTION Tick% ()
DECLARE FUNCTION Pair$ (a%, b%)
DECLARE SUB Show (a%, b%, c%)
DIM SHARED c AS INTEGER
DIM SHARED s$
c = 0
PRINT Pair$(Tick%, Tick%)
PRINT Pair$(c + 0, Tick%)
PRINT Pair$(Tick%, c + 0)
Show Tick%, c * 10, Tick%
CALL Show(c * 10, Tick%, (c))
s$ = "abcdef"
c = 0
PRINT MID$(s$, Tick%, Tick%)
c = 2
PRINT STRING$(Tick%, 48 + c)
c = 0
PRINT LEFT$(s$ + CHR$(48 + Tick%), Tick% + 5)
END

FUNCTION Pair$ (a%, b%)
  Pair$ = LTRIM$(STR$(a%)) + "," + LTRIM$(STR$(b%))
END FUNCTION

SUB Show (a%, b%, c%)
  PRINT a%; b%; c%
END SUB

FUNCTION Tick%
  c = c + 1
  Tick% = c
END FUNCTION
