// END: what the program thread does when the translated program finishes.
#pragma once

// Shows "Press any key to continue" on the bottom row of the shown page, waits for a fresh key,
// then asks the timer thread to end the process and parks. Never returns; program thread only.
[[noreturn]] void end_program();
