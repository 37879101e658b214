' RUN "program" ends this one and starts the other program, its files closed first, so the
' other finds their text written.
OPEN "note.txt" FOR OUTPUT AS #1
PRINT #1, "from the first program"
PRINT "first program"
RUN "run_target"
PRINT "not reached"
