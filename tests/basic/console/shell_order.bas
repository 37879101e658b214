' A shell command writing to the program's own output: the lines arrive in the order they were
' written, whatever the output is (a terminal, a pipe or a file).
PRINT "before"
SHELL "echo from the shell"
PRINT "after"
