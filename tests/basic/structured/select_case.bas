' SELECT CASE with single values, lists, ranges, IS comparisons, strings and CASE ELSE.
DECLARE FUNCTION Kind$ (n%)
DECLARE FUNCTION Grade$ (s$)
FOR n% = -2 TO 12 STEP 2
  PRINT n%; Kind$(n%)
NEXT
FOR k = 1 TO 5
  PRINT Grade$(MID$("applebananacherrydatefig", k * 5 - 4, 5)); " ";
NEXT
PRINT
x! = 2.5
SELECT CASE x!
  CASE 1 TO 2.4: PRINT "low"
  CASE 2.5: PRINT "exactly 2.5"
  CASE ELSE: PRINT "other"
END SELECT
SELECT CASE 7
  CASE 1, 3, 5, 7, 9
    PRINT "odd digit"
  CASE IS > 9
    PRINT "big"
END SELECT
SELECT CASE "m"
  CASE "a" TO "l": PRINT "first half"
  CASE "m" TO "z": PRINT "second half"
END SELECT
SELECT CASE 100
  CASE 1
    PRINT "not reached"
END SELECT
PRINT "no case matched, no error"
END

FUNCTION Grade$ (s$)
  SELECT CASE LEFT$(s$, 1)
    CASE "a", "e", "i", "o", "u": Grade$ = "vowel"
    CASE IS < "d": Grade$ = "early"
    CASE ELSE: Grade$ = "late"
  END SELECT
END FUNCTION

FUNCTION Kind$ (n%)
  SELECT CASE n%
    CASE IS < 0
      Kind$ = "negative"
    CASE 0
      Kind$ = "zero"
    CASE 1 TO 4, 8
      Kind$ = "small or eight"
    CASE IS >= 10, 6
      Kind$ = "six or ten up"
    CASE ELSE
      Kind$ = "else"
  END SELECT
END FUNCTION
