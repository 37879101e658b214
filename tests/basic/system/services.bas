' Environment, command line, shell commands, file renaming, INPUT$ from a file and the keyboard.
ON ERROR GOTO Trap
ENVIRON "KVARN_TEST=one two"
PRINT "["; ENVIRON$("KVARN_TEST"); "]"
found = 0
FOR I = 1 TO 1000
    E$ = ENVIRON$(I)
    IF E$ = "" THEN EXIT FOR
    IF LEFT$(E$, 11) = "KVARN_TEST=" THEN found = I
NEXT I
PRINT "by number:"; found > 0
PRINT "command line: ["; COMMAND$; "]"
SHELL "echo from the shell > shell.txt"
status = SHELL("exit 3")
PRINT "shell status:"; status
OPEN "shell.txt" FOR INPUT AS #1
PRINT INPUT$(5, #1); "|"; INPUT$(3, 1)
CLOSE #1
NAME "shell.txt" AS "renamed.txt"
NAME "shell.txt" AS "again.txt"
OPEN "renamed.txt" FOR INPUT AS #2
OPEN "renamed.txt" FOR INPUT AS #3
RESET
PRINT INPUT$(1, #2)
OPEN "renamed.txt" FOR INPUT AS #2
A$ = INPUT$(100, #2)
CLOSE
K$ = INPUT$(3)
PRINT "keys: ["; K$; "]"
PRINT INPUT$(0)
END

Trap:
    PRINT "error"; ERR
    RESUME NEXT
