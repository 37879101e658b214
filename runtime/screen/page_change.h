// The word that the shown page changed: the program thread raises it after it wrote to the page
// the window shows, and the frame builder's thread waits on it between its regular offers, so a
// typed character is built into a frame at once instead of at the next offer.
//
// Only a wake-up: the builder still finds what changed by comparing with its shadows, so a
// change that raises nothing is still shown at the next regular offer, and a raise with nothing
// changed costs one build that publishes nothing. Raising while the word is already up takes no
// lock.
#pragma once

#include <chrono>

struct img_rec;

// Raises the word when img is the page the window shows (any thread).
void shown_page_touched(const img_rec* img);
// Raises the word unconditionally.
void shown_page_changed();
// Waits until the word is up or the deadline passed; returns whether it was up, and lowers it.
bool shown_page_change_wait(std::chrono::steady_clock::time_point deadline);
// Lowers the word; returns whether it was up.
bool shown_page_change_take();
