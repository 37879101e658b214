DECLARE SUB Wipe ()
Wipe
RUN nowhere
RUN 5 + 1
SUB Wipe
    CLEAR
END SUB
