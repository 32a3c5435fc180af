// find-first/find-next and directory listings: DOS wildcards, attribute masks and
// bytes, hidden names, 8.3 names, symbolic links, clamped sizes and times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "support/testutil.h"

namespace {

using testutil::make_dirs;
using testutil::write_file;

// Each case pairs a name with whether is_dos_83_name accepts it. Accepted names have a base of one
// to eight characters, then optionally one dot and up to three more, in either case. Rejected are
// a ninth base character, a fourth extension character, a second dot, a leading dot, the empty
// name, spaces, plus signs, brackets, a backslash and control bytes.
TEST(DosNames, EightDotThreeNamesOfFileNameCharacters) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"FOO.ZIP", true},
        {"foo.zip", true},
        {"README", true},
        {"A", true},
        {"12345678.123", true},
        {"_^$~!#%&.-{}", true},
        {"(X)@'.TXT", true},
        {"\x8E"
         "\x99"
         "\x9A"
         "\x84"
         "\x94"
         "\x81"
         "\xE1"
         ".TXT",
         true},
        {"FOO.", true},  // an empty extension
        {"123456789.TXT", false},
        {"123456789", false},     // a base of nine without a dot
        {"123456789.AB", false},  // as long as 8.3 allows, the dot one too far
        {"12345678.", true},
        {"A..", false},
        {"AB.\x01", false},
        {"FOO.ZIPX", false},
        {"A.B.C", false},
        {".PROFILE", false},
        {".", false},
        {"", false},
        {"FOO BAR.TXT", false},
        {"FOO+.TXT", false},
        {"FOO[1].TXT", false},
        {"FOO\\.TXT", false},
        {"\xE4"
         "PFEL.TXT",
         false},  // a Latin-1 byte, not a CP437 letter
        {"long file name.txt", false},
    };
    // PrintToString escapes the name, so a failing case with control or high bytes can still be
    // read in the output.
    for (const Case& c : cases) {
        EXPECT_EQ(dos::is_dos_83_name(c.name), c.valid) << testing::PrintToString(c.name);
    }
}

// Names that start with a dot are hidden without being registered. Registered names match only in
// full and without regard to case, so descript.io fails, and so does xescript.ion, which has the
// same length.
TEST(DosNames, HiddenNames) {
    dos::add_hidden_name("descript.ion");
    EXPECT_TRUE(dos::is_hidden_name(".profile"));
    EXPECT_TRUE(dos::is_hidden_name("."));
    EXPECT_TRUE(dos::is_hidden_name("descript.ion"));
    EXPECT_TRUE(dos::is_hidden_name("DESCRIPT.ION"));
    EXPECT_FALSE(dos::is_hidden_name("descript.io"));
    EXPECT_FALSE(dos::is_hidden_name("xescript.ion"));  // the length of a hidden name
    // This name is longer than 63 bytes, so it must still be stored and compared whole: the .tmq
    // name below differs only in its last byte.
    dos::add_hidden_name("a work file of a long name, longer than sixty-three bytes.tmp");
    dos::add_hidden_name("descript.ion");  // registered twice
    EXPECT_TRUE(
        dos::is_hidden_name("A WORK FILE of a long name, longer than sixty-three bytes.tmp"));
    EXPECT_FALSE(
        dos::is_hidden_name("a work file of a long name, longer than sixty-three bytes.tmq"));
    EXPECT_TRUE(dos::is_hidden_name("Descript.Ion"));
    EXPECT_FALSE(dos::is_hidden_name("files.bbs"));
    EXPECT_FALSE(dos::is_hidden_name(""));
}

