10 REM STRING TOOLKIT
20 A$ = "THE QUICK BROWN FOX"
30 PRINT LEN(A$); LEFT$(A$, 3); "/"; RIGHT$(A$, 3); "/"; MID$(A$, 5, 5); "/"
40 MID$(A$, 5, 5) = "SLOWX"
50 PRINT A$
60 MID$(A$, 17) = "CATS AND DOGS"
70 PRINT A$
80 P = INSTR(A$, "O"): PRINT "FIRST O AT"; P
90 WHILE P > 0: PRINT P;: P = INSTR(P + 1, A$, "O"): WEND: PRINT
100 REM REVERSE A STRING
110 R$ = "": FOR I = LEN(A$) TO 1 STEP -1: R$ = R$ + MID$(A$, I, 1): NEXT
120 PRINT R$
130 REM COUNT WORDS
140 W = 0: S = 1
150 FOR I = 1 TO LEN(A$)
160   C$ = MID$(A$, I, 1)
170   IF C$ <> " " AND S = 1 THEN W = W + 1
180   S = (C$ = " ") * -1
190 NEXT I
200 PRINT "WORDS:"; W
210 PRINT ASC("A"); CHR$(66); STR$(12.5); VAL("  3.25E2XYZ"); VAL("&H1F")
220 PRINT HEX$(255); " "; OCT$(8); " "; SPACE$(3); "|"; STRING$(3, 42)
230 B$ = "hello, world": U$ = ""
240 FOR I = 1 TO LEN(B$): C = ASC(MID$(B$, I, 1))
250   IF C >= 97 AND C <= 122 THEN C = C - 32
260   U$ = U$ + CHR$(C): NEXT I
270 PRINT U$
280 PRINT INSTR("ABC", ""); INSTR(5, "ABC", "C"); INSTR("", "A")
290 PRINT LEFT$("ABC", 0); "|"; RIGHT$("ABC", 10); "|"; MID$("ABC", 5); "|"
300 X$ = "12345": LSET Y$ = X$: PRINT "["; Y$; "]"
310 END
