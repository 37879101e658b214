' Constants are known before the program runs: a value that cannot be had is refused here.
CONST Big% = 32767 + 1
CONST Far% = 40000
CONST Nothing = 1 / 0
CONST Cut = 5
SUB Show (Cut)
END SUB
Result = Show(1)
