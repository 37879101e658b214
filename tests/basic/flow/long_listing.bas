10 REM A long listing: its module code is laid out in several C++ functions, so jumps,
20 REM subroutines, error handlers and event traps cross from one to another
30 ON ERROR GOTO 9000
40 PRINT "start"
50 GOSUB 8000
60 FOR I = 1 TO 3: GOSUB 8100: NEXT I
70 D = 0: X = 10 / D: PRINT "retried"; X
80 Z = 0: Y = 1 / Z: PRINT "next"; Y
90 ON 2 GOTO 100, 8200, 100
100 PRINT "back at 100"
110 ON 3 GOSUB 8000, 8000, 8300
120 GOSUB 8400: PRINT "not printed"
130 PRINT "not printed either"
140 PRINT "at 140"
150 ERROR 200: PRINT "not printed"
160 PRINT "not printed either"
170 PRINT "resumed at 170"
180 FOR J = 1 TO 2
190 S = S + 1
200 S = S + 2
210 S = S + 3
220 S = S + 4
230 S = S + 5
240 S = S + 6
250 S = S + 7
260 S = S + 1
270 S = S + 2
280 S = S + 3
290 S = S + 4
300 S = S + 5
310 S = S + 6
320 S = S + 7
330 S = S + 1
340 S = S + 2
350 S = S + 3
360 S = S + 4
370 S = S + 5
380 S = S + 6
390 S = S + 7
400 S = S + 1
410 S = S + 2
420 S = S + 3
430 S = S + 4
440 S = S + 5
450 S = S + 6
460 S = S + 7
470 S = S + 1
480 S = S + 2
490 S = S + 3
500 S = S + 4
510 S = S + 5
520 S = S + 6
530 S = S + 7
540 S = S + 1
550 S = S + 2
560 S = S + 3
570 S = S + 4
580 S = S + 5
590 S = S + 6
600 S = S + 7
610 S = S + 1
620 S = S + 2
630 S = S + 3
640 S = S + 4
650 S = S + 5
660 S = S + 6
670 S = S + 7
680 S = S + 1
690 S = S + 2
700 S = S + 3
710 S = S + 4
720 S = S + 5
730 S = S + 6
740 S = S + 7
750 S = S + 1
760 S = S + 2
770 S = S + 3
780 S = S + 4
790 S = S + 5
800 S = S + 6
810 S = S + 7
820 S = S + 1
830 S = S + 2
840 S = S + 3
850 S = S + 4
860 S = S + 5
870 S = S + 6
880 S = S + 7
890 S = S + 1
900 S = S + 2
910 S = S + 3
920 S = S + 4
930 S = S + 5
940 S = S + 6
950 S = S + 7
960 S = S + 1
970 S = S + 2
980 S = S + 3
990 S = S + 4
1000 S = S + 5
1010 S = S + 6
1020 S = S + 7
1030 S = S + 1
1040 S = S + 2
1050 S = S + 3
1060 S = S + 4
1070 S = S + 5
1080 S = S + 6
1090 S = S + 7
1100 S = S + 1
1110 S = S + 2
1120 S = S + 3
1130 S = S + 4
1140 S = S + 5
1150 S = S + 6
1160 S = S + 7
1170 S = S + 1
1180 S = S + 2
1190 S = S + 3
1200 S = S + 4
1210 S = S + 5
1220 S = S + 6
1230 S = S + 7
1240 S = S + 1
1250 S = S + 2
1260 S = S + 3
1270 S = S + 4
1280 S = S + 5
1290 S = S + 6
1300 S = S + 7
1310 S = S + 1
1320 S = S + 2
1330 S = S + 3
1340 S = S + 4
1350 S = S + 5
1360 S = S + 6
1370 S = S + 7
1380 S = S + 1
1390 S = S + 2
1400 S = S + 3
1410 S = S + 4
1420 S = S + 5
1430 S = S + 6
1440 S = S + 7
1450 S = S + 1
1460 S = S + 2
1470 S = S + 3
1480 S = S + 4
1490 S = S + 5
1500 S = S + 6
1510 S = S + 7
1520 S = S + 1
1530 S = S + 2
1540 S = S + 3
1550 S = S + 4
1560 S = S + 5
1570 S = S + 6
1580 S = S + 7
1590 S = S + 1
1600 S = S + 2
1610 S = S + 3
1620 S = S + 4
1630 S = S + 5
1640 S = S + 6
1650 S = S + 7
1660 S = S + 1
1670 S = S + 2
1680 S = S + 3
1690 NEXT J
1700 PRINT "loop done"; S
1710 K = K + 1
1720 S = S + 0
1730 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1740 A(K) = A(K) + 2
1750 S = S + 3
1760 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1770 A(K) = A(K) + 1
1780 S = S + 1
1790 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1800 A(K) = A(K) + 0
1810 S = S + 4
1820 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1830 A(K) = A(K) + 3
1840 S = S + 2
1850 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1860 A(K) = A(K) + 2
1870 S = S + 0
1880 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1890 A(K) = A(K) + 1
1900 S = S + 3
1910 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1920 A(K) = A(K) + 0
1930 S = S + 1
1940 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1950 A(K) = A(K) + 3
1960 S = S + 4
1970 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
1980 A(K) = A(K) + 2
1990 S = S + 2
2000 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2010 A(K) = A(K) + 1
2020 S = S + 0
2030 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2040 A(K) = A(K) + 0
2050 S = S + 3
2060 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2070 A(K) = A(K) + 3
2080 S = S + 1
2090 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2100 A(K) = A(K) + 2
2110 S = S + 4
2120 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2130 A(K) = A(K) + 1
2140 S = S + 2
2150 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2160 A(K) = A(K) + 0
2170 S = S + 0
2180 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2190 A(K) = A(K) + 3
2200 S = S + 3
2210 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2220 A(K) = A(K) + 2
2230 S = S + 1
2240 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2250 A(K) = A(K) + 1
2260 S = S + 4
2270 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2280 A(K) = A(K) + 0
2290 S = S + 2
2300 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2310 A(K) = A(K) + 3
2320 S = S + 0
2330 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2340 A(K) = A(K) + 2
2350 S = S + 3
2360 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2370 A(K) = A(K) + 1
2380 S = S + 1
2390 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2400 A(K) = A(K) + 0
2410 S = S + 4
2420 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2430 A(K) = A(K) + 3
2440 S = S + 2
2450 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2460 A(K) = A(K) + 2
2470 S = S + 0
2480 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2490 A(K) = A(K) + 1
2500 S = S + 3
2510 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2520 A(K) = A(K) + 0
2530 S = S + 1
2540 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2550 A(K) = A(K) + 3
2560 S = S + 4
2570 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2580 A(K) = A(K) + 2
2590 S = S + 2
2600 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2610 A(K) = A(K) + 1
2620 S = S + 0
2630 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2640 A(K) = A(K) + 0
2650 S = S + 3
2660 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2670 A(K) = A(K) + 3
2680 S = S + 1
2690 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2700 A(K) = A(K) + 2
2710 S = S + 4
2720 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2730 A(K) = A(K) + 1
2740 S = S + 2
2750 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2760 A(K) = A(K) + 0
2770 S = S + 0
2780 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2790 A(K) = A(K) + 3
2800 S = S + 3
2810 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2820 A(K) = A(K) + 2
2830 S = S + 1
2840 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2850 A(K) = A(K) + 1
2860 S = S + 4
2870 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2880 A(K) = A(K) + 0
2890 S = S + 2
2900 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2910 A(K) = A(K) + 3
2920 S = S + 0
2930 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2940 A(K) = A(K) + 2
2950 S = S + 3
2960 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
2970 A(K) = A(K) + 1
2980 S = S + 1
2990 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3000 A(K) = A(K) + 0
3010 S = S + 4
3020 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3030 A(K) = A(K) + 3
3040 S = S + 2
3050 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3060 A(K) = A(K) + 2
3070 S = S + 0
3080 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3090 A(K) = A(K) + 1
3100 S = S + 3
3110 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3120 A(K) = A(K) + 0
3130 S = S + 1
3140 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3150 A(K) = A(K) + 3
3160 S = S + 4
3170 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3180 A(K) = A(K) + 2
3190 S = S + 2
3200 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3210 A(K) = A(K) + 1
3220 S = S + 0
3230 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3240 A(K) = A(K) + 0
3250 S = S + 3
3260 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3270 A(K) = A(K) + 3
3280 S = S + 1
3290 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3300 A(K) = A(K) + 2
3310 S = S + 4
3320 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3330 A(K) = A(K) + 1
3340 S = S + 2
3350 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3360 A(K) = A(K) + 0
3370 S = S + 0
3380 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3390 A(K) = A(K) + 3
3400 S = S + 3
3410 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3420 A(K) = A(K) + 2
3430 S = S + 1
3440 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3450 A(K) = A(K) + 1
3460 S = S + 4
3470 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3480 A(K) = A(K) + 0
3490 S = S + 2
3500 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3510 A(K) = A(K) + 3
3520 S = S + 0
3530 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3540 A(K) = A(K) + 2
3550 S = S + 3
3560 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3570 A(K) = A(K) + 1
3580 S = S + 1
3590 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3600 A(K) = A(K) + 0
3610 S = S + 4
3620 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3630 A(K) = A(K) + 3
3640 S = S + 2
3650 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3660 A(K) = A(K) + 2
3670 S = S + 0
3680 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3690 A(K) = A(K) + 1
3700 S = S + 3
3710 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3720 A(K) = A(K) + 0
3730 S = S + 1
3740 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3750 A(K) = A(K) + 3
3760 S = S + 4
3770 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3780 A(K) = A(K) + 2
3790 S = S + 2
3800 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3810 A(K) = A(K) + 1
3820 S = S + 0
3830 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3840 A(K) = A(K) + 0
3850 S = S + 3
3860 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3870 A(K) = A(K) + 3
3880 S = S + 1
3890 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3900 A(K) = A(K) + 2
3910 S = S + 4
3920 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3930 A(K) = A(K) + 1
3940 S = S + 2
3950 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3960 A(K) = A(K) + 0
3970 S = S + 0
3980 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
3990 A(K) = A(K) + 3
4000 S = S + 3
4010 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4020 A(K) = A(K) + 2
4030 S = S + 1
4040 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4050 A(K) = A(K) + 1
4060 S = S + 4
4070 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4080 A(K) = A(K) + 0
4090 S = S + 2
4100 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4110 A(K) = A(K) + 3
4120 S = S + 0
4130 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4140 A(K) = A(K) + 2
4150 S = S + 3
4160 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4170 A(K) = A(K) + 1
4180 S = S + 1
4190 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4200 A(K) = A(K) + 0
4210 S = S + 4
4220 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4230 A(K) = A(K) + 3
4240 S = S + 2
4250 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4260 A(K) = A(K) + 2
4270 S = S + 0
4280 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4290 A(K) = A(K) + 1
4300 S = S + 3
4310 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4320 A(K) = A(K) + 0
4330 S = S + 1
4340 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4350 A(K) = A(K) + 3
4360 S = S + 4
4370 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4380 A(K) = A(K) + 2
4390 S = S + 2
4400 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4410 A(K) = A(K) + 1
4420 S = S + 0
4430 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4440 A(K) = A(K) + 0
4450 S = S + 3
4460 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4470 A(K) = A(K) + 3
4480 S = S + 1
4490 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4500 A(K) = A(K) + 2
4510 S = S + 4
4520 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4530 A(K) = A(K) + 1
4540 S = S + 2
4550 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4560 A(K) = A(K) + 0
4570 S = S + 0
4580 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4590 A(K) = A(K) + 3
4600 S = S + 3
4610 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4620 A(K) = A(K) + 2
4630 S = S + 1
4640 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4650 A(K) = A(K) + 1
4660 S = S + 4
4670 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4680 A(K) = A(K) + 0
4690 S = S + 2
4700 IF S > 100000 THEN S = 0 ELSE T$ = STR$(S)
4710 A(K) = A(K) + 3
4720 PRINT "round"; K; S; T$; A(K): IF K < 3 THEN GOTO 1710
4730 GOTO 5340
4740 PRINT "skipped"
4750 PRINT "skipped"
4760 PRINT "skipped"
4770 PRINT "skipped"
4780 PRINT "skipped"
4790 PRINT "skipped"
4800 PRINT "skipped"
4810 PRINT "skipped"
4820 PRINT "skipped"
4830 PRINT "skipped"
4840 PRINT "skipped"
4850 PRINT "skipped"
4860 PRINT "skipped"
4870 PRINT "skipped"
4880 PRINT "skipped"
4890 PRINT "skipped"
4900 PRINT "skipped"
4910 PRINT "skipped"
4920 PRINT "skipped"
4930 PRINT "skipped"
4940 PRINT "skipped"
4950 PRINT "skipped"
4960 PRINT "skipped"
4970 PRINT "skipped"
4980 PRINT "skipped"
4990 PRINT "skipped"
5000 PRINT "skipped"
5010 PRINT "skipped"
5020 PRINT "skipped"
5030 PRINT "skipped"
5040 PRINT "skipped"
5050 PRINT "skipped"
5060 PRINT "skipped"
5070 PRINT "skipped"
5080 PRINT "skipped"
5090 PRINT "skipped"
5100 PRINT "skipped"
5110 PRINT "skipped"
5120 PRINT "skipped"
5130 PRINT "skipped"
5140 PRINT "skipped"
5150 PRINT "skipped"
5160 PRINT "skipped"
5170 PRINT "skipped"
5180 PRINT "skipped"
5190 PRINT "skipped"
5200 PRINT "skipped"
5210 PRINT "skipped"
5220 PRINT "skipped"
5230 PRINT "skipped"
5240 PRINT "skipped"
5250 PRINT "skipped"
5260 PRINT "skipped"
5270 PRINT "skipped"
5280 PRINT "skipped"
5290 PRINT "skipped"
5300 PRINT "skipped"
5310 PRINT "skipped"
5320 PRINT "skipped"
5330 PRINT "skipped"
5340 PRINT "jumped"
5350 ON TIMER(1) GOSUB 8500: TIMER ON
5360 WHILE E = 0: WEND
5370 TIMER OFF: PRINT "timer handled"; E
5380 ON ERROR GOTO 0
5390 PRINT "done"
5400 END
8000 PRINT "sub 8000": RETURN
8100 PRINT "loop"; I: RETURN
8200 PRINT "on goto 8200": GOTO 100
8300 PRINT "on gosub 8300": RETURN
8400 PRINT "sub 8400": RETURN 140
8500 E = E + 1: RETURN
9000 PRINT "error"; ERR; "at"; ERL
9010 IF ERR = 11 AND ERL = 70 THEN D = 2: RESUME
9020 IF ERR = 200 THEN RESUME 170
9030 RESUME NEXT
