10 REM A random file through FIELD: LSET and RSET into the buffer, PUT and GET of records,
20 REM record locks, the SEEK statement, and MKI$/CVI-style numbers in fields
30 OPEN "stock.dat" FOR RANDOM AS #1 LEN = 14
40 FIELD #1, 8 AS item$, 2 AS count$, 4 AS price$
50 FOR i = 1 TO 3
60   READ n$, c%, p!
70   LSET item$ = n$: LSET count$ = MKI$(c%): LSET price$ = MKS$(p!)
80   PUT #1, i
90 NEXT i
100 LOCK #1, 2
110 GET #1, 2
120 PRINT "["; item$; "]"; CVI(count$); CVS(price$)
130 UNLOCK #1, 2
140 LOCK #1, 1 TO 3
150 UNLOCK #1, 1 TO 3
160 SEEK #1, 3
170 GET #1
180 PRINT "["; item$; "]"; CVI(count$); LOC(1)
190 RSET item$ = "nut"
200 PRINT "["; item$; "]"
210 DIM tag AS STRING * 5
220 LSET tag = "ab": PRINT "["; tag; "]"
230 RSET tag = "ab": PRINT "["; tag; "]"
240 RSET tag = "abcdefg": PRINT "["; tag; "]"
250 CLOSE #1
260 ON ERROR GOTO 300
270 UNLOCK #2, 1
280 END
300 PRINT "error"; ERR: RESUME NEXT
310 DATA "bolt", 120, 0.25, "washer", 7, 1.5, "screw", 3000, 0.125
