' An error inside a SUB goes to the module's handler; the CALL is the failing statement
DECLARE SUB Deep (n AS INTEGER)
ON ERROR GOTO Handler
PRINT "start"
Deep 3
PRINT "after the call"
x = 0: PRINT 10 \ x
PRINT "done"; ERR
END

Handler:
    PRINT "handled"; ERR
    RESUME NEXT

SUB Deep (n AS INTEGER)
    IF n = 0 THEN ERROR 77
    PRINT "deep"; n
    Deep n - 1
    PRINT "never printed"
END SUB
