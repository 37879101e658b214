' PLAY and DRAW reach variables through VARPTR$: X runs a string's commands, "=" takes a number;
' VARPTR and PEEK read the same variables' bytes in the low area.
ON ERROR GOTO Trap
TUNE$ = "L64 CDE"
N% = 5
PLAY "MB X" + VARPTR$(TUNE$) + "O=" + VARPTR$(N%) + "C"
PRINT "queued:"; PLAY(0)
PLAY "MF"
W% = &H1234
P& = VARPTR(W%)
PRINT HEX$(PEEK(P&)); " "; HEX$(PEEK(P& + 1)); " segment "; HEX$(VARSEG(W%))
S$ = "AB"
PRINT CHR$(PEEK(SADD(S$))); CHR$(PEEK(SADD(S$) + 1))
PLAY "X" + VARPTR$(N%)
N% = 9
PLAY "O=" + VARPTR$(N%)
PRINT "done"
END

Trap:
    PRINT "error"; ERR
    RESUME NEXT
