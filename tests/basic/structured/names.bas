' Names that are C++ keywords or runtime names, long names, and names differing only in suffix.
DECLARE SUB delete (class%)
DECLARE FUNCTION new$ (this$)
DIM SHARED virtual AS INTEGER, template$
virtual = 5
delete 3
PRINT new$("x"); virtual; template$
a% = 1: a! = 2.5: a$ = "three": a& = 4: a# = 5.5
DIM a(2)
a(1) = 6
PRINT a%; a!; a$; a&; a#; a(1)
ThisIsAVeryLongVariableNameThatGoesOnAndOnUntilItReachesForty = 40
PRINT ThisIsAVeryLongVariableNameThatGoesOnAndOnUntilItReachesForty
main = 1: printf = 2: std = 3: jump = 4: frame = 5: auto = 6: register = 7
PRINT main + printf + std + jump + frame + auto + register
END

SUB delete (class%)
  virtual = virtual * class%
  template$ = "tpl"
END SUB

FUNCTION new$ (this$)
  new$ = this$ + this$
END FUNCTION
