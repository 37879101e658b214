// The drawing-board example: the mouse draws in SCREEN 12 (read through interrupt 33h and the
// mouse statements), colour 9 cycles through the VGA colour registers in step with the vertical
// retrace, the soft-key line shows F1 and F10, and the BIOS tick count is read with PEEK.
#pragma once

[[noreturn]] void drawing_board_main();
