// The CHAIN example: MENU.BAS draws a screen and chains to LEVEL2.BAS, which shows it unchanged
// with its COMMAND$ and working folder below.
#pragma once

[[noreturn]] void menu_main();
[[noreturn]] void level2_main();
