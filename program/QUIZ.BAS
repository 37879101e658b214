INPUT "Do you want to take the stupid test"; TakeTest$
IF TakeTest$ = "yes" OR TakeTest$ = "Yes" THEN
    PRINT "OK"
    INPUT "What is your name"; YourName$
    INPUT "What is the color of the sky"; Sky$
    INPUT "What was the first question I asked you"; FirstQuestion$
    IF FirstQuestion$ = "Do you want to take the stupid test?" THEN
        PRINT "Good Job, "; YourName$
    ELSE
        PRINT "Congratulations! You are a true idiot."
    END IF
ELSE
    PRINT "OK BYE"
END IF
