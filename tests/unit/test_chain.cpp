// CHAIN's parts inside one process: the name split, the argument split, the image record's
// fixed layout, the hand-over file from a dressed screen restored onto a fresh one, hostile
// hand-over files (each restores nothing, deletes only the file it names), and a target that
// exists nowhere.
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/system/chain.h"
#include "runtime/system/chain_file.h"
#include "runtime/system/chain_record.h"
#include "runtime/screen/text_output.h"
#include "../tools/chain_screen.h"
#include "test_screen_fixture.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- The name split ---------------------------------------------------------------------------

struct split_case {
    // One row of the name table: the text handed to chain_split_name, then the folder, program,
    // source and arguments it must produce. An empty string means the name has no such part.
    const char* name;
    const char* folder;
    const char* program;
    const char* source;
    const char* arguments;
};

TEST(ChainName, SplitsFolderProgramSourceAndArguments) {
    // Worked rows: "PROG2.EXE x y" loses its .EXE and gains .bas as the source, with "x y" left as
    // arguments. "Prog2.Bas a" keeps its own spelling of the ending in the source. The folder
    // keeps its slash or backslash, and a blank inside the folder ("my games/") does not end the
    // name. Only the final part is stripped, so "dir.bas/prog" keeps dir.bas as the folder. Other
    // endings such as .com or .basic stay in the program, and .bas is added after them.
    const split_case cases[] = {
        {"PROG2", "", "PROG2", "PROG2.bas", ""},
        {"prog2.bas", "", "prog2", "prog2.bas", ""},
        {"PROG2.EXE x y", "", "PROG2", "PROG2.bas", "x y"},
        {"Prog2.Bas a", "", "Prog2", "Prog2.Bas", "a"},
        {"PROG2 x y", "", "PROG2", "PROG2.bas", "x y"},
        {"./prog2.bas", "./", "prog2", "prog2.bas", ""},
        {"sub/PROG2 \"a b\" c", "sub/", "PROG2", "PROG2.bas", "\"a b\" c"},
        {"..\\games\\LEVEL2.EXE", "..\\games\\", "LEVEL2", "LEVEL2.bas", ""},
        {"dir.bas/prog", "dir.bas/", "prog", "prog.bas", ""},
        {"my games/prog2.bas", "my games/", "prog2", "prog2.bas", ""},
        {"prog.com arg", "", "prog.com", "prog.com.bas", "arg"},
        {"prog.basic", "", "prog.basic", "prog.basic.bas", ""},
    };
    for (const split_case& c : cases) {
        chain_name_parts parts;
        // The split must succeed for every row. The row's own text is streamed with each failure
        // so the failing case can be read off.
        ASSERT_TRUE(
            chain_split_name(reinterpret_cast<const uint8_t*>(c.name), strlen(c.name), &parts))
            << c.name;
        EXPECT_STREQ(parts.folder, c.folder) << c.name;
        EXPECT_STREQ(parts.program, c.program) << c.name;
        EXPECT_STREQ(parts.source, c.source) << c.name;
        EXPECT_STREQ(parts.arguments, c.arguments) << c.name;
    }
}

TEST(ChainName, RefusesNamesWithoutAProgram) {
    // Each of these must be refused: the empty name, a folder with nothing after it, a name
    // holding a zero byte (built with an explicit length so the byte survives), and a bare ".bas"
    // whose program part would be empty.
    const std::string cases[] = {"", "sub/", "sub\\", std::string("PRO\0G2", 6), ".bas"};
    for (const std::string& name : cases) {
        chain_name_parts parts;
        EXPECT_FALSE(
            chain_split_name(reinterpret_cast<const uint8_t*>(name.data()), name.size(), &parts))
            << name;
    }
}

