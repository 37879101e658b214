' Block IF with ELSEIF and ELSE, SELECT CASE in all its forms, DO loops and EXIT
DEFINT A-Z
FOR n = 1 TO 4
    IF n = 1 THEN
        PRINT "one";
    ELSEIF n = 2 THEN
        PRINT "two";
    ELSEIF n = 3 THEN
        PRINT "three";
    ELSE
        PRINT "many";
    END IF
    PRINT " ";
NEXT n
PRINT
FOR n = 0 TO 12 STEP 3
    SELECT CASE n
        CASE 0: PRINT "zero";
        CASE 1 TO 4: PRINT "small";
        CASE 5, 6, 7: PRINT "mid";
        CASE IS > 10: PRINT "big";
        CASE ELSE: PRINT "other";
    END SELECT
    PRINT ",";
NEXT
PRINT
word$ = "pear"
SELECT CASE word$
    CASE "apple": PRINT "an apple"
    CASE "banana" TO "plum": PRINT "between banana and plum"
    CASE ELSE: PRINT "something else"
END SELECT
i = 0
DO WHILE i < 3: i = i + 1: LOOP
PRINT "while at top:"; i
DO UNTIL i = 0: i = i - 1: LOOP
PRINT "until at top:"; i
DO: i = i + 2: LOOP WHILE i < 7
PRINT "while at bottom:"; i
DO: i = i - 1: LOOP UNTIL i <= 5
PRINT "until at bottom:"; i
DO
    i = i + 1
    IF i > 9 THEN EXIT DO
LOOP
PRINT "exit do:"; i
FOR k = 1 TO 100
    IF k * k > 50 THEN EXIT FOR
NEXT
PRINT "exit for:"; k
END
