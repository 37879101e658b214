' Parameters by reference: scalars, array elements, whole arrays, record fields and
' fixed-length strings are changed through the parameter; an expression or a variable in
' parentheses is passed by value.
DECLARE SUB Bump (n AS INTEGER)
DECLARE SUB BumpSingle (x!)
DECLARE SUB FillArray (a() AS INTEGER, v AS INTEGER)
DECLARE SUB SetName (s AS STRING)
DECLARE SUB Build (s$)
DECLARE FUNCTION Total& (a() AS INTEGER)
TYPE Point3
  x AS INTEGER
  y AS SINGLE
  label AS STRING * 6
END TYPE
DIM p AS Point3
DIM nums(1 TO 5) AS INTEGER
DIM fixed AS STRING * 8
i% = 1
CALL Bump(i%)
PRINT "scalar:"; i%
Bump (i%)
PRINT "paren value:"; i%
Bump i% + 0
PRINT "expression:"; i%
nums(3) = 10
Bump nums(3)
PRINT "element:"; nums(3)
FillArray nums(), 7
PRINT "whole array:"; nums(1); nums(5); Total&(nums())
p.x = 4: p.y = 1.5
Bump p.x
BumpSingle p.y
PRINT "fields:"; p.x; p.y
SetName p.label
PRINT "["; p.label; "]"
fixed = "abc"
SetName fixed
PRINT "["; fixed; "]"
Build fixed
PRINT "["; fixed; "]"
Build p.label
PRINT "["; p.label; "]"
v$ = "short"
SetName v$
PRINT "["; v$; "]"
v$ = "short"
SetName (v$)
PRINT "["; v$; "]"
SetName v$ + "x"
PRINT "["; v$; "]"
END

SUB Bump (n AS INTEGER)
  n = n + 1
END SUB

SUB BumpSingle (x!)
  x! = x! * 2
END SUB

SUB FillArray (a() AS INTEGER, v AS INTEGER)
  FOR k = LBOUND(a) TO UBOUND(a)
    a(k) = v + k
  NEXT
END SUB

SUB SetName (s AS STRING)
  s = "changed-name"
END SUB

FUNCTION Total& (a() AS INTEGER)
  t& = 0
  FOR k = LBOUND(a) TO UBOUND(a)
    t& = t& + a(k)
  NEXT k
  Total& = t&
END FUNCTION

SUB Build (s$)
  s$ = ""
  FOR k = 1 TO 10
    s$ = s$ + CHR$(47 + k)
  NEXT
  PRINT "inside:"; LEN(s$); MID$(s$, 9)
END SUB