TEST(ChainName, ArgumentsSplitAtBlanksWithQuotesGrouping) {
    struct args_case {
        const char* text;
        std::vector<std::string> words;
    };
    // Blanks separate words and runs of blanks collapse. A quote groups text without ending the
    // word, so say" hi" is one word "say hi". An empty pair of quotes still yields one empty word.
    // An unclosed quote runs to the end. Shell characters are plain text.
    const args_case cases[] = {
        {"", {}},
        {"x y", {"x", "y"}},
        {"  x   y  ", {"x", "y"}},
        {"\"a b\" c", {"a b", "c"}},
        {"say\" hi\"", {"say hi"}},
        {"\"\"", {""}},
        {"\"open to the end", {"open to the end"}},
        {"; rm -rf / $(x) `y` |z", {";", "rm", "-rf", "/", "$(x)", "`y`", "|z"}},
    };
    for (const args_case& c : cases) {
        char storage[256];
        const char* words[16] = {};
        // Words are written into the caller's storage and pointed to from words. The return value
        // is the word count.
        const int32_t n = chain_split_arguments(c.text, storage, sizeof storage, words, 16);
        ASSERT_EQ(n, int32_t(c.words.size())) << c.text;
        for (int32_t i = 0; i < n; i++)
            EXPECT_EQ(words[i], c.words[size_t(i)]) << c.text;
    }
    // Both calls below overflow and must return -1. "a b c" has three words for two slots, and
    // "abcdef" alone is longer than the four bytes of storage.
    char small[4];
    const char* words[2] = {};
    EXPECT_EQ(chain_split_arguments("a b c", small, sizeof small, words, 2), -1);
    EXPECT_EQ(chain_split_arguments("abcdef", small, sizeof small, words, 2), -1);
}

// Only lower-case "chain", exactly three digits from 100 to 999, and ".tmp" pass. A leading zero,
// two digits, letters, a slash, a wildcard, upper case, a longer ending and a path all fail.
TEST(ChainName, HandOverFileNamesHaveOneForm) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"chain100.tmp", true},   {"chain999.tmp", true},  {"chain099.tmp", false},
        {"chain12.tmp", false},   {"chainabc.tmp", false}, {"chain1/2.tmp", false},
        {"chain*12.tmp", false},  {"CHAIN123.TMP", false}, {"chain123.tmpx", false},
        {"../chain1.tmp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chain_file_name_valid(c.name, strlen(c.name)), c.valid) << c.name;
}

// ---- The image record's fixed layout ------------------------------------------------------------

// A record whose every byte differs from its neighbours: byte i is i * 37 + 11.
img_rec patterned_record() {
    // Byte i gets i * 37 + 11 truncated to 8 bits. For example, byte 0 is 0x0b and byte 1 is 0x30.
    // A field copied from the wrong offset is therefore visible.
    img_rec rec;
    auto* raw = reinterpret_cast<uint8_t*>(&rec);
    for (size_t i = 0; i < sizeof rec; i++)
        raw[i] = uint8_t(i * 37 + 11);
    return rec;
}

// Compares one field's bytes in place, at its recorded offset and width, rather than through the
// typed member.
bool field_bytes_equal(const img_rec& a, const img_rec& b, const chain_record_field& f) {
    return memcmp(reinterpret_cast<const uint8_t*>(&a) + f.record_at,
                  reinterpret_cast<const uint8_t*>(&b) + f.record_at, f.record_bytes) == 0;
}

// True when every byte of the field's span is zero. This is how a field that was left alone or
// never carried is recognised.
bool field_is_zero(const img_rec& rec, const chain_record_field& f) {
    const auto* at = reinterpret_cast<const uint8_t*>(&rec) + f.record_at;
    for (size_t i = 0; i < f.record_bytes; i++)
        if (at[i] != 0) return false;
    return true;
}

