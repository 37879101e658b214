' An array element passed by reference keeps its array in place for the call: ERASE or REDIM
' of that array inside the call is error 10, and the element is still written back.
TYPE Cell
  v AS INTEGER
  tag AS STRING * 3
END TYPE
DECLARE SUB EraseNums (x%)
DECLARE SUB RedimCells (c AS Cell, t$)
DECLARE SUB SetWord (w$)
REDIM SHARED nums(5) AS INTEGER, cells(2) AS Cell, words$(3), tags(2) AS STRING * 2
ON ERROR GOTO Trap
EraseNums nums(3)
PRINT "nums(3) ="; nums(3); UBOUND(nums)
RedimCells cells(1), cells(2).tag
PRINT "cells:"; cells(1).v; "["; cells(2).tag; "]"; UBOUND(cells)
SetWord words$(2)
PRINT "words$(2) = "; words$(2); UBOUND(words$)
SetWord tags(1)
PRINT "tags(1) = "; tags(1)
PRINT "words$() grown by a SUB:"; UBOUND(words$)
EraseNums 0
PRINT "after the call:"; UBOUND(nums)
ERASE nums
REDIM nums(1 TO 2) AS INTEGER
PRINT "free again:"; LBOUND(nums); UBOUND(nums)
END

Trap:
  PRINT "error"; ERR; "in the call"
  RESUME NEXT

SUB EraseNums (x%)
  ERASE nums
  x% = 5
END SUB

SUB RedimCells (c AS Cell, t$)
  c.v = 7
  t$ = "xyz"
  REDIM cells(10) AS Cell
END SUB

SUB SetWord (w$)
  w$ = "set"
  REDIM PRESERVE words$(10)
  REDIM PRESERVE tags(5) AS STRING * 2
END SUB
