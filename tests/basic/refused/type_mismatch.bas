A$ = 5
B = "text"
PRINT "a" * 2
C% = LEN(5)