TEST(ChainRecord, TheLayoutStaysByteForByte) {
    // The bytes the patterned record has always made: the file format of every hand-over file.
    const char* const expected = "00000000000000000000000000000000"
                                 "5b80a500ef14395e83a80000173c6186"
                                 "abd000003f6489aed3f81d42678cb1d6"
                                 "fb20456a8fb4d9fe23486d92b7dc0100"
                                 "000000007398bde200000000c3e80d32"
                                 "577ca100eb10355a7fa4c9ee13385d82"
                                 "a7ccf1163b6085aacff4193e6388add2"
                                 "f71c41668b0000001f44698eb3d8fd22"
                                 "476c91b6db00254a6f94b9de03284d72"
                                 "97bce1062b50759a53789dc2e70c3156"
                                 "7ba0c5ea0f34597e0000000000000000";
    // The expected text is 176 bytes written as hex, the width of the encoded record.
    const img_rec rec = patterned_record();
    uint8_t bytes[chain_record_bytes];
    // The buffer is pre-filled with 0xEE so any byte the encoder skipped would show up in the hex
    // and fail the comparison.
    memset(bytes, 0xEE, sizeof bytes);
    chain_record_encode(&rec, bytes);
    std::string hex;
    for (const uint8_t b : bytes) {
        char two[3];
        snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    EXPECT_EQ(hex, expected);

    // Read back, every carried field is the one written; pointers and the lock stay 0.
    img_rec back;
    // The target is pre-filled with 0x55, so a field the decoder left untouched would not read as
    // zero.
    memset(&back, 0x55, sizeof back);
    chain_record_decode(bytes, &back);
    // chain_record_fields is the table that drives both checks. Uncarried fields must come back
    // zero, and every other field must match the original byte for byte.
    for (size_t i = 0; i < chain_record_field_count; i++) {
        const chain_record_field& f = chain_record_fields[i];
        if (f.use == chain_field_use::not_carried)
            EXPECT_TRUE(field_is_zero(back, f)) << f.name;
        else
            EXPECT_TRUE(field_bytes_equal(back, rec, f)) << f.name;
    }
}

// The expected rule: value fields are always copied. Builtin-font fields are copied only when the
// font is 31 or below. Graphics values are copied only onto a graphics page. Kept and uncarried
// fields stay zero on the live page.
TEST(ChainRecord, OnlyValuesReachALivePage) {
    const img_rec from = patterned_record();
    for (const bool text : {true, false}) {
        for (const int32_t font : {16, 40}) {
            img_rec decoded = from;
            // Font 16 falls within the built-in limit of 31 and 40 falls outside it, so both
            // branches of the builtin_font case run.
            decoded.font = font;
            img_rec live = {};
            // The live page's text flag is set in advance to pick the page kind. That is why the
            // loop skips the field named "text": it is not zero there.
            live.text = text;
            chain_record_copy_values(decoded, &live);
            for (size_t i = 0; i < chain_record_field_count; i++) {
                const chain_record_field& f = chain_record_fields[i];
                if (std::string(f.name) == "text") continue;
                bool copied = false;
                switch (f.use) {
                case chain_field_use::not_carried:
                case chain_field_use::kept:
                    copied = false;
                    break;
                case chain_field_use::value:
                    copied = true;
                    break;
                case chain_field_use::builtin_font:
                    copied = font <= 31;
                    break;
                case chain_field_use::graphics_value:
                    copied = !text;
                    break;
                }
                const std::string what = std::string(f.name) + (text ? ", text" : ", graphics") +
                                         ", font " + std::to_string(font);
                if (copied)
                    EXPECT_TRUE(field_bytes_equal(live, decoded, f)) << what;
                else
                    EXPECT_TRUE(field_is_zero(live, f)) << what;
            }
        }
    }
}

TEST(ChainRecord, EveryRealGraphicsValueMustBeFinite) {
    // A zeroed record has only finite reals and must pass. Each real field is then spoiled alone.
    img_rec rec = {};
    EXPECT_TRUE(chain_record_reals_finite(rec));
    for (size_t i = 0; i < chain_record_field_count; i++) {
        const chain_record_field& f = chain_record_fields[i];
        if (!f.real) continue;
        // NaN, positive infinity and negative infinity are each tried. Each is written at the
        // field's own width, as a float when it spans four bytes and as a double otherwise.
        for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
            img_rec spoiled = rec;
            auto* at = reinterpret_cast<uint8_t*>(&spoiled) + f.record_at;
            const float as_float = float(bad);
            if (f.record_bytes == sizeof(float))
                memcpy(at, &as_float, sizeof as_float);
            else
                memcpy(at, &bad, sizeof bad);
            EXPECT_FALSE(chain_record_reals_finite(spoiled)) << f.name << " " << bad;
        }
    }
}

// ---- Hand-over files
// ------------------------------------------------------------------------------

std::string file_text(const std::string& path) {
    // Reads the whole file as raw bytes. A missing file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void put_file(const std::string& path, const std::string& bytes, mode_t mode = 0600) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    chmod(path.c_str(), mode);
}

bool exists(const std::string& path) {
    // lstat rather than stat, so a symbolic link counts as present even when its target is gone,
    // and is never followed.
    struct stat st = {};
    return lstat(path.c_str(), &st) == 0;
}

// Callback for nftw. With FTW_DEPTH a folder's contents arrive before the folder, so std::remove
// finds each folder already empty.
int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path);
}

