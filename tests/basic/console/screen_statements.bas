' The console is a text display of one page without graphics: SCREEN 0 and WIDTH are
' accepted and PRINT stays on standard output; a graphics mode, another page and drawing
' are "Illegal function call"
PRINT "before"
SCREEN 0
PRINT "after SCREEN 0"
WIDTH 80
PRINT "after WIDTH 80"
WIDTH 40, 25
PRINT "after WIDTH 40, 25"
SCREEN 0, , 0, 0
PRINT "after page 0"
ON ERROR GOTO Refused
SCREEN 1
PRINT "after SCREEN 1"
SCREEN 13
SCREEN 0, , 1
PSET (1, 1)
LINE (0, 0)-(5, 5)
CLS
PRINT "end"
END

Refused:
PRINT "error"; ERR
RESUME NEXT
