' Soft-key texts listed by KEY LIST, and PCOPY copying a text page to another shown page.
KEY 1, "HELP"
KEY 2, "RUN" + CHR$(13)
KEY LIST
PRINT "page zero"
PCOPY 0, 1
SCREEN 0, , 1, 1
LOCATE 20, 1
PRINT "page one"