uint32_t word_at(const std::string& bytes, size_t at) {
    // Little-endian read of four bytes. For example, 512 is stored as 00 02 00 00.
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void set_word(std::string& bytes, size_t at, uint32_t value) {
    // Little-endian write, matching word_at. The string must already hold four bytes at this
    // offset.
    for (size_t i = 0; i < 4; i++)
        bytes[at + i] = char(uint8_t(value >> (8 * i)));
}

std::string word(uint32_t value) {
    std::string w(4, '\0');
    set_word(w, 0, value);
    return w;
}

// What a person would see of the screen and what the program would carry on from.
struct screen_snapshot {
    // One entry per page number up to eight. Cells holds the page's raw image bytes, and the
    // cursor and colour belong to that page.
    std::string cells[8];
    int32_t cursor_x[8];
    int32_t cursor_y[8];
    uint32_t color[8];
    // The write and display pages are kept as page numbers, not slots, so two screens with
    // different slot layouts still compare equal.
    int32_t write_number;
    int32_t display_number;
    uint32_t palette[16];
    int32_t width;
    int32_t height;
    int32_t mode;

    // The defaulted comparison checks every member, so a snapshot must be zero-initialised first
    // for unused pages to compare equal.
    bool operator==(const screen_snapshot&) const = default;
};

int32_t number_of(int32_t slot) {
    // Reverse lookup of page_table, from slot to page number. It gives -1 when no page uses the
    // slot.
    for (int32_t n = 0; n < page_count; n++)
        if (page_table[n] == slot) return n;
    return -1;
}

screen_snapshot snapshot() {
    screen_snapshot s = {};
    // Pages with no image in use are skipped and keep their zeroed entries.
    for (int32_t n = 0; n < 8 && n < page_count; n++) {
        const img_rec* rec = img_in_use(page_table[n]);
        if (!rec) continue;
        s.cells[n].assign(reinterpret_cast<const char*>(rec->data), image_bytes(rec));
        s.cursor_x[n] = rec->cursor_x;
        s.cursor_y[n] = rec->cursor_y;
        s.color[n] = rec->color;
    }
    s.write_number = number_of(write_page.slot.load());
    s.display_number = number_of(display_page.slot.load());
    // Palette, size and mode are read from page 0 alone.
    const img_rec* page0 = img_at(page_table[0]);
    for (size_t i = 0; i < 16; i++)
        s.palette[i] = page0->palette[i];
    s.width = page0->width;
    s.height = page0->height;
    s.mode = page0->compatible_mode;
    return s;
}

void dress_screen() {
    chain_dress_screen();
    // An ASSERT here only returns from this helper. The calling test still runs on after a
    // failure.
    ASSERT_EQ(take_error(), 0);
}

class ChainFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // Order matters. The screen is reset before it is snapshotted. The working folder is saved
        // before the chdir into the target folder. The snapshot is taken last, so it is the
        // baseline every refused file must leave unchanged.
        fresh_startup_screen();
        mark = temp_mark_now();
        ASSERT_NE(getcwd(saved_cwd, sizeof saved_cwd), nullptr);
        char from_templ[] = "/tmp/rt_chain_from.XXXXXX";
        char to_templ[] = "/tmp/rt_chain_to.XXXXXX";
        ASSERT_NE(mkdtemp(from_templ), nullptr);
        ASSERT_NE(mkdtemp(to_templ), nullptr);
        from_folder = from_templ;
        to_folder = to_templ;
        // Tests run in to_folder, so relative hand-over names land there. A successful restore is
        // expected to move into from_folder.
        ASSERT_EQ(chdir(to_folder.c_str()), 0);
        start_screen = snapshot();
    }
    void TearDown() override {
        // Clears any error a failed test left pending before the temporary strings from this test
        // are released.
        take_error();
        temp_release(mark, 0);
        // The test returns to the saved folder first, so neither temporary folder is the working
        // folder while it is deleted.
        EXPECT_EQ(chdir(saved_cwd), 0);
        // FTW_PHYS keeps nftw from following the symbolic links that the link test leaves behind.
        nftw(from_folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
        nftw(to_folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
        fresh_startup_screen();
    }

    // The file the dressed screen makes, the fresh screen put back afterwards.
    std::string dressed_file(screen_snapshot* dressed = nullptr) {
        dress_screen();
        if (dressed) *dressed = snapshot();
        uint8_t* bytes = nullptr;
        size_t count = 0;
        // from_folder is the folder the file records. The bytes are heap memory that the caller
        // frees.
        EXPECT_TRUE(chain_file_build(from_folder.c_str(), &bytes, &count));
        std::string file(reinterpret_cast<char*>(bytes), count);
        free(bytes);
        // The screen is reset after building, so whatever restores the file starts from the
        // start-up screen.
        fresh_startup_screen();
        return file;
    }

    // Nothing restored: the start-up screen and the same working folder.
    void expect_nothing_restored(const std::string& what) {
        // The whole screen must equal the SetUp baseline, the working folder must not have moved,
        // and no error may be pending.
        EXPECT_TRUE(snapshot() == start_screen) << what;
        char cwd[4096] = {};
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(std::string(cwd), to_folder) << what;
        EXPECT_EQ(take_error(), 0) << what;
    }

    int32_t mark = 0;
    char saved_cwd[4096] = {};
    std::string from_folder;
    std::string to_folder;
    screen_snapshot start_screen = {};
};

TEST_F(ChainFileTest, StartUpScreenSectionBeginsWithModeSizeAndFont) {
    uint8_t* bytes = nullptr;
    size_t count = 0;
    // With no dressing, this is the start-up screen's file with "/some/folder" as the recorded
    // folder.
    ASSERT_TRUE(chain_file_build("/some/folder", &bytes, &count));
    const std::string file(reinterpret_cast<char*>(bytes), count);
    free(bytes);
    // The start word, then the folder length. Here it is 12, the length of "/some/folder", with
    // the folder's bytes at offsets 8 to 19 and no terminator.
    EXPECT_EQ(word_at(file, 0), 512u);
    EXPECT_EQ(word_at(file, 4), 12u);
    EXPECT_EQ(file.substr(8, 12), "/some/folder");
    // The section starts at offset 20 = 8 + 12. Word 256 carries mode 0, word 258 carries text
    // size 80 by 25, word 259 carries font 16, and 260 opens the first page.
    const uint32_t section[] = {256, 0, 258, 80, 25, 259, 16, 260};
    for (size_t i = 0; i < std::size(section); i++)
        EXPECT_EQ(word_at(file, 20 + 4 * i), section[i]) << i;
    // The file ends with the end word 511 followed by a final 0.
    EXPECT_EQ(word_at(file, file.size() - 8), 511u);
    EXPECT_EQ(word_at(file, file.size() - 4), 0u);
}

TEST_F(ChainFileTest, DressedScreenComesBackWholeOnAFreshOne) {
    screen_snapshot dressed;
    // The file is built from the dressed screen and put in to_folder under a valid hand-over name.
    put_file("chain123.tmp", dressed_file(&dressed));
    // A dressed screen equal to the start-up screen would make the round trip prove nothing.
    ASSERT_FALSE(dressed == start_screen);
    EXPECT_TRUE(chain_restore_from_file("chain123.tmp"));
    EXPECT_TRUE(snapshot() == dressed);
    EXPECT_EQ(dressed.write_number, 1);
    EXPECT_EQ(dressed.display_number, 0);
    // A successful restore deletes the hand-over file it read.
    EXPECT_FALSE(exists(to_folder + "/chain123.tmp"));
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The restore also changes into the folder recorded in the file.
    EXPECT_EQ(std::string(cwd), from_folder);
    EXPECT_EQ(take_error(), 0);
}

TEST_F(ChainFileTest, CommandLineLosesTheHandOverEndingWhateverTheFile) {
    struct line_case {
        const char* line;
        const char* after;
    };
    // Only the exact ending counts: the tag, then a name ending in .tmp, preceded by a blank when
    // there are arguments. The ending goes even when the name is invalid, as with chain1*3.tmp,
    // but a wrong tag or ending, or no tag, leaves the line as it is.
    const line_case cases[] = {
        {"(unique-tag:=/@*$+-)chain123.tmp", ""},
        {"x y (unique-tag:=/@*$+-)chain123.tmp", "x y"},
        {"a b c (unique-tag:=/@*$+-)chain1*3.tmp", "a b c"},
        {"x chain123.tmp", "x chain123.tmp"},
        {"(unique-tag:=/@*$+-)chain123.tmx", "(unique-tag:=/@*$+-)chain123.tmx"},
        {"(unique-tag:=/@*$+)-chain123.tmp", "(unique-tag:=/@*$+)-chain123.tmp"},
        {"short.tmp", "short.tmp"},
    };
    // The global command line is swapped for each case and put back at the end, so later tests see
    // the original.
    rt_str* saved = command_line;
    for (const line_case& c : cases) {
        command_line = str_new(uint32_t(strlen(c.line)), false);
        memcpy(command_line->data, c.line, strlen(c.line));
        // Every case names a file that does not exist in to_folder, so none may restore anything.
        restore_chain_state();
        EXPECT_EQ(
            std::string(reinterpret_cast<char*>(command_line->data), size_t(command_line->len)),
            c.after)
            << c.line;
        str_free(command_line);
        expect_nothing_restored(c.line);
    }
    command_line = saved;
}

// Each hostile file: nothing restored, the named file gone, every other file as it was.
TEST_F(ChainFileTest, HostileHandOverFilesRestoreNothing) {
    const std::string good = dressed_file();
    // Offsets inside the good file: the folder, then the section.
    const size_t section = 8 + from_folder.size();
    ASSERT_EQ(word_at(good, section), 256u);
    // The section holds seven words, 256 0 258 80 25 259 16, so the first page tag 260 sits 28
    // bytes in.
    const size_t first_page = section + 4 * 7; // 256 0 258 80 25 259 16
    ASSERT_EQ(word_at(good, first_page), 260u);
    // Each page is the tag, the page number, 4000 bytes of image data and the 176-byte record.
    // Eight pages end at the page choice tag 261.
    const size_t page_length = 4 + 4 + 4000 + 176;
    const size_t choice = first_page + 8 * page_length;
    ASSERT_EQ(word_at(good, choice), 261u);
    // The page choice is its tag plus two page numbers, twelve bytes in all, before the palette
    // tag 262.
    const size_t palette = choice + 12;
    ASSERT_EQ(word_at(good, palette), 262u);
    // The first page's record starts after its tag and number (8 bytes) and its image data (4000
    // bytes). The record cases below edit bytes at offsets from here.
    const size_t record0 = first_page + 8 + 4000;

    // Each case edits its own copy, so every hostile file differs from the good one in only one
    // respect.
    auto edited = [&](auto edit) {
        std::string bytes = good;
        edit(bytes);
        return bytes;
    };
    // A fixed seed keeps the random cases the same on every run.
    std::mt19937 random_bytes(12345);
    std::string noise(5000, '\0');
    for (char& c : noise)
        c = char(random_bytes());

    struct hostile_case {
        std::string what;
        std::string bytes;
        mode_t mode;
    };
    const std::vector<hostile_case> cases = {
        {"a huge folder length", edited([](std::string& b) { set_word(b, 4, 0xFFFFFFF0u); }), 0600},
        {"a folder length past the end",
         edited([&](std::string& b) { set_word(b, 4, uint32_t(good.size())); }), 0600},
        {"a folder that does not exist",
         // Temporary folder names end in a letter or digit, never in '#'.
         edited([&](std::string& b) { b[8 + from_folder.size() - 1] = '#'; }), 0600},
        {"a zero byte in the folder", edited([](std::string& b) { b[9] = '\0'; }), 0600},
        {"page 9", edited([&](std::string& b) { set_word(b, first_page + 4, 9); }), 0600},
        {"a page twice", edited([&](std::string& b) {
             // The second page is given the first page's number, so one page arrives twice.
             set_word(b, first_page + 4 + page_length, word_at(b, first_page + 4));
         }),
         0600},
        {"the font before the mode", edited([&](std::string& b) {
             // The mode and text size words are swapped behind the font word, keeping the same
             // values in the wrong order.
             set_word(b, section, 259);
             set_word(b, section + 4, 16);
             set_word(b, section + 8, 256);
             set_word(b, section + 12, 0);
             set_word(b, section + 16, 258);
             set_word(b, section + 20, 80);
             set_word(b, section + 24, 25);
         }),
         0600},
        {"the page choice before a page",
         edited([&](std::string& b) { set_word(b, first_page, 261); }), 0600},
        {"the palette before the page choice",
         edited([&](std::string& b) { set_word(b, choice, 262); }), 0600},
        {"the text size without a mode", edited([&](std::string& b) { set_word(b, section, 258); }),
         0600},
        {"an image screen after the mode",
         edited([&](std::string& b) { set_word(b, section + 8, 257); }), 0600},
        {"a page after the page choice",
         edited([&](std::string& b) { b.insert(palette, b.substr(first_page, page_length)); }),
         0600},
        {"the page choice after the palette",
         edited([&](std::string& b) { b.insert(b.size() - 8, word(261) + word(0) + word(0)); }),
         0600},
        {"a screen mode outside the table",
         edited([&](std::string& b) { set_word(b, section + 4, 5); }), 0600},
        {"a text size the pages do not have",
         edited([&](std::string& b) { set_word(b, section + 12, 40); }), 0600},
        {"a font outside the built-in set",
         edited([&](std::string& b) { set_word(b, section + 24, 13); }), 0600},
        {"a record of another width", edited([&](std::string& b) { b[record0 + 20] = char(79); }),
         0600},
        {"a record of another mode", edited([&](std::string& b) { b[record0 + 32] = char(13); }),
         0600},
        {"a cursor outside the page", edited([&](std::string& b) { b[record0 + 58] = char(26); }),
         0600},
        {"a text region upside down",
         edited([&](std::string& b) { b[record0 + 52] = char(20), b[record0 + 54] = char(3); }),
         0600},
        {"a record font of zero", edited([&](std::string& b) { b[record0 + 48] = 0; }), 0600},
        {"a wrong end word", edited([&](std::string& b) { set_word(b, b.size() - 8, 510); }), 0600},
        {"a wrong start word", edited([](std::string& b) { set_word(b, 0, 513); }), 0600},
        {"one byte too many", good + "x", 0600},
        {"a word too many", good + word(0), 0600},
        {"truncated in a page", good.substr(0, first_page + 100), 0600},
        {"truncated before the last word", good.substr(0, good.size() - 2), 0600},
        {"empty", "", 0600},
        {"random bytes", noise, 0600},
        {"random bytes after a good start", good.substr(0, 40) + noise, 0600},
        {"world-writable", good, 0666},
        {"group-writable", good, 0620},
    };
    // These neighbours check that a refusal deletes only the file it was given.
    put_file("chain124.tmp", "a neighbour");
    put_file("other.txt", "unrelated");
    for (const hostile_case& c : cases) {
        // The hostile file is recreated for each case, because every refusal deletes it.
        put_file("chain123.tmp", c.bytes, c.mode);
        EXPECT_FALSE(chain_restore_from_file("chain123.tmp")) << c.what;
        expect_nothing_restored(c.what);
        EXPECT_FALSE(exists("chain123.tmp")) << c.what;
        EXPECT_EQ(file_text("chain124.tmp"), "a neighbour") << c.what;
        EXPECT_EQ(file_text("other.txt"), "unrelated") << c.what;
    }
}

TEST_F(ChainFileTest, LinksFoldersAndStrangeNamesAreNeverFollowed) {
    const std::string good = dressed_file();
    put_file(from_folder + "/target.txt", good);
    // A symbolic link under the hand-over name: the link goes, what it points at stays.
    ASSERT_EQ(symlink((from_folder + "/target.txt").c_str(), "chain123.tmp"), 0);
    EXPECT_FALSE(chain_restore_from_file("chain123.tmp"));
    expect_nothing_restored("a symbolic link");
    EXPECT_FALSE(exists("chain123.tmp"));
    EXPECT_EQ(file_text(from_folder + "/target.txt"), good);

    // A folder under a valid name is refused. The test does not check whether the folder is kept.
    ASSERT_EQ(mkdir("chain125.tmp", 0700), 0);
    EXPECT_FALSE(chain_restore_from_file("chain125.tmp"));
    expect_nothing_restored("a folder");

    // Names with a path or a wildcard are refused before anything is opened or deleted.
    put_file("chain1*3.tmp", good);
    put_file("chain1?3.tmp", good);
    put_file(from_folder + "/chain123.tmp", good);
    // A wildcard, a path up and a slash inside the name are refused. Each of these files is still
    // there afterwards.
    const char* names[] = {"chain1*3.tmp", "chain1?3.tmp",
                           "../"
                           "chain1.tmp",
                           "chain12/.tmp"};
    for (const char* name : names) {
        EXPECT_FALSE(chain_restore_from_file(name)) << name;
        expect_nothing_restored(name);
    }
    EXPECT_TRUE(exists("chain1*3.tmp"));
    EXPECT_TRUE(exists("chain1?3.tmp"));
    EXPECT_TRUE(exists(from_folder + "/chain123.tmp"));

    // Another user's file (as root: one that belongs to nobody).
    if (geteuid() == 0) {
        put_file("chain126.tmp", good);
        ASSERT_EQ(chown("chain126.tmp", 65534, 65534), 0);
        EXPECT_FALSE(chain_restore_from_file("chain126.tmp"));
        expect_nothing_restored("another owner's file");
        EXPECT_FALSE(exists("chain126.tmp"));
    }
}

TEST_F(ChainFileTest, TargetThatExistsNowhereIsFileNotFoundAndLeavesNoFile) {
    const char* names[] = {"NOWHERE", "nowhere.bas", "NOWHERE.EXE x y", "sub/NOWHERE",
                           "/no/such/folder/prog"};
    ASSERT_EQ(mkdir("sub", 0700), 0);
    for (const char* name : names) {
        // Each name, with or without ending, arguments or folder, must fail with error 53 before
        // any hand-over file is written.
        chain_statement(str_from_text(name, int32_t(strlen(name))));
        EXPECT_EQ(take_error(), 53) << name;
        EXPECT_FALSE(exists("chain100.tmp"));
        std::string listing;
        // Every valid hand-over name is checked in both folders, so no file is left behind under
        // any number from 100 to 999.
        for (const char* folder : {".", "sub"})
            for (int n = 100; n <= 999; n++) {
                char file[32];
                snprintf(file, sizeof file, "%s/chain%d.tmp", folder, n);
                if (exists(file)) listing += file;
            }
        EXPECT_EQ(listing, "") << name;
    }
    // The empty name takes the same error path.
    chain_statement(str_from_text("", 0));
    EXPECT_EQ(take_error(), 53);
}

} // namespace

