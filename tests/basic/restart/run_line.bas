' RUN label starts at the label with everything reset; CLEAR resets without a jump: a static
' array keeps its bounds (emptied), a dynamic one is erased, error trapping is off, the files
' are closed, DATA starts again, and the GOSUB it runs in can still RETURN.
DIM table(5) AS INTEGER
OPEN "state.txt" FOR APPEND AS #1: CLOSE #1
OPEN "state.txt" FOR INPUT AS #1
IF NOT EOF(1) THEN LINE INPUT #1, stage$
CLOSE #1
PRINT "top, stage ["; stage$; "]"
IF stage$ = "" THEN
    OPEN "state.txt" FOR OUTPUT AS #1: PRINT #1, "second": CLOSE #1
    x = 5
    RUN again
END IF
PRINT "not reached"
again:
PRINT "again"; x
table(2) = 4: total = 10: word$ = "w"
REDIM grow(3)
READ a, b
OPEN "kept.txt" FOR OUTPUT AS #1
PRINT #1, "written before CLEAR"
ON ERROR GOTO handler
GOSUB wipe
PRINT "back from GOSUB"; table(2); UBOUND(table); total; "["; word$; "]"
READ c
PRINT "DATA again"; c
ON ERROR GOTO handler
PRINT UBOUND(grow)
PRINT #1, "gone"
END
wipe:
CLEAR
RETURN
handler:
PRINT "error"; ERR
RESUME NEXT
DATA 1, 2
