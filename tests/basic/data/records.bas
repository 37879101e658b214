' User types: nested records, fixed-length elements, arrays of records, whole-record assignment,
' records passed by reference, LEN, and GET/PUT in the classic packed little-endian layout.
TYPE span
    first AS INTEGER
    last AS LONG
END TYPE
TYPE person
    nick AS STRING * 8
    age AS INTEGER
    height AS SINGLE
    weight AS DOUBLE
    years AS span
END TYPE
DECLARE SUB older (p AS person, by AS INTEGER)
DECLARE FUNCTION oldest% (group() AS person)
DIM ann AS person, copy AS person, folk(1 TO 3) AS person
ann.nick = "Ann Smithson"
ann.age = 41: ann.height = 1.75: ann.weight = 62.5
ann.years.first = 1983: ann.years.last = 70000
PRINT "["; ann.nick; "]"; ann.age; ann.height; ann.weight; ann.years.first; ann.years.last
PRINT "LEN"; LEN(ann); LEN(ann.years); LEN(ann.nick); LEN(ann.age)
copy = ann
copy.nick = "Bo"
PRINT "["; copy.nick; "] ["; ann.nick; "]"
older copy, 3
PRINT "older"; copy.age
folk(1) = ann: folk(2) = copy: folk(3).nick = "Cy": folk(3).age = 90
folk(2).years = folk(1).years
PRINT "oldest"; oldest%(folk()); folk(2).years.last
older folk(1), 1
PRINT "folk(1)"; folk(1).age
OPEN "people.dat" FOR RANDOM AS #1 LEN = LEN(ann)
FOR i% = 1 TO 3: PUT #1, i%, folk(i%): NEXT
PUT #1, 4, ann
CLOSE #1
OPEN "people.dat" FOR BINARY AS #1
PRINT "bytes"; LOF(1)
GET #1, 9, age%
GET #1, 11, h!
PRINT "raw"; age%; h!
CLOSE #1
OPEN "people.dat" FOR RANDOM AS #1 LEN = 28
DIM back AS person
GET #1, 3, back
PRINT "["; back.nick; "]"; back.age
GET #1, 4, folk(3)
PRINT "["; folk(3).nick; "]"; folk(3).years.last
CLOSE #1

SUB older (p AS person, by AS INTEGER)
    p.age = p.age + by
END SUB

FUNCTION oldest% (group() AS person)
    best% = LBOUND(group)
    FOR k% = LBOUND(group) TO UBOUND(group)
        IF group(k%).age > group(best%).age THEN best% = k%
    NEXT
    oldest% = best%
END FUNCTION