namespace {

TEST_F(ChainFileTest, CommonValuesTravelAfterTheScreenAndReachTheNextProgram) {
    // integer 7, then nothing else.
    const uint8_t block[] = {1, 0, 0, 0, 1, 7, 0};
    // The block is heap memory handed to common_set_outgoing.
    auto* outgoing = static_cast<uint8_t*>(malloc(sizeof block));
    memcpy(outgoing, block, sizeof block);
    common_set_outgoing(outgoing, sizeof block);
    uint8_t* bytes = nullptr;
    size_t count = 0;
    ASSERT_TRUE(chain_file_build(from_folder.c_str(), &bytes, &count));
    // Cleared right after building, so later tests send no common values.
    common_set_outgoing(nullptr, 0);
    std::string file(reinterpret_cast<char*>(bytes), count);
    free(bytes);
    // The common section comes after the end word 511. It is a 263 tag, the block length, the
    // block and a final word. With a 7-byte block it starts 19 bytes before the end.
    const size_t section = file.size() - 4 - sizeof block - 8;
    EXPECT_EQ(word_at(file, section - 4), 511u);
    EXPECT_EQ(word_at(file, section), 263u);
    EXPECT_EQ(word_at(file, section + 4), sizeof block);

    // Static storage, so the parse state does not sit on the test's stack.
    static chain_state state;
    ASSERT_TRUE(
        chain_file_parse(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &state));
    ASSERT_EQ(state.common_bytes, sizeof block);
    EXPECT_EQ(memcmp(state.common, block, sizeof block), 0);
    // A damaged block, a length past the file or no end word: the whole file is refused.
    for (const auto& [at, value] : {std::pair<size_t, uint32_t>{section + 8, 2},
                                    {section + 4, 100},
                                    {section + 4, 6},
                                    {file.size() - 4, 1}}) {
        std::string bad = file;
        for (int b = 0; b < 4; b++)
            bad[at + b] = char(value >> (8 * b));
        EXPECT_FALSE(
            chain_file_parse(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &state))
            << at << " " << value;
    }

    put_file("chain123.tmp", file);
    // A full restore must also hand the block on to the next program.
    EXPECT_TRUE(chain_restore_from_file("chain123.tmp"));
    size_t taken = 0;
    // The block comes back as heap memory the caller frees, with its size written to taken.
    uint8_t* incoming = common_take_incoming(&taken);
    ASSERT_NE(incoming, nullptr);
    EXPECT_EQ(taken, sizeof block);
    EXPECT_EQ(memcmp(incoming, block, sizeof block), 0);
    free(incoming);
    EXPECT_EQ(take_error(), 0);
}

} // namespace
