10 REM Integer and floating arithmetic, integer division, MOD and the logical operators
20 A% = 17: B% = 5
30 PRINT A% \ B%; A% MOD B%; -A% \ B%; -A% MOD B%
40 PRINT A% AND B%; A% OR B%; A% XOR B%; NOT A%
50 PRINT 2 ^ 10; 10 / 4; 7 \ 2; 2 + 3 * 4; (2 + 3) * 4; -2 ^ 2
60 PRINT 1 < 2; 1 > 2; 3 = 3; 3 <> 3; "A" < "B"; "ABC" = "ABC"
70 X# = 1 / 3#: PRINT X#
80 C& = 100000: PRINT C& * 3
90 PRINT INT(3.7); INT(-3.7); FIX(-3.7); ABS(-5); SGN(-2); SGN(0); SGN(9)
100 PRINT CINT(2.5); CINT(3.5); CINT(-2.5); CLNG(100000.4)
110 PRINT SQR(16); 5 MOD 3 + 1
120 PRINT &HFF; &O17; &H7FFF
130 END
