' Functions named with type suffixes and with AS clauses; DEFINT and DEFSTR apply to
' function names without suffix.
DEFINT I-K
DEFSTR S-T
DECLARE FUNCTION Rep$ (c$, n%)
DECLARE FUNCTION Sq% (n%)
DECLARE FUNCTION Big& (n&)
DECLARE FUNCTION Third# (x#)
DECLARE FUNCTION Idx (a)
DECLARE FUNCTION Shout (t)
PRINT Rep$("ab", 3)
PRINT Sq%(12); Big&(70000); Third#(1)
PRINT Idx(2.7)
PRINT Shout("hi"); LEN(Shout("abc"))
i = 7.6
PRINT i
s = "text"
PRINT s
END

FUNCTION Big& (n&)
  Big& = n& * 2
END FUNCTION

FUNCTION Idx (a)
  Idx = a * 2
END FUNCTION

FUNCTION Rep$ (c$, n%)
  r$ = ""
  FOR i = 1 TO n%
    r$ = r$ + c$
  NEXT
  Rep$ = r$
END FUNCTION

FUNCTION Shout (t)
  Shout = UCASE$(t) + "!"
END FUNCTION

FUNCTION Sq% (n%)
  Sq% = n% * n%
END FUNCTION

FUNCTION Third# (x#)
  Third# = x# / 3
END FUNCTION
