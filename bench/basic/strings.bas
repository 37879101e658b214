10 REM Builds a 2000-character string by concatenation and walks it with MID$, repeated
20 DEFINT I-N
30 FOR R = 1 TO 10
40 S$ = ""
50 FOR I = 1 TO 2000
60 S$ = S$ + CHR$(65 + I MOD 26)
70 NEXT I
80 T = 0: U$ = ""
90 FOR I = 1 TO 1990 STEP 3
100 IF MID$(S$, I, 1) = "A" THEN T = T + 1
110 U$ = MID$(S$, I, 8)
120 NEXT I
130 NEXT R
140 PRINT LEN(S$); T; U$
150 SYSTEM
