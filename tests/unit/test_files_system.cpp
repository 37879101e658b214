// KILL, NAME, CHDIR, MKDIR, RMDIR, FILES and the existence tests in a temporary folder.
#include "runtime/files/file_system.h"
#include "test_files_fixture.h"
#include "test_text_fixture.h"

#include <sys/stat.h>

namespace {

// Adds a fresh text screen to the FilesTest setup, so what FILES prints can be read back one
// trimmed row at a time.
class FilesSystem : public FilesTest {
  protected:
    void SetUp() override {
        FilesTest::SetUp();
        // Runs after the base SetUp, so each test's FILES output starts on a fresh screen rather
        // than after an earlier test's output.
        text_fresh_screen();
    }
    static std::string row(int r) { return TextScreen_row(r); }
    // Builds row r, counting from 1, from write_image(): for c = 1..width it reads cell
    // (r-1)*width + (c-1) and keeps its low byte as a character, then cuts trailing blanks. With
    // width 80, row 2 is cells 80 to 159. An all-blank row gives an empty string, because npos + 1
    // wraps to 0.
    static std::string TextScreen_row(int r) {
        std::string s;
        const img_rec* p = write_image();
        for (int c = 1; c <= p->width; c++)
            s += char(uint8_t(cell_load(p->data, size_t(r - 1) * p->width + size_t(c - 1))));
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

// Uses lstat, so a symbolic link counts as present even when its target is missing; any failure
// counts as absent.
bool exists(const char* path) {
    struct stat st = {};
    return lstat(path, &st) == 0;
}

// The pattern matches ignoring case and against the whole extension. So keep.txt.bak, whose
// extension is bak, stays, and the folder dir.txt is skipped although it matches.
TEST_F(FilesSystem, KillByPatternSkipsFoldersAndStopsAtOpenFiles) {
    for (const char* f : {"a.txt", "B.TXT", "c.dat", "keep.txt.bak"})
        write_whole_file(f, "x");
    mkdir("dir.txt", 0777);
    kill_statement(name_of("*.TXT"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_FALSE(exists("B.TXT"));
    EXPECT_TRUE(exists("c.dat"));
    EXPECT_TRUE(exists("keep.txt.bak"));
    EXPECT_TRUE(exists("dir.txt"));
    // Only folders match: error 53, nothing deleted.
    kill_statement(name_of("DIR.*"));
    EXPECT_EQ(take_error(), 53);
    EXPECT_TRUE(exists("dir.txt"));
    kill_statement(name_of("nothing*.x"));
    EXPECT_EQ(take_error(), 53);
    // A folder in the path that does not exist also gives 53.
    kill_statement(name_of("missing\\*.x"));
    EXPECT_EQ(take_error(), 53);
    // A file this program has open is not deleted.
    ASSERT_EQ(open_as("c.dat", open_binary, 1), 0);
    kill_statement(name_of("C.DAT"));
    EXPECT_EQ(take_error(), 55);
    EXPECT_TRUE(exists("c.dat"));
    close_statement(1, 1);
    // Host paths use a slash. The program's name uses a backslash, finds the folder dir.txt
    // ignoring case, and matches ?NNER.TXT inside it.
    write_whole_file("dir.txt/inner.txt", "x");
    kill_statement(name_of("DIR.TXT\\?NNER.TXT"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_FALSE(exists("dir.txt/inner.txt"));
}

TEST_F(FilesSystem, KillOfAPlainNameDeletesThatFileOnly) {
    write_whole_file("A.TXT", "upper");
    write_whole_file("a.txt", "lower");
    write_whole_file("b.txt", "b");
    struct Case {
        const char* what;
        const char* name;
        const char* gone;
        const char* kept;
    };
    // Exact name first, then the name found ignoring case, as OPEN finds it.
    const Case cases[] = {
        {"exact lower", "a.txt", "a.txt", "A.TXT"},
        {"exact upper", "A.TXT", "A.TXT", "b.txt"},
        {"another case", "B.TXT", "b.txt", nullptr},
    };
    // Order matters here. Once a.txt is gone, A.TXT is deleted as an exact name. B.TXT has no
    // exact match, so the b.txt found ignoring case is deleted.
    for (const Case& c : cases) {
        kill_statement(name_of(c.name));
        EXPECT_EQ(take_error(), 0) << c.what;
        EXPECT_FALSE(exists(c.gone)) << c.what;
        if (c.kept) {
            EXPECT_TRUE(exists(c.kept)) << c.what;
        }
    }
    kill_statement(name_of("a.txt"));
    EXPECT_EQ(take_error(), 53);
    // A folder is not a file, with or without a pattern.
    mkdir("sub", 0777);
    kill_statement(name_of("SUB"));
    EXPECT_EQ(take_error(), 53);
    EXPECT_TRUE(exists("sub"));
}

// A file without write permission gives error 55 and keeps its contents, whether named alone or
// met by a pattern.
TEST_F(FilesSystem, KillOfAReadOnlyFileIsError55) {
    write_whole_file("ro.txt", "keep");
    write_whole_file("rw.txt", "x");
    ASSERT_EQ(chmod("ro.txt", 0444), 0);
    kill_statement(name_of("ro.txt"));
    EXPECT_EQ(take_error(), 55);
    EXPECT_EQ(read_whole_file("ro.txt"), "keep");
    // A pattern stops at it too (files deleted before it stay deleted).
    kill_statement(name_of("r?.txt"));
    EXPECT_EQ(take_error(), 55);
    EXPECT_TRUE(exists("ro.txt"));
    // With write permission back, the same KILL succeeds, so the 55 above came from the permission
    // alone.
    ASSERT_EQ(chmod("ro.txt", 0644), 0);
    kill_statement(name_of("ro.txt"));
    EXPECT_EQ(take_error(), 0);
}

// Renaming to a name that differs only in case is allowed, although that name already exists
// ignoring case; the file itself is renamed.
TEST_F(FilesSystem, NameChangingOnlyTheCase) {
    write_whole_file("a.txt", "a");
    name_statement(name_of("a.txt"), name_of("A.TXT"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(read_whole_file("A.TXT"), "a");
    EXPECT_FALSE(exists("a.txt"));
    // In a folder found ignoring case, and through a name given in yet another case.
    mkdir("Dir", 0777);
    write_whole_file("Dir/note.txt", "n");
    name_statement(name_of("DIR\\NOTE.TXT"), name_of("dir\\Note.Txt"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(read_whole_file("Dir/Note.Txt"), "n");
    EXPECT_FALSE(exists("Dir/note.txt"));
}

// Each failing case must leave both files with their contents. The error is 75 when the target
// exists, even in another case, and 53 when the source or the target's folder is missing.
TEST_F(FilesSystem, NameNeverReplacesAnExistingFile) {
    write_whole_file("old.txt", "old");
    write_whole_file("new.txt", "new");
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        int32_t error;
    };
    const Case cases[] = {
        {"onto an existing file", "old.txt", "new.txt", 75},
        {"onto the same name in another case", "old.txt", "NEW.TXT", 75},
        {"a missing file", "missing.txt", "x.txt", 53},
        {"into a missing folder", "old.txt", "nowhere/x.txt", 53},
    };
    for (const Case& c : cases) {
        name_statement(name_of(c.from), name_of(c.to));
        EXPECT_EQ(take_error(), c.error) << c.what;
        EXPECT_EQ(read_whole_file("old.txt"), "old") << c.what;
        EXPECT_EQ(read_whole_file("new.txt"), "new") << c.what;
    }
    // A file this program has open cannot be renamed: NAME gives 75 here, where KILL gives 55.
    ASSERT_EQ(open_as("old.txt", open_input, 1), 0);
    name_statement(name_of("old.txt"), name_of("moved.txt"));
    EXPECT_EQ(take_error(), 75);
    close_statement(1, 1);
    name_statement(name_of("OLD.TXT"), name_of("moved.txt"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(read_whole_file("moved.txt"), "old");
}

// MKDIR of an existing name in any case gives 75, and under a missing parent 76. RMDIR of a folder
// with a file in it gives 75, and of a missing folder 76. CHDIR finds its folder ignoring case.
TEST_F(FilesSystem, FolderStatementsAndTheirErrors) {
    mkdir_statement(name_of("sub"));
    EXPECT_EQ(take_error(), 0);
    mkdir_statement(name_of("SUB"));
    EXPECT_EQ(take_error(), 75);
    mkdir_statement(name_of("no\\such\\place"));
    EXPECT_EQ(take_error(), 76);
    write_whole_file("sub/f", "x");
    rmdir_statement(name_of("sub"));
    EXPECT_EQ(take_error(), 75);
    rmdir_statement(name_of("missing"));
    EXPECT_EQ(take_error(), 76);
    chdir_statement(name_of("Sub"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_TRUE(exists("f"));
    chdir_statement(name_of(".."));
    chdir_statement(name_of("missing"));
    EXPECT_EQ(take_error(), 76);
    // The existence functions give -1 for true and 0 for false, and they tell files from folders:
    // sub is a folder, not a file, and sub\f is a file, not a folder.
    EXPECT_EQ(file_exists(name_of("sub")), 0);
    EXPECT_EQ(dir_exists(name_of("SUB")), -1);
    EXPECT_EQ(file_exists(name_of("SUB\\F")), -1);
    EXPECT_EQ(dir_exists(name_of("sub\\f")), 0);
    EXPECT_EQ(file_exists(name_of("gone")), 0);
    EXPECT_EQ(dir_exists(name_of("gone")), 0);
    // Empties the folder through the host so that RMDIR can succeed.
    std::remove("sub/f");
    rmdir_statement(name_of("sub"));
    EXPECT_EQ(take_error(), 0);
    EXPECT_FALSE(exists("sub"));
}

// Each entry is 18 characters: the name padded to 8, then a dot and the extension padded to 3, or
// four blanks as for DOCS, then "<DIR> " or six blanks. For example, A.B gives A, 7 blanks, .B, a
// blank, then 6 blanks.
TEST_F(FilesSystem, FilesEntriesLayOutNameExtensionAndKind) {
    struct Case {
        const char* name;
        bool is_dir;
        const char* text;
    };
    const Case cases[] = {
        {"README.TXT", false, "README  .TXT      "},
        {"DOCS", true, "DOCS        <DIR> "},
        {"ABC.TXT", false, "ABC     .TXT      "},
        {"A.B", false, "A       .B        "},
        {"EIGHTCHR.EXT", false, "EIGHTCHR.EXT      "},
        {"LONGFI~1.TXT", false, "LONGFI~1.TXT      "},
        {".", true, ".           <DIR> "},
        {"..", true, "..          <DIR> "},
    };
    for (const Case& c : cases) {
        char out[19] = {};
        files_entry_text(c.name, c.is_dir, out);
        EXPECT_STREQ(out, c.text) << c.name;
    }
}

// Row 1 holds the current folder in upper case. Entries follow four to a row, 4 x 18 = 72
// characters, with trailing blanks trimmed by row. Long names appear as short names such as
// ALONGN~1.TEX, and the last row starts with a blank and reports the free bytes.
TEST_F(FilesSystem, FilesListsTheFolderWithShortNamesAndFreeSpace) {
    write_whole_file("readme.txt", "x");
    write_whole_file("a long name.text", "x");
    write_whole_file("a long other.text", "x");
    mkdir("docs", 0777);
    files_statement(nullptr, 0);
    EXPECT_EQ(take_error(), 0);
    std::string cwd = folder;
    for (char& c : cwd)
        c = char(toupper(c));
    EXPECT_EQ(row(1), cwd);
    EXPECT_EQ(row(2), ".           <DIR> ..          <DIR> ALONGN~1.TEX      ALONGO~1.TEX");
    EXPECT_EQ(row(3), "DOCS        <DIR> README  .TXT");
    EXPECT_NE(row(4).find(" Bytes free"), std::string::npos);
    EXPECT_EQ(row(4)[0], ' ');

    // With a pattern only matching files are listed; a pattern matching nothing gives 53.
    files_statement(name_of("*.TXT"), 1);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(row(6), "README  .TXT");
    files_statement(name_of("*.none"), 1);
    EXPECT_EQ(take_error(), 53);
}

} // namespace
