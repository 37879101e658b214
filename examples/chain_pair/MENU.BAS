10 REM Draws a coloured screen on two text pages, then hands it to LEVEL2 with CHAIN
20 SCREEN 0
30 COLOR 14, 1
40 LOCATE 2, 10: PRINT "Drawn by MENU before the CHAIN"
50 COLOR 12, 0
60 LOCATE 4, 10: PRINT "Red on black"
70 COLOR 0, 7
80 LOCATE 5, 10: PRINT "Black on grey"
90 SCREEN 0, , 1, 1
100 COLOR 10, 4
110 LOCATE 2, 3: PRINT "Page 1, green on red"
120 COLOR 15, 1
130 LOCATE 4, 3: PRINT "Going on to LEVEL2 ..."
140 COLOR 7, 0
150 LOCATE 6, 1
160 CHAIN "LEVEL2 first second"
170 PRINT "LEVEL2 could not be started"
180 END
