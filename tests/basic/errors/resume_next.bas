5 REM RESUME NEXT after a failing IF condition, assignment and FOR body: the failed assignment leaves its variable
10 ON ERROR GOTO 100
20 X = 0
30 IF 1 / X > 0 THEN PRINT "then" ELSE PRINT "else"
40 PRINT "after"; ERL
50 Y = 5: Y = Y / X: PRINT "y"; Y
60 FOR I = 1 TO 2: Z = I / X: PRINT "z"; Z: NEXT I
70 END
100 PRINT "error"; ERR; "at"; ERL
110 RESUME NEXT