// Builds a drive C on a fresh temporary directory before each test. It holds files of known sizes,
// a read-only file, dot names, the registered hidden descript.ion, a long name, two directories
// and three symbolic links: one to a directory, one to a 7-byte file and one to nothing.
class DirScanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared on both sides of each test, so that nothing the layer cached from another test's
        // directory can answer this one.
        dos::forget_directory_cache();
        dos::add_hidden_name("descript.ion");

        write_file(at("Area/FOO.ZIP"), "12345");
        write_file(at("Area/bar.zip"), "1");
        write_file(at("Area/FOO1.TXT"), "");
        write_file(at("Area/README"), "");
        write_file(at("Area/ro.txt"), "");
        // With no write permission for the owner, the entry shows 0x21: read-only together with
        // the 0x20 that every non-directory entry here carries.
        chmod(at("Area/ro.txt").c_str(), 0444);
        write_file(at("Area/.hidden"), "");
        write_file(at("Area/descript.ion"), "");
        write_file(at("Area/A long name.zip"), "");
        make_dirs(at("Area/Sub"));
        make_dirs(at("Area/.git"));
        make_dirs(at("outside"));
        write_file(at("outside/target.dat"), "1234567");
        EXPECT_EQ(symlink(at("outside").c_str(), at("Area/dirlink").c_str()), 0);
        EXPECT_EQ(symlink(at("outside/target.dat").c_str(), at("Area/LINK.DAT").c_str()), 0);
        // The target is a relative name that does not exist, so dangle is a link to nothing.
        EXPECT_EQ(symlink("nowhere", at("Area/dangle").c_str()), 0);
    }
    void TearDown() override { dos::forget_directory_cache(); }
    std::string at(const std::string& relative) const { return root_ / relative; }

    // Returns names in the order the scan gives them, or nothing when first() fails. The loop ends
    // only when next() fails, and that failure must be error 18, which the error table calls No
    // more files, not some other error part way through the listing.
    std::vector<std::string> scan(const std::string& pattern, uint8_t mask) {
        std::vector<std::string> names;
        dos::DirScan scan;
        if (!scan.first(pattern, mask)) return names;
        dos::Status more;
        do {
            names.push_back(scan.entry().name);
            more = scan.next();
        } while (more);
        EXPECT_EQ(more.number(), 18);
        return names;
    }

    testutil::TempDir root_;
    // Declared after root_ because members are built in declaration order, and the drive variable
    // needs the directory's path.
    testutil::ScopedEnv drive_c_{"KAVRIN_DRIVE_C", root_.path().c_str()};
};

using Names = std::vector<std::string>;

