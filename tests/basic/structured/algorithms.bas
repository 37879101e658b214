' Small algorithms as test suites write them: string recursion, quicksort on a shared array,
' permutations with SWAP, a sieve, GCD by recursion and binary conversion.
DECLARE FUNCTION Rev$ (s$)
DECLARE FUNCTION Gcd& (a&, b&)
DECLARE FUNCTION Bin$ (n&)
DECLARE SUB QSort (lo%, hi%)
DECLARE SUB Permute (k%, n%)
DIM SHARED v(1 TO 10) AS INTEGER, p(1 TO 3) AS STRING, found%
PRINT Rev$("structured"); " "; Rev$(""); " "; Rev$("a")
PRINT Gcd&(1071, 462); Gcd&(17, 5); Gcd&(100000, 75000)
PRINT Bin$(0); " "; Bin$(5); " "; Bin$(255); " "; Bin$(1024)
RESTORE Numbers
FOR i% = 1 TO 10: READ v(i%): NEXT
QSort 1, 10
FOR i% = 1 TO 10: PRINT v(i%); : NEXT
PRINT
p(1) = "A": p(2) = "B": p(3) = "C"
Permute 1, 3
PRINT
PRINT found%; "permutations"
DIM sieve(2 TO 50) AS INTEGER
FOR i% = 2 TO 50
  IF sieve(i%) = 0 THEN
    PRINT i%;
    FOR j% = i% * i% TO 50 STEP i%
      sieve(j%) = 1
    NEXT j%
  END IF
NEXT i%
PRINT
END
Numbers:
DATA 42, -7, 19, 0, 3, 3, 100, -50, 8, 1

FUNCTION Bin$ (n&)
  IF n& < 2 THEN Bin$ = LTRIM$(STR$(n&)): EXIT FUNCTION
  Bin$ = Bin$(n& \ 2) + LTRIM$(STR$(n& MOD 2))
END FUNCTION

FUNCTION Gcd& (a&, b&)
  IF b& = 0 THEN Gcd& = a& ELSE Gcd& = Gcd&(b&, a& MOD b&)
END FUNCTION

SUB Permute (k%, n%)
  IF k% = n% THEN
    PRINT p(1) + p(2) + p(3); " ";
    found% = found% + 1
    EXIT SUB
  END IF
  FOR i% = k% TO n%
    SWAP p(k%), p(i%)
    Permute k% + 1, n%
    SWAP p(k%), p(i%)
  NEXT i%
END SUB

SUB QSort (lo%, hi%)
  IF lo% >= hi% THEN EXIT SUB
  pivot% = v((lo% + hi%) \ 2)
  i% = lo%: j% = hi%
  DO WHILE i% <= j%
    DO WHILE v(i%) < pivot%: i% = i% + 1: LOOP
    DO WHILE v(j%) > pivot%: j% = j% - 1: LOOP
    IF i% <= j% THEN
      SWAP v(i%), v(j%)
      i% = i% + 1: j% = j% - 1
    END IF
  LOOP
  QSort lo%, j%
  QSort i%, hi%
END SUB

FUNCTION Rev$ (s$)
  IF LEN(s$) <= 1 THEN
    Rev$ = s$
  ELSE
    Rev$ = Rev$(MID$(s$, 2)) + LEFT$(s$, 1)
  END IF
END FUNCTION
