' Shared declarations for dynamic_meta.bas.
TYPE Square
  side AS INTEGER
END TYPE
CONST Unit$ = " cm2"
DECLARE FUNCTION Area% (s AS Square)
