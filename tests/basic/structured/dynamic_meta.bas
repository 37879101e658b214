' $DYNAMIC makes arrays with constant bounds dynamic (ERASE frees them, REDIM may change them);
' $STATIC turns it off again; $INCLUDE brings in declarations from another file.
' $INCLUDE: 'shapes.bi'
DEFINT A-Z
' $DYNAMIC
DIM a(10)
a(5) = 5
ERASE a
REDIM a(20)
PRINT "dynamic:"; UBOUND(a); a(5)
' $STATIC
DIM b(10)
b(5) = 5
ERASE b
PRINT "static:"; UBOUND(b); b(5)
DIM sq AS Square
sq.side = 4
PRINT "area"; Area(sq); Unit$
END

FUNCTION Area (s AS Square)
  Area = s.side * s.side
END FUNCTION
