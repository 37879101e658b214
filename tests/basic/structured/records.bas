' User types: nested records, arrays of records, record assignment, LEN of a record and
' records passed to procedures.
TYPE Money
  units AS LONG
  cents AS INTEGER
END TYPE
TYPE Item
  code AS STRING * 4
  qty AS INTEGER
  price AS Money
  weight AS DOUBLE
END TYPE
DECLARE SUB Restock (it AS Item, n%)
DECLARE FUNCTION Value# (it AS Item)
DIM stock(1 TO 3) AS Item
DIM one AS Item, copy AS Item
PRINT "LEN:"; LEN(one); LEN(one.price); LEN(one.code)
one.code = "AB"
one.qty = 2
one.price.units = 3
one.price.cents = 50
one.weight = 1.25
copy = one
one.qty = 9
PRINT "["; copy.code; "]"; copy.qty; copy.price.units; copy.price.cents; copy.weight
stock(2) = copy
Restock stock(2), 5
PRINT stock(2).qty; Value#(stock(2))
stock(1).price = stock(2).price
stock(1).price.units = stock(1).price.units + 100
PRINT stock(1).price.units; stock(2).price.units
FOR i = 1 TO 3
  stock(i).code = CHR$(64 + i) + "-" + LTRIM$(STR$(i * 10))
NEXT
FOR i = 1 TO 3
  PRINT stock(i).code; "|";
NEXT
PRINT
END

SUB Restock (it AS Item, n%)
  it.qty = it.qty + n%
END SUB

FUNCTION Value# (it AS Item)
  Value# = it.qty * (it.price.units + it.price.cents / 100)
END FUNCTION
