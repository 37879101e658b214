// The clipboard statements over the X11 selection layer. A read keeps at most
// clipboard_read_limit bytes, so an owner offering a huge text cannot exhaust string space.
#include "runtime/system/clipboard.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/platform/x11_clipboard.h"
#include "runtime/system/system_text.h"

#include <cstring>
#include <string>

namespace {
constexpr size_t clipboard_read_limit = size_t(64) << 20;
}

rt_str* clipboard_get() {
    if (pending_error.load() != 0) return str_new(0, true);
    const std::string text = clipboard_platform_get(clipboard_read_limit);
    const size_t zero = text.find('\0');
    return temporary_copy(text.data(), zero == std::string::npos ? text.size() : zero);
}

void clipboard_set(const rt_str* text) {
    if (pending_error.load() != 0) return;
    clipboard_platform_set(text_up_to_zero(text));
}
