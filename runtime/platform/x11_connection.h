// Connections to the X server: the first one, retried while a server is resetting, and what
// happens when a connection is lost.
//
// A server that is resetting because its last client just left (Xvfb does that) drops new
// connections for a moment, so the first connection of the process is retried for about a
// second before the display counts as missing. A lost connection (the server went away) is
// reported once on stderr and handed to the hook the layer above installed, which ends the
// process in order; Xlib's own handler would call exit() from whichever thread noticed.
#pragma once

#include <X11/Xlib.h>

// Opens the display named by $DISPLAY, trying again for about a second while it refuses; null
// when it cannot be reached (at once when no display is named at all).
Display* x11_open_display_retrying();
// Installs the handler for lost connections (process-wide, every connection) and the hook it
// calls after its message; the hook must not return. Without a hook the process ends with
// code 1 at once.
void x11_set_connection_lost_hook(void (*lost)());
