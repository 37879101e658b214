// Build-time generator for the code-page-437 glyph tables (runtime/platform/glyph_bits.h).
//
// Reads console fonts (PSF1, PSF2, or a raw dump of 256 glyphs) -- gzip-compressed files are
// piped through the gzip program named on the command line -- takes one base font per table,
// replaces single glyphs from other fonts, and writes a C++ source defining the tables.
//
// Invariants: every glyph written is exactly one byte per row with the most significant bit the
// leftmost pixel; a font whose rows are not 8 pixels wide, whose height differs from the table's,
// or that has too few glyphs for an index asked of it stops the build with a message instead of
// producing a silently wrong table.
//
// Usage:
//   font_gen --gzip GZIP --out FILE.cpp
//            --table NAME HEIGHT BASE_FONT [--sub DEST FONT SRC]...  (repeat --table as needed)
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

struct font_file {
    int height = 0; // rows per glyph
    int glyph_count = 0;
    std::vector<uint8_t> glyphs; // glyph_count * height bytes
};

struct glyph_sub {
    int dest = 0;
    std::string font_path;
    int src = 0;
};

struct table_job {
    std::string name;
    int height = 0;
    std::string base_path;
    std::vector<glyph_sub> subs;
};

std::string gzip_program = "gzip";

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "font_gen: %s\n", message.c_str());
    std::exit(1);
}

bool ends_with(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::vector<uint8_t> read_plain(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) fail("cannot open " + path + ": " + std::strerror(errno));
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) fail("cannot read " + path);
    return data;
}

// Runs `gzip -dc -- path` without a shell, so odd characters in the path need no quoting.
std::vector<uint8_t> read_gzip(const std::string& path) {
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) fail("pipe failed");
    const pid_t child = fork();
    if (child < 0) fail("fork failed");
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execlp(gzip_program.c_str(), gzip_program.c_str(), "-dc", "--", path.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::vector<uint8_t> data;
    uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        data.insert(data.end(), buffer, buffer + got);
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("'" + gzip_program + " -dc' failed on " + path);
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
           uint32_t(d[at + 3]) << 24;
}

font_file parse_font(const std::string& path, const std::vector<uint8_t>& d) {
    font_file font;
    size_t offset = 0;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        // PSF1: magic, mode (bit 0 = 512 glyphs), bytes per glyph; always 8 pixels wide.
        font.glyph_count = (d[2] & 0x01) ? 512 : 256;
        font.height = d[3];
        offset = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864ab572u) {
        const uint32_t header_size = le32(d, 8);
        const uint32_t count = le32(d, 16);
        const uint32_t bytes_per_glyph = le32(d, 20);
        const uint32_t height = le32(d, 24);
        const uint32_t width = le32(d, 28);
        if (width != 8 || bytes_per_glyph != height)
            fail(path + ": only 8-pixel-wide fonts are supported");
        if (count > 4096 || height > 64) fail(path + ": implausible PSF2 header");
        font.glyph_count = int(count);
        font.height = int(height);
        offset = header_size;
    } else if (!d.empty() && d.size() % 256 == 0 && d.size() / 256 <= 64) {
        // A raw dump: 256 glyphs back to back, height given by the size.
        font.glyph_count = 256;
        font.height = int(d.size() / 256);
    } else {
        fail(path + ": not a PSF1, PSF2 or raw 256-glyph font");
    }
    const size_t needed = size_t(font.glyph_count) * size_t(font.height);
    if (font.height <= 0 || offset > d.size() || d.size() - offset < needed)
        fail(path + ": file shorter than its header says");
    font.glyphs.assign(d.begin() + long(offset), d.begin() + long(offset + needed));
    return font;
}

font_file load_font(const std::string& path, int height) {
    const std::vector<uint8_t> data = ends_with(path, ".gz") ? read_gzip(path) : read_plain(path);
    font_file font = parse_font(path, data);
    if (font.height != height)
        fail(path + ": glyphs are " + std::to_string(font.height) + " rows, table wants " +
             std::to_string(height));
    return font;
}

const uint8_t* glyph_at(const font_file& font, int index, const std::string& path) {
    if (index < 0 || index >= font.glyph_count) fail(path + ": no glyph " + std::to_string(index));
    return font.glyphs.data() + size_t(index) * size_t(font.height);
}

void write_table(FILE* out, const table_job& job) {
    const font_file base = load_font(job.base_path, job.height);
    std::vector<uint8_t> table(size_t(256) * size_t(job.height));
    for (int c = 0; c < 256; ++c)
        std::memcpy(&table[size_t(c) * job.height], glyph_at(base, c, job.base_path),
                    size_t(job.height));
    for (const glyph_sub& sub : job.subs) {
        if (sub.dest < 0 || sub.dest > 255) fail("glyph number out of range");
        const font_file donor = load_font(sub.font_path, job.height);
        std::memcpy(&table[size_t(sub.dest) * job.height], glyph_at(donor, sub.src, sub.font_path),
                    size_t(job.height));
    }
    std::fprintf(out, "\nconst uint8_t %s[256][%d] = {\n", job.name.c_str(), job.height);
    for (int c = 0; c < 256; ++c) {
        std::fprintf(out, "    {");
        for (int row = 0; row < job.height; ++row)
            std::fprintf(out, "%s0x%02x", row ? ", " : "", table[size_t(c) * job.height + row]);
        std::fprintf(out, "}, // %d\n", c);
    }
    std::fprintf(out, "};\n");
}

int parse_int(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 4096) fail(std::string("bad number '") + text + "'");
    return int(value);
}

} // namespace

int main(int argc, char** argv) {
    std::string out_path;
    std::vector<table_job> jobs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto need = [&](int n) {
            if (i + n >= argc) fail("missing value after " + arg);
        };
        if (arg == "--gzip") {
            need(1);
            gzip_program = argv[++i];
        } else if (arg == "--out") {
            need(1);
            out_path = argv[++i];
        } else if (arg == "--table") {
            need(3);
            table_job job;
            job.name = argv[++i];
            job.height = parse_int(argv[++i]);
            job.base_path = argv[++i];
            jobs.push_back(job);
        } else if (arg == "--sub") {
            need(3);
            if (jobs.empty()) fail("--sub before any --table");
            glyph_sub sub;
            sub.dest = parse_int(argv[++i]);
            sub.font_path = argv[++i];
            sub.src = parse_int(argv[++i]);
            jobs.back().subs.push_back(sub);
        } else {
            fail("unknown argument " + arg);
        }
    }
    if (out_path.empty() || jobs.empty()) fail("usage: --out FILE --table NAME HEIGHT FONT ...");

    // Write to a temporary name first so an interrupted run never leaves a half table behind.
    const std::string temp_path = out_path + ".tmp";
    FILE* out = std::fopen(temp_path.c_str(), "w");
    if (!out) fail("cannot create " + temp_path);
    std::fprintf(out, "// Generated by tools/font_gen from Debian's console-data fonts (GPL-2.0).\n"
                      "// Do not edit; do not commit.\n"
                      "#include \"runtime/platform/glyph_bits.h\"\n");
    for (const table_job& job : jobs)
        write_table(out, job);
    if (std::fclose(out) != 0) fail("cannot write " + temp_path);
    if (std::rename(temp_path.c_str(), out_path.c_str()) != 0) fail("cannot rename to " + out_path);
    return 0;
}
