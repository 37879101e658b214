DECLARE SUB Missing ()
CALL Nowhere
SUB Two (A, B)
END SUB
Two 1
