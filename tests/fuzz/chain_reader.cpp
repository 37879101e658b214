// Fuzz target for the take-over of a hand-over file at a chained start: the input is the whole
// file, read through the same path a starting program takes (private open, parse, checks, apply,
// delete). What must hold: no crash, no read or write outside the file's bytes and the screen's
// memory, the named file gone afterwards, and a screen whose pages are whole records of the
// shape page 0 has. The working folder and the start-up screen are put back for the next input.
#include "fuzz_files.h"
#include "runtime/screen/image.h"
#include "runtime/system/chain.h"

#include <sys/stat.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    const std::string path = fuzz_input_file(data, size);
    const std::string folder = fuzz_folder();
    const std::string named = folder + "/chain123.tmp";
    fuzz_check(std::rename(path.c_str(), named.c_str()) == 0, "hand-over file in place");
    fuzz_check(chdir(folder.c_str()) == 0, "into the fuzz folder");
    const bool applied = chain_restore_from_file("chain123.tmp");
    struct stat st = {};
    fuzz_check(lstat(named.c_str(), &st) != 0, "the hand-over file is deleted");
    const img_rec* page0 = img_in_use(page_table[0]);
    fuzz_check(page0 != nullptr && page0->data != nullptr, "page 0 is a live image");
    for (int32_t n = 1; n < page_count; n++)
        if (const img_rec* page = img_in_use(page_table[n]))
            fuzz_check(page->width == page0->width && page->height == page0->height &&
                           page->compatible_mode == page0->compatible_mode,
                       "every page has page 0's shape");
    fuzz_check(pending_error.load() == 0, "no error left pending");
    if (applied) {
        // Back to the start-up screen for the next input.
        pending_width = {80, 25, 16};
        screen_statement(0, 0, 0, 0, 0, 1 | 4 | 8);
        pending_error.store(0);
        fuzz_check(chdir(folder.c_str()) == 0, "back into the fuzz folder");
    }
    return 0;
}
