// Formats diagnostics as "FILE:LINE:COLUMN: error: MESSAGE", the source line and a caret under the
// column, so editors can jump to them and a person sees what is meant.
#include "translator/diagnostics.h"

void diagnostics::error(source_pos at, const std::string& message) {
    error_count++;
    if (error_count > error_limit) return;
    std::string path = "<input>";
    const std::string* line = nullptr;
    if (at.file >= 0 && size_t(at.file) < files.size()) {
        path = files[size_t(at.file)].path;
        const auto& lines = files[size_t(at.file)].lines;
        if (at.line >= 1 && size_t(at.line) <= lines.size()) line = &lines[size_t(at.line - 1)];
    }
    text += path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
            ": error: " + message + "\n";
    if (!line) return;
    // Quote at most 200 characters around the column; control bytes become blanks so the caret
    // stays under the character it marks.
    size_t column = size_t(at.column > 0 ? at.column - 1 : 0);
    size_t start = column > 100 ? column - 100 : 0;
    std::string quoted = " ";
    for (size_t i = start; i < line->size() && i < start + 200; i++) {
        unsigned char c = static_cast<unsigned char>((*line)[i]);
        quoted += (c < 32 || c >= 127) ? ' ' : char(c);
    }
    text += quoted + "\n " + std::string(column - start, ' ') + "^\n";
}
