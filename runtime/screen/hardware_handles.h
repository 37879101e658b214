// Hardware-image handles as the program sees them, and the hooks through which the image
// operations of this layer reach the hardware images that the display layer owns.
//
// A program handle of a hardware image is -(hardware_handle_base + h), h the image's 1-based
// handle in the display's list. Slots of img_table stay far below the base, so a handle names a
// slot or a hardware image, never both. The display layer installs the hooks during start-up;
// until it has, no hardware image exists and every hardware handle is invalid.
#pragma once

#include <cstdint>

constexpr int32_t hardware_handle_base = int32_t(1) << 30;

struct hardware_image_hooks {
    // Makes a hardware image of 0xAARRGGBB pixels, rows from the top; the image takes the
    // malloc'ed block. blend: the image's starting blend flag. Returns its list handle, or 0 when
    // memory ran out (the block is then freed).
    int32_t (*make)(int32_t width, int32_t height, uint32_t* pixels, int32_t blend);
    // The size of a live image (one the program has not freed); false when there is none.
    bool (*size)(int32_t handle, int32_t* width, int32_t* height);
    // Sets a live image's blend flag (1 blends, 0 does not).
    void (*set_blend)(int32_t handle, int32_t blend);
    // The program gives the image up: program handles no longer reach it and the renderer frees
    // it once the frames that may still draw it are shown.
    void (*release)(int32_t handle);
};

void set_hardware_image_hooks(const hardware_image_hooks& hooks);

// True for a handle in the hardware range (live or not).
bool is_hardware_handle(int32_t handle);
// The list handle of a live hardware image named by a program handle, else 0.
int32_t live_hardware_image(int32_t handle);
// Size of a live hardware image; false when the handle names none.
bool hardware_image_size(int32_t handle, int32_t* width, int32_t* height);
void hardware_image_set_blend(int32_t handle, int32_t blend);
// The program handle of a hardware image made from a 32-bit image's pixels; -1 when memory ran
// out or no display layer makes hardware images.
int32_t hardware_image_from_pixels(int32_t width, int32_t height, const uint8_t* data,
                                   int32_t blend);
void hardware_image_release(int32_t handle);
