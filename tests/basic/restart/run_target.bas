' Started by run_program.bas's RUN: reads the note that program left.
OPEN "note.txt" FOR APPEND AS #1: CLOSE #1
OPEN "note.txt" FOR INPUT AS #1
IF EOF(1) THEN PRINT "no note" ELSE LINE INPUT #1, n$: PRINT "note: "; n$
CLOSE #1
