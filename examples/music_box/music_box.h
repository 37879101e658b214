// The music-box example: a tune in the background kept going by ON PLAY while the program runs
// on, then sound effects (a SOUND sweep), PRINT of CHR$(7) and BEEP in the foreground.
#pragma once

[[noreturn]] void music_box_main();
