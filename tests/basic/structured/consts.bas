' CONST with typed names and expressions of other constants; DEFINT and DEFSTR ranges;
' DEFDBL and DEFLNG.
DEFINT A-C
DEFSTR S-T
DEFDBL D
DEFLNG L
CONST Wide = 80, High = 25
CONST Cells = Wide * High
CONST Title$ = "Grid"
CONST Half! = 1 / 2
CONST Big& = 100000
CONST Mask% = &HFF
CONST Neg = -Cells \ 3
PRINT Title$; Cells; Half!; Big&; Mask%; Neg
a = 3.7: b = -2.5: c = 32767
PRINT a; b; c
s = "string by letter": t = "t too"
PRINT s; " / "; t
d = 1 / 3
PRINT d
l = 70000
PRINT l * 2
x = 1 / 3
PRINT x
PRINT LEN(s), LEN(Title$)
END
