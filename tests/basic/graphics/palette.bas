' PALETTE, PALETTE USING and PALETTE alone, read back through the VGA colour registers.
ON ERROR GOTO Trap
SCREEN 12
PALETTE 1, 63 + 32 * 256
GOSUB ReadOne
DIM P&(15)
FOR I = 0 TO 15: P&(I) = -1: NEXT
P&(2) = 65536 * 40
PALETTE USING P&
GOSUB ReadTwo
PALETTE
GOSUB ReadOne
PALETTE 16, 0
PALETTE 1, 64
PALETTE 1, -1
GOSUB ReadOne
SCREEN 0
PRINT R$
END

ReadOne:
    OUT &H3C7, 1
    GOTO ReadThree
ReadTwo:
    OUT &H3C7, 2
ReadThree:
    R$ = R$ + STR$(INP(&H3C9))
    R$ = R$ + STR$(INP(&H3C9))
    R$ = R$ + STR$(INP(&H3C9)) + " /"
    RETURN

Trap:
    R$ = R$ + " error" + STR$(ERR) + " /"
    RESUME NEXT
