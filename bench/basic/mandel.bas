10 REM Mandelbrot set in SCREEN 13, one colour per escape count, drawn with PSET, repeated
20 DEFINT K, X-Y
30 SCREEN 13
40 FOR R = 1 TO 1
50 FOR Y = 0 TO 199
60 CI = (Y - 100) / 80
70 FOR X = 0 TO 319
80 CR = (X - 220) / 100
90 ZR = 0: ZI = 0: K = 0
100 T = ZR * ZR - ZI * ZI + CR
110 ZI = 2 * ZR * ZI + CI: ZR = T: K = K + 1
120 IF K < 64 AND ZR * ZR + ZI * ZI < 4 THEN 100
130 PSET (X, Y), K
140 NEXT X
150 NEXT Y
160 NEXT R
170 SYSTEM
