' Integer division, MOD with negative operands, \ on reals, CINT's rounding half to even,
' CLNG, INT and FIX.
PRINT 7 \ 2; -7 \ 2; 7 \ -2; -7 \ -2
PRINT 7 MOD 3; -7 MOD 3; 7 MOD -3; -7 MOD -3
PRINT 7.9 \ 2; 8.5 \ 2.5; -7.5 \ 2
PRINT 10.5 MOD 3; 9.5 MOD 3
PRINT CINT(0.5); CINT(1.5); CINT(2.5); CINT(-0.5); CINT(-1.5); CINT(-2.5); CINT(2.6)
PRINT CLNG(100000.5); CLNG(100001.5); CLNG(-2.5)
PRINT INT(2.7); INT(-2.7); FIX(2.7); FIX(-2.7); INT(-0.5)
a% = 2.5: b% = 3.5: c% = -2.5
PRINT a%; b%; c%
PRINT 2 ^ 10; 2 ^ -1; (-8) ^ 3; 4 ^ .5
PRINT 17 AND 5; 17 OR 5; 17 XOR 5; NOT 0; NOT 5; -1 AND 255
PRINT 5 > 3; 5 < 3; (5 > 3) + 1
i% = 100
PRINT i% * i% / 1000; 32767 + 1&; 200 * 200&
' Both operands are INTEGER constants: the sum overflows and the program stops with error 6.
PRINT 32767 + 1
PRINT "not reached"
