PRINT 1 +
X = (2
Y = 3 4
