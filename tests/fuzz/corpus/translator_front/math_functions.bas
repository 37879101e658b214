' Math functions and conversions of every numeric type
DEFDBL D
PRINT SQR(2); SQR(2#)
PRINT SIN(0); COS(0); ATN(1) * 4
d = ATN(1) * 4: PRINT d
PRINT EXP(1); LOG(EXP(2))
PRINT CSNG(1.5#); CDBL(1 / 3)
PRINT 7 / 2; 7 \ 2; -7 \ 2; 7 MOD -2
n& = 2147483647: PRINT n&
i% = -32768: PRINT i%
PRINT 1E+38 * 1; 1D+300
PRINT 0.1 + 0.2; 0.1# + 0.2#
PRINT 100 * 1.1; 1 / 7
END
