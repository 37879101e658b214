' DEF FN, single-line and multi-line, with string results, reading module variables.
DEF FNsq (x) = x * x
DEF FNhyp# (a#, b#) = SQR(a# * a# + b# * b#)
DEF FNinitial$ (s$) = UCASE$(LEFT$(s$, 1))
rate = 2
DEF FNscaled (v) = v * rate
DEF FNclamp% (v%, lo%, hi%)
  IF v% < lo% THEN
    FNclamp% = lo%
    EXIT DEF
  END IF
  IF v% > hi% THEN FNclamp% = hi% ELSE FNclamp% = v%
END DEF
PRINT FNsq(3); FNsq(1.5); FNhyp#(3, 4); FNinitial$("quiet")
rate = 10
PRINT FNscaled(4)
PRINT FNclamp%(-5, 0, 10); FNclamp%(50, 0, 10); FNclamp%(7, 0, 10)
x = 100
PRINT FNsq(2); x
