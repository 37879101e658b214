10 REM Sieve of Eratosthenes over 8191 odd numbers, repeated; prints the count of primes
20 DEFINT A-Z
30 DIM F(8191)
40 FOR R = 1 TO 10
50 C = 0
60 FOR I = 0 TO 8190: F(I) = 1: NEXT I
70 FOR I = 0 TO 8190
80 IF F(I) = 0 THEN 120
90 P = I + I + 3: C = C + 1
100 K = I + P
110 IF K <= 8190 THEN F(K) = 0: K = K + P: GOTO 110
120 NEXT I
130 NEXT R
140 PRINT C
150 SYSTEM
