// The X11 CLIPBOARD selection as text, on private connections: a clipboard thread owns the
// selection and answers requests for the text the program set; reads ask the current owner.
//
// Texts cross this layer as Latin-1 bytes with no zero byte (the program's strings): answered as
// UTF-8 (UTF8_STRING, TEXT) or as Latin-1 (STRING), and read back from UTF-8 with every character
// outside Latin-1 turned into "?". With no display both directions do nothing.
#pragma once

#include <cstddef>
#include <string>

// Takes the selection for the text; returns once the clipboard thread owns it (or could not).
void clipboard_platform_set(const std::string& latin1);
// The selection's text, at most max_bytes of it; empty when there is none, no display, or the
// owner has not answered within a second. The program's own text comes back without a transfer.
std::string clipboard_platform_get(size_t max_bytes);