// Mask 0 lists ordinary files and all three links, dirlink included. 0x02 adds the dot names and
// descript.ion, and 0x10 adds Sub. .git, a directory with a dot name, needs both bits, as in 0x16.
// Every list comes back in byte order, capitals before small letters.
TEST_F(DirScanTest, PatternsAndAttributeMasks) {
    struct Case {
        const char* pattern;
        uint8_t mask;
        Names names;
    };
    const Case cases[] = {
        {"c:\\area\\*.*",
         0,
         {"A long name.zip", "FOO.ZIP", "FOO1.TXT", "LINK.DAT", "README", "bar.zip", "dangle",
          "dirlink", "ro.txt"}},
        {"c:\\area\\*.*",
         0x16,
         {".git", ".hidden", "A long name.zip", "FOO.ZIP", "FOO1.TXT", "LINK.DAT", "README", "Sub",
          "bar.zip", "dangle", "descript.ion", "dirlink", "ro.txt"}},
        {"c:\\area\\*.*",
         0x10,
         {"A long name.zip", "FOO.ZIP", "FOO1.TXT", "LINK.DAT", "README", "Sub", "bar.zip",
          "dangle", "dirlink", "ro.txt"}},
        {"c:\\area\\*.*",
         0x02,
         {".hidden", "A long name.zip", "FOO.ZIP", "FOO1.TXT", "LINK.DAT", "README", "bar.zip",
          "dangle", "descript.ion", "dirlink", "ro.txt"}},
        {"c:\\area\\*.zip", 0, {"FOO.ZIP", "bar.zip"}},
        {"c:\\area\\FOO?.*", 0, {"FOO.ZIP", "FOO1.TXT"}},
        {"c:\\area\\F*.TXT", 0, {"FOO1.TXT"}},
        {"c:\\area\\*.", 0, {"README", "dangle", "dirlink"}},
        {"c:\\area\\readme", 0, {"README"}},
        {"c:\\area\\Foo.Zip", 0, {"FOO.ZIP"}},
        {"c:\\area\\descript.ion", 0, {}},
        {"c:\\area\\descript.ion", 0x02, {"descript.ion"}},
        {"c:\\area\\sub", 0, {}},
        {"c:\\area\\sub", 0x10, {"Sub"}},
        {"c:\\area\\????????.???",
         0,
         {"FOO.ZIP", "FOO1.TXT", "LINK.DAT", "README", "bar.zip", "dangle", "dirlink", "ro.txt"}},
        {"c:/AREA/*.ZIP", 0, {"FOO.ZIP", "bar.zip"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan(c.pattern, c.mask), c.names) << c.pattern << " mask " << int(c.mask);
    }
}

// first() fails with 2 when the directory holds no match, and with 3 when the directory is missing
// or is a regular file. It fails with 15 when the drive letter has no KAVRIN_DRIVE_ variable.
TEST_F(DirScanTest, ScanErrors) {
    dos::DirScan scan;
    EXPECT_EQ(scan.first("c:\\area\\*.arj", 0x16).number(), 2);
    EXPECT_EQ(scan.first("c:\\nodir\\*.*", 0x16).number(), 3);
    EXPECT_EQ(scan.first("c:\\area\\foo.zip\\*.*", 0x16).number(), 3);
    unsetenv("KAVRIN_DRIVE_Q");
    EXPECT_EQ(scan.first("q:\\*.*", 0x16).number(), 15);
}

// list_directory applies no mask: all thirteen entries come back, hidden ones and directories
// included, in the scan's byte order. dos_name is more than the 8.3 check: Sub, dangle and dirlink
// have valid 8.3 names yet are false, while LINK.DAT, a link to a file, is true.
TEST_F(DirScanTest, EntriesCarryDosAttributesAndNameValidity) {
    struct Expected {
        uint8_t attributes;
        uint32_t size;
        bool is_symlink;
        bool dos_name;
    };
    const std::vector<std::pair<std::string, Expected>> expected = {
        {".git", {0x12, 0, false, false}},
        {".hidden", {0x22, 0, false, false}},
        {"A long name.zip", {0x20, 0, false, false}},
        {"FOO.ZIP", {0x20, 5, false, true}},
        {"FOO1.TXT", {0x20, 0, false, true}},
        {"LINK.DAT", {0x20, 7, true, true}},  // a link to a file shows the file
        {"README", {0x20, 0, false, true}},
        {"Sub", {0x10, 0, false, false}},
        {"bar.zip", {0x20, 1, false, true}},
        {"dangle", {0x20, 0, true, false}},
        {"descript.ion", {0x22, 0, false, false}},
        {"dirlink", {0x20, 0, true, false}},  // a link to a directory is no directory
        {"ro.txt", {0x21, 0, false, true}},
    };
    std::vector<dos::DirEntry> entries;
    ASSERT_TRUE(dos::list_directory("c:\\AREA", entries));
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, want] = expected[i];
        const dos::DirEntry& e = entries[i];
        EXPECT_EQ(e.name, name);
        EXPECT_EQ(e.attributes, want.attributes) << name;
        EXPECT_EQ(e.is_symlink, want.is_symlink) << name;
        EXPECT_EQ(e.dos_name, want.dos_name) << name;
        // Directories and links that show nothing have host sizes of no interest.
        if (!(want.attributes & dos::kAttrDirectory) && (!want.is_symlink || want.dos_name)) {
            EXPECT_EQ(e.size, want.size) << name;
        }
    }

    EXPECT_EQ(dos::list_directory("c:\\nodir", entries).number(), 3);
}

