10 REM Started by MENU with CHAIN: the screen it shows is the one MENU left
20 PRINT "LEVEL2 runs with COMMAND$ = "; COMMAND$
30 FILES "LEVEL2"
40 END
