10 REM The string functions
20 A$ = "Hello, World"
30 PRINT LEN(A$); LEFT$(A$, 5); "|"; RIGHT$(A$, 5); "|"; MID$(A$, 8, 3); "|"; MID$(A$, 8)
40 PRINT INSTR(A$, "o"); INSTR(6, A$, "o"); INSTR(A$, "z")
50 PRINT ASC("A"); CHR$(66); STR$(42); STR$(-42); VAL("12.5"); VAL("  7 7"); VAL("X")
60 PRINT "["; SPACE$(3); "]"; STRING$(4, "*"); STRING$(3, 65)
70 PRINT HEX$(255); " "; OCT$(8); " "; HEX$(-1)
80 B$ = "abc" + "def": PRINT B$
90 MID$(B$, 2, 3) = "XYZ": PRINT B$
100 IF "abc" < "abd" THEN PRINT "LESS"
110 END
