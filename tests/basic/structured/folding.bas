' Numbers and CONSTs written in the listing are worked out before the program runs: each pair
' prints what the literal expression gives and what the same operation gives on variables.
CONST Size = 4, Twice = Size * 2, Label$ = "A" + "B", Rounded% = 2.5, Wide& = 70000
DIM Cells(Twice * 2) AS INTEGER, Tag AS STRING * Size
a% = 7: b% = -2: x! = .1: y! = .2: z# = 3: e% = 5: f% = 3: w& = 70000: s% = Size
PRINT 7 \ -2; a% \ b%; 7 MOD -2; a% MOD b%; -7 \ 2; -a% \ 2
PRINT .1 + .2; x! + y!; 1 / 3; 1 / z#; 1# / 3; 1 / z#
PRINT 17 AND 5; 17 OR 5; 17 XOR 5; NOT 5; 5 EQV 3; e% EQV f%; 5 IMP 3; e% IMP f%
PRINT 70000 * 3; w& * 3; Wide& \ 7; w& \ 7; Twice * 3; s% * 2 * 3
PRINT UBOUND(Cells); LEN(Tag); Label$; Rounded%; 1 < 2; 2.5 = 2.5!; 3 - 5 * 2
ON ERROR GOTO Trouble
PRINT 32767 + 1
PRINT 5 \ 0
PRINT -(-32767 - 1)
PRINT Wide& * 40000
PRINT "done"
END
Trouble:
PRINT "error"; ERR
RESUME NEXT