TEST_F(DirScanTest, ListingIgnoringCaseOrdersLettersAsCapitals) {
    // Capitals sort before "^" and "_", small letters after them: a fold to small
    // letters or an order by bytes puts these names elsewhere.
    make_dirs(at("mixed"));
    for (const char* name :
         {"b.zip", "A.ZIP", "_up.zip", "a.zip", "B_X.ZIP", "ba.zip", "Zed.arj", "^x.zip"}) {
        write_file(at(std::string("mixed/") + name), "");
    }
    std::vector<dos::DirEntry> entries;
    // ignoring_case orders names as if small letters were capitals. B_X.ZIP sorts after BA.ZIP
    // because '_' is 0x5F and 'A' is 0x41. ^x.zip and _up.zip come last because '^' and '_' follow
    // every capital. A.ZIP and a.zip, equal after the fold, come out capital first.
    ASSERT_TRUE(dos::list_directory("c:\\mixed", entries, dos::ListOrder::ignoring_case));
    std::vector<std::string> names;
    for (const dos::DirEntry& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A.ZIP", "a.zip", "b.zip", "ba.zip", "B_X.ZIP",
                                               "Zed.arj", "^x.zip", "_up.zip"}));
}

// HUGE.DAT, a sparse file of 0x90000000 bytes, must show kLargestFileSize. LATE.DAT, timed
// 0x80000100 seconds, is past the largest signed 32-bit value and must show kLargestFileTime.
// EDGE.DAT, at exactly 0x7FFFFFFF, keeps its time.
TEST_F(DirScanTest, SizesAndTimesAreClampedToTheirFields) {
    make_dirs(at("big"));
    int fd = open(at("big/HUGE.DAT").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    if (ftruncate(fd, 0x90000000LL) != 0) {  // sparse: no blocks are written
        close(fd);
        GTEST_SKIP() << "the file system cannot hold a file this large";
    }
    close(fd);
    write_file(at("big/LATE.DAT"), "x");
    const timespec late[2] = {{0x80000100LL, 0}, {0x80000100LL, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("big/LATE.DAT").c_str(), late, 0), 0);
    write_file(at("big/EDGE.DAT"), "x");
    const timespec edge[2] = {{0x7FFFFFFF, 0}, {0x7FFFFFFF, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("big/EDGE.DAT").c_str(), edge, 0), 0);

    dos::DirScan scan;
    // Mask 0 and byte order make the entries come in the order EDGE, HUGE, LATE, after which
    // next() must fail.
    ASSERT_TRUE(scan.first("c:\\big\\*.*", 0));
    EXPECT_EQ(scan.entry().name, "EDGE.DAT");
    EXPECT_EQ(scan.entry().mtime, 0x7FFFFFFF);
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.entry().name, "HUGE.DAT");
    EXPECT_EQ(scan.entry().size, dos::kLargestFileSize);
    ASSERT_TRUE(scan.next());
    EXPECT_EQ(scan.entry().name, "LATE.DAT");
    EXPECT_EQ(scan.entry().mtime, dos::kLargestFileTime);
    EXPECT_EQ(scan.entry().size, 1u);
    EXPECT_FALSE(scan.next());
}

TEST_F(DirScanTest, ScanSeesTheLayersOwnChanges) {
    // The directory's time is put back after each change, so that only the layer's
    // own bookkeeping can tell the scan about it.
    const timespec old_time[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("Area").c_str(), old_time, 0), 0);
    // The scan before the copy gives the layer a listing of Area to hold. The copy and the removal
    // must then update that listing, since the restored directory time shows no change.
    EXPECT_EQ(scan("c:\\area\\*.arj", 0), Names{});
    ASSERT_TRUE(dos::copy_file("c:\\area\\foo.zip", "c:\\area\\NEW.ARJ"));
    ASSERT_EQ(utimensat(AT_FDCWD, at("Area").c_str(), old_time, 0), 0);
    EXPECT_EQ(scan("c:\\area\\*.arj", 0), Names{"NEW.ARJ"});
    // The lower-case name finds NEW.ARJ, and the scan after it must no longer show the file.
    ASSERT_TRUE(dos::remove_file("c:\\area\\new.arj"));
    ASSERT_EQ(utimensat(AT_FDCWD, at("Area").c_str(), old_time, 0), 0);
    EXPECT_EQ(scan("c:\\area\\*.arj", 0), Names{});
}

}  // namespace
