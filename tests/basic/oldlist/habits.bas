30 print "lines typed out of order are sorted by number"   
10 rem  lower case keywords, dos line ends, a ctrl+z at the end
20 key off: width 80: cls: clear
40 for i = 1 to 3 : print i; : next : print
50 a = 5 : b = 7 : swap a, b : print a; b
60 data 1,, "two, three" ,four , 5.5,,x
70 read n, e$, s$, w$, f, z$ : print n; "["e$"]["s$"]["w$"]"; f; "["z$"]"
80 restore 60 : read n : print "again"; n
90 dim q(3) : q(2) = 4 : erase q : print "erased"; q(2)
100 x = 1 : while x < 100 : x = x * 3 : wend : print "while ended at"; x
110 on 2 goto 120, 130, 140
120 print "wrong" : goto 150
130 print "on goto took the second" : goto 150
140 print "wrong"
150 if x > 50 then print "big" else print "small"
160 u(3) = 9 : print "undimensioned"; u(3); u(10)
170 input; "a number"; v : print " got"; v
180 line input "a line: "; l$ : print "["; l$; "]"
190 input "two numbers"; p, q : print p + q
200 randomize 12 : r = rnd : if r >= 0 and r < 1 then print "rnd in range"
210 beep : print "after beep"
220 a$ = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx" : b$ = a$ + "yyyyyyyyyyyyyyyyyyyy" : print len(a$); len(b$); right$(b$, 3)
230 print "tab"; tab(20); "col 20"; spc(3); "end"
240 for i = 1 to 2 : for j = 1 to 2 : print i * 10 + j; : next j, i : print
250 print "fn"; : def fnsq(x) = x * x : print fnsq(12)
260 stop
270 print "not reached"
