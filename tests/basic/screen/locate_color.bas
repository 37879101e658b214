' CLS, LOCATE, COLOR and the SCREEN function reading characters back
CLS
LOCATE 5, 10: PRINT "row five"
COLOR 14, 1: LOCATE 3, 1: PRINT "yellow on blue";
COLOR 7, 0
LOCATE 10, 1: PRINT CHR$(SCREEN(5, 10)); CHR$(SCREEN(3, 1)); CSRLIN; POS(0)
KEY OFF
WIDTH 80
END
