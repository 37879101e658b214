' String functions on their edge cases.
s$ = "Hello, World"
PRINT "["; MID$(s$, 8); "]["; MID$(s$, 8, 100); "]["; MID$(s$, 20); "]["; MID$(s$, 1, 0); "]"
PRINT "["; LEFT$(s$, 0); "]["; LEFT$(s$, 5); "]["; LEFT$(s$, 99); "]"
PRINT "["; RIGHT$(s$, 5); "]["; RIGHT$(s$, 0); "]["; RIGHT$(s$, 50); "]"
PRINT INSTR(s$, "o"); INSTR(6, s$, "o"); INSTR(s$, "z"); INSTR(s$, ""); INSTR(5, s$, "")
PRINT INSTR(20, s$, "o"); INSTR("", "a"); INSTR(3, "abc", "c")
PRINT STRING$(5, 42); STRING$(3, "xyz"); "["; STRING$(0, "a"); "]"
PRINT "["; LTRIM$("   lead"); "]["; RTRIM$("trail   "); "]["; LTRIM$(RTRIM$("  both  ")); "]"
PRINT UCASE$("mixed Case 123"); " "; LCASE$("MIXED Case")
PRINT LEN(""); LEN(SPACE$(7)); ASC("A"); CHR$(66); ASC(MID$(s$, 5, 1))
t$ = "abcdef"
MID$(t$, 2, 3) = "XYZW"
PRINT t$
MID$(t$, 5) = "12345"
PRINT t$
MID$(t$, 1, 1) = ""
PRINT t$
a$ = "apple": b$ = "apples"
PRINT a$ < b$; a$ = "apple"; "B" < "a"; "" < "a"
PRINT HEX$(255); " "; HEX$(-1); " "; OCT$(8); " "; STR$(-7); STR$(7); "|"
c$ = ""
FOR i = 1 TO 5
  c$ = c$ + CHR$(64 + i)
NEXT
PRINT c$, LEN(c$)
PRINT SPACE$(3) + "x"; TAB(10); "tab10"
