10 PRINT "never built"
20 GOTO 99
