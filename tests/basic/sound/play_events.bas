' Background music, its queue count, the PLAY event and the errors of bad sound arguments.
ON ERROR GOTO Trap
ON PLAY(2) GOSUB Refill
PLAY ON
PLAY "MB T255 L64 CDEFGAB"
PRINT "queued:"; PLAY(0) > 0
start! = TIMER
WHILE refills < 1 AND TIMER - start! < 10: WEND
PLAY STOP
PRINT "refills:"; refills
PLAY OFF
PLAY "MF L64 C"
SOUND 1000, 1
SOUND 20, 1
SOUND 1000, -1
PLAY "H"
PLAY "MB P64"
BEEP
PRINT "done"
END

Refill:
    refills = refills + 1
    RETURN

Trap:
    PRINT "error"; ERR
    RESUME NEXT
