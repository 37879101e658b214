// Diagnostics of one translation: every message of every file, in the order found, each with the
// file, line and column it points at. The sources are kept so a message can quote its line.
//
// Invariants: a position's file index is always a valid index of files; lines and columns are
// 1-based. Reporting never stops the translation: every pass goes on after an error so that a
// person sees all the errors of a file at once (up to error_limit, after which they are counted
// but not kept).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct source_pos {
    int32_t file = 0;
    int32_t line = 1;
    int32_t column = 1;
};

struct source_file {
    std::string path;
    std::vector<std::string> lines; // as read, without line ends
};

struct diagnostics {
    std::vector<source_file> files;
    std::string text;
    int error_count = 0;
    static constexpr int error_limit = 200;

    void error(source_pos at, const std::string& message);
};
