' ERL names the nearest line number at or before the failing statement, 0 above the first one
ON ERROR GOTO 100
V = 1 / 0
10 PRINT "A"
X = 1 / 0
lab: Y = LOG(0)
30 PRINT "B": Z = SQR(-1)
40 GOSUB 200
50 END
100 PRINT "ERR"; ERR; "ERL"; ERL: RESUME NEXT
200 W = 1 / 0: RETURN
