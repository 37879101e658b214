10 REM Failures in statements of plain arithmetic: the handler sees the line, RESUME retries, RESUME NEXT goes on
20 DEFINT A-Z
30 ON ERROR GOTO 500
40 DIM F(10)
50 X = 30000: Y = 7: Y = X + X: PRINT "Y ="; Y
60 K = 12: F(K) = 5: PRINT "F(10) ="; F(10)
70 IF F(K + 5) = 0 THEN PRINT "then" ELSE PRINT "else"
80 PRINT "after the IF"
90 FOR I = 1 TO 3: S = S + F(I * 5): NEXT I: PRINT "S ="; S; "I ="; I
100 A! = 1E+38: B! = A! * 10: PRINT "B! ="; B!
110 Z = -32768: Z = -Z: PRINT "Z ="; Z
120 R = 0
130 R = R + 1: IF R < 5 THEN 130
140 PRINT "R ="; R
150 END
500 PRINT "error"; ERR; "at"; ERL
510 IF ERL = 50 THEN X = 1: RESUME
520 IF ERL = 60 THEN K = 10: RESUME
530 RESUME NEXT
