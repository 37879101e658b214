10 INPUT "Name"; N$
20 PRINT "Hello, "; N$; "!"
30 LINE INPUT "Motto: "; M$
40 PRINT "["; M$; "]"
50 PRINT "Name", "Age", "City"
60 PRINT 1, 22, 333
70 PRINT "x"; TAB(10); "y"; SPC(3); "z"
80 PRINT STRING$(85, "-")
90 PRINT STRING$(80, "=")
100 PRINT "done"
