// Reading an area into the file table: line classes, continuation lines, files looked
// up on disk, ProBoard separate lists, DESCRIPT.ION, the table and pool limits.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "support/area_fixture.h"
#include "text/textcase.h"
#include "ui/screenprogress.h"

namespace kavrin {
namespace {

using testutil::file_exists;
using testutil::write_file;

// Everything comes from AreaFixture: the area, the board directory, read_area, dump and the
// settings accessors. The suite adds no members of its own.
class GetFiles : public AreaFixture {};

// The name ends at the first white byte wherever it falls against the eight-byte
// steps of the scan; bytes above 127 and control bytes below the blank are no white space.
TEST_F(GetFiles, NameEndsAtFirstWhiteByteOfAnyColumn) {
    // A tab and a form feed end the name; bytes above 127 stay part of it. A 17-byte name and a
    // name holding byte 0x1f turn the whole line into a comment.
    write_area_file(dos_text({
        "ABCDEFG\tseven",
        "ABCDEFGH\teight",
        "ABCDEFGH\f.ZIP form feed",
        "ABCDEFGH.Z  ten",
        "ABCDEFGH.ZIP\ttwelve",
        "ABCDEFGH",
        "ABCDEFGHIJKLMNOPQ seventeen",
        "AB\x80\xff\xe1.ZIP high bytes",
        "ABCDEFGH.\x1f high control byte",
    }));
    ASSERT_EQ(read_area(), AreaRead::read);
    // dump shows each entry as its name, then the size on disk or "missing", then '|' and the
    // description, with joined lines shown as a literal \n. A comment shows as "# " followed by
    // the line as read.
    EXPECT_EQ(dump(),
              "ABCDEFG missing|seven\n"
              "ABCDEFGH missing|eight\n"
              "ABCDEFGH missing|.ZIP form feed\n"
              "ABCDEFGH.Z missing|ten\n"
              "ABCDEFGH.ZIP missing|twelve\n"
              "ABCDEFGH missing|\n"
              "# ABCDEFGHIJKLMNOPQ seventeen\n"
              "AB\x80\xff\xe1.ZIP missing|high bytes\n"
              "# ABCDEFGH.\x1f high control byte\n");
}

// A name is looked at eight bytes at a time: a byte no name may hold, or two dots side
// by side, keep the line a comment wherever they fall, across the eight-byte step too.
TEST_F(GetFiles, UnsafeNameBytesInAnyColumn) {
    // Each of these bytes, and a double dot, is planted at every column of a 12-byte name.
    const std::string bads[] = {"\\", "/", ":", "\x01", "\x1f", "\x7f", ".."};
    std::vector<std::string> lines;
    std::string expected;
    for (const std::string& bad : bads) {
        // The position starts at 1, so the name never begins with the bad byte. It runs to the
        // last column that still fits, so the bad byte lands on both sides of the eight-byte step:
        // ".." at column 7 covers columns 7 and 8.
        for (size_t at = 1; at + bad.size() <= 12; ++at) {
            std::string name(12, 'N');
            name.replace(at, bad.size(), bad);
            lines.push_back(name + " bad");
            expected += "# " + name + " bad\n";
        }
    }
    // Dots apart and bytes above 127 make no unsafe name.
    const std::string fine[] = {"N.N.N.N.N.N.", "NN.N.N.N.N.N", "NNNNNNN.N.NN",
                                "N\x80\xff\xae.NNNN"};
    // Dots that are never side by side, a dot next to the eight-byte step, and bytes above 127 all
    // leave a valid file entry.
    for (const std::string& name : fine) {
        lines.push_back(name + " fine");
        expected += name + " missing|fine\n";
    }
    write_area_file(dos_text(lines));
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(dump(), expected);
}

TEST_F(GetFiles, ClassifiesLinesAndFindsFilesIgnoringCase) {
    // The third argument is the file's modification time. The line FOO.ZIP finds Foo.Zip on disk
    // even though the case differs.
    disk_file("Foo.Zip", 100, 1234567890);
    disk_file("BAR.ZIP", 200);
    // Case twins on disk: the lines "bar.zip" and "Bar.Zip" both come out as BAR.ZIP with its 200
    // bytes, never bar.zip's 300.
    disk_file("bar.zip", 300);
    // SUB.ZIP on disk is a directory, so the entry counts as missing.
    testutil::make_dirs(board / "files/SUB.ZIP");
    testutil::make_dirs(board / "files/sub");
    // This file exists but is never found: names holding a '\' or '/' separator become comments
    // before any lookup.
    disk_file("sub/evil.zip", 5);
    // The lines starting with " \b" leave no row in the dump and do not end FOO.ZIP's description.
    // The "+", ">" and indented lines after FOO.ZIP are all joined to its description.
    write_area_file(dos_text({
        "=== Utilities ===",
        " \bHeader written by the program",
        "FOO.ZIP  Tool for foo",
        "+ second line",
        "> third line",
        "   fourth line",
        " \bA header line does not end the description",
        "  fifth",
        "bar.zip listed in lower case",
        "Bar.Zip first in byte order",
        "GONE.ZIP not on disk",
        "SUB.ZIP a directory",
        "-FOO.ZIP dash",
        "ABCDEFGHIJ.ZIP fourteen",
        "ABCDEFGHI.ZIP thirteen",
        "ALONE.ZIP",
        "TAB.ZIP\tA tab ends the name",
        "C:EVIL.ZIP drive",
        "SUB\\EVIL.ZIP separator",
        "SUB/EVIL.ZIP slash",
        "A..ZIP dots",
        "A\x01"
        "B.ZIP control byte",
        "A\x1b[2JB.ZIP escape sequence",
        "A\x7f"
        "B.ZIP delete",
    }));

    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(dump(),
              "# === Utilities ===\n"
              "FOO.ZIP 100|Tool for foo\\nsecond line\\nthird line\\nfourth line\\nfifth\n"
              "BAR.ZIP 200|listed in lower case\n"
              "BAR.ZIP 200|first in byte order\n"
              "GONE.ZIP missing|not on disk\n"
              "SUB.ZIP missing|a directory\n"
              "# -FOO.ZIP dash\n"
              "# ABCDEFGHIJ.ZIP fourteen\n"
              "# ABCDEFGHI.ZIP thirteen\n"
              "ALONE.ZIP missing|\n"
              "TAB.ZIP missing|A tab ends the name\n"
              "# C:EVIL.ZIP drive\n"
              "# SUB\\EVIL.ZIP separator\n"
              "# SUB/EVIL.ZIP slash\n"
              "# A..ZIP dots\n"
              "# A\x01"
              "B.ZIP control byte\n"
              "# A\x1b[2JB.ZIP escape sequence\n"
              "# A\x7f"
              "B.ZIP delete\n");
    // Index 1, because the "=== Utilities ===" comment takes slot 0 and the " \b" header line
    // takes no slot at all.
    const FileEntry& foo = table().file[1];
    EXPECT_EQ(foo.mtime, 1234567890);
    // The tm fields follow the C convention: the year counts from 1900, and month 1 is February
    // because months count from 0.
    EXPECT_EQ(foo.tm.year, 109);  // 13 February 2009, 23:31:30
    EXPECT_EQ(foo.tm.mon, 1);
    EXPECT_EQ(foo.tm.mday, 13);
    EXPECT_EQ(foo.tm.hour, 23);
    EXPECT_EQ(foo.flags, 0);
    // Worked out from the dump: rated counts the 7 file entries (FOO, BAR twice, GONE, SUB, ALONE,
    // TAB). files counts the 3 found on disk, and size adds their bytes: 100 + 200 + 200 = 500.
    EXPECT_EQ(area().counters.rated, 7);
    EXPECT_EQ(area().counters.files, 3);
    EXPECT_EQ(area().counters.size, 500u);
    EXPECT_TRUE(logged("Area totals: 18 lines/"));
}

// Names wanted in and out of order, again, between, before and after the entries, a
// prefix of a name, case twins and a directory must find what a plain scan finds: an
// exact match, else the first of equal names in byte order; never a directory. Walked
// in order, the entries come as the layer orders a listing ignoring case.
TEST_F(GetFiles, TheDirectoryFindsNamesInAnyOrderAsAPlainScan) {
    // These names include case twins (B.ZIP, b.zip, B.ZIp), a name that has b.zip as a prefix, and
    // two names whose bytes above 127 differ, which do not count as a case difference.
    for (const char* name : {"a.zip", "B.ZIP", "b.zip", "B.ZIp", "b.zip2", "c.arj", "D.ZIP",
                             "e\xE1.zip", "E\xC1.ZIP", "zz"}) {
        disk_file(name, 1);
    }
    // Two directories: find must never return them, even for an exact name.
    testutil::make_dirs(board / "files/DIR");
    testutil::make_dirs(board / "files/dIr.ZIP");
    AreaDirectory directory;
    directory.list(area().download_dir);
    // The 10 files plus the 2 directories.
    ASSERT_GE(directory.size(), 12u);
    // The reference lookup: an exact byte match wins at once. Otherwise the smallest of the names
    // that are equal ignoring case, in byte order, is chosen. If that choice is a directory the
    // result is null; no file is looked for behind it.
    const auto scan = [&directory](std::string_view name) -> const dos::DirEntry* {
        const dos::DirEntry* first = nullptr;
        for (size_t i = 0; i < directory.size(); ++i) {
            const dos::DirEntry& entry = directory.at(i);
            if (!equal_ignore_case(entry.name, name)) continue;
            if (entry.name == name) {
                first = &entry;
                break;
            }
            if (first == nullptr || entry.name < first->name) first = &entry;
        }
        return first != nullptr && (first->attributes & dos::kAttrDirectory) == 0 ? first : nullptr;
    };
    // The same names again, out of order, in other cases, as prefixes (B, C), between entries
    // (B.ZIQ), before all of them (0.ZIP), after all of them (ZZZ) and as directories.
    const char* const wanted[] = {
        "A.ZIP", "B.ZIP",     "b.zip",     "B.zip",     "B.ZIP2", "C.ARJ",   "D.ZIP",
        "ZZ",    "ZZZ",       "D.ZIP",     "B.ZIP",     "A.ZIP",  "0.ZIP",   "A.ZIP",
        "A.ZIP", "B",         "B.ZIQ",     "C.ARJ",     "DIR",    "DIR.ZIP", "DIR.ZIP",
        "E.ZIP", "E\xE1.ZIP", "E\xC1.ZIP", "e\xC1.zip", "B.ZIp",  "b.zip",   "C.ARJ",
        "A.ZIP", "ZZ",        "B.ZIP2",    "B.ZIP",     "C",      "D.ZIP"};
    for (const char* name : wanted) {
        const dos::DirEntry* expected = scan(name);
        // Compares pointers, so find must return the very entry the scan returns, not just one
        // with the same name.
        const dos::DirEntry* got = directory.find(name);
        EXPECT_EQ(got, expected) << name << " found " << (got ? got->name : "nothing") << ", not "
                                 << (expected ? expected->name : "nothing");
        // Starts at -1 so a find that leaves the count untouched fails the check. The count
        // includes every entry equal ignoring case, directories too.
        int matches = -1;
        EXPECT_EQ(directory.find(name, &matches), expected) << name;
        int counted = 0;
        for (size_t i = 0; i < directory.size(); ++i)
            counted += equal_ignore_case(directory.at(i).name, name) ? 1 : 0;
        EXPECT_EQ(matches, counted) << name;
    }
    std::vector<dos::DirEntry> ordered;
    // The directory's own order must match, index by index, a listing taken in case-ignoring
    // order.
    ASSERT_TRUE(dos::list_directory(area().download_dir, ordered, dos::ListOrder::ignoring_case));
    ASSERT_EQ(ordered.size(), directory.size());
    for (size_t i = 0; i < ordered.size(); ++i)
        EXPECT_EQ(directory.at(i).name, ordered[i].name) << i;
}

// A listing tells whether two of its names differ only in case, whatever their order
// and however many other names share their bucket; a name alone, or names that differ
// in more than case (a byte above 127 is no letter), are no twins.
TEST_F(GetFiles, TheDirectoryTellsWhetherItHoldsCaseTwins) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> dirs;
        bool twins;
    } cases[] = {
        {{}, {}, false},
        {{"a.zip", "b.zip", "c.arj", "A.ZIP2"}, {"DIR"}, false},
        {{"e\xE1.zip", "E\xC1.ZIP"}, {}, false},
        {{"a.zip", "b.zip", "A.ZIP"}, {}, true},
        {{"B.ZIP", "c.zip", "b.zip"}, {}, true},
        {{"b.zip"}, {"B.ZIP"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.files));
        // The files directory is emptied and made again, so every case starts from an empty
        // listing.
        std::filesystem::remove_all(board / "files");
        testutil::make_dirs(board / "files");
        for (const std::string& name : c.files) disk_file(name, 1);
        // Enough other names that the buckets hold several each.
        for (int n = 0; n < 100; ++n) disk_file("f" + std::to_string(n) + ".zip", 1);
        // A directory that differs from a file only in case still counts as a twin, as the last
        // case shows.
        for (const std::string& name : c.dirs) testutil::make_dirs(board / ("files/" + name));
        AreaDirectory directory;
        directory.list(area().download_dir);
        EXPECT_EQ(directory.has_case_twins(), c.twins);
        // clear empties the listing, and afterwards no twins are reported.
        directory.clear();
        EXPECT_FALSE(directory.has_case_twins());
    }
}

// The integer and character fields are copied into the maintenance settings of the same names
// before each read; table is the expected dump.
struct ContinuationCase {
    const char* what;
    int blanks_as_comment, auto_wrap, keep_diz, remove_empty_lines;
    char long_descr_mark;
    std::vector<std::string> lines;
    const char* table;
};

// Trace of the settings: with BLANKSASCOMMENT, 31 blanks continue a description but two blanks
// make a comment. A mark other than a blank is read after a single blank. Auto wrap 2 joins lines
// with spaces. An empty line is dropped when empty lines are removed, and otherwise kept as an
// empty description line. Lines before the first entry, or after a comment, stay comments.
TEST_F(GetFiles, JoinsContinuationLinesByTheSettings) {
    const std::string blanks31(31, ' ');
    const ContinuationCase cases[] = {
        {"marks and 31 blanks with BLANKSASCOMMENT",
         1,
         0,
         0,
         0,
         ' ',
         {"FOO.ZIP  Tool", "+ more", blanks31 + "again"},
         "FOO.ZIP missing|Tool\\nmore\\nagain\n"},
        {"two blanks with BLANKSASCOMMENT",
         1,
         0,
         0,
         0,
         ' ',
         {"FOO.ZIP  Tool", "  two blanks"},
         "FOO.ZIP missing|Tool\n#   two blanks\n"},
        {"two blanks without it",
         0,
         0,
         0,
         0,
         ' ',
         {"FOO.ZIP  Tool", "  two blanks"},
         "FOO.ZIP missing|Tool\\ntwo blanks\n"},
        {"another LONGDESCRMARK marks the lines the program writes with it",
         1,
         0,
         0,
         0,
         '|',
         {"FOO.ZIP  Tool", " |more", " |again"},
         "FOO.ZIP missing|Tool\\nmore\\nagain\n"},
        {"blanks with another LONGDESCRMARK",
         0,
         0,
         0,
         0,
         '+',
         {"FOO.ZIP  Tool", "  indented"},
         "FOO.ZIP missing|Tool\n#   indented\n"},
        {"SMART joins with blanks",
         0,
         2,
         0,
         0,
         ' ',
         {"FOO.ZIP  Tool", "+ more", "> again"},
         "FOO.ZIP missing|Tool more again\n"},
        {"a line after a comment stays a comment as it was",
         0,
         2,
         1,
         0,
         ' ',
         {"=== x", "+ more"},
         "# === x\n# + more\n"},
        {"empty lines removed",
         0,
         0,
         0,
         1,
         ' ',
         {"FOO.ZIP  Tool", "", "+ more"},
         "FOO.ZIP missing|Tool\\nmore\n"},
        {"an empty line kept as a blank",
         0,
         0,
         0,
         0,
         ' ',
         {"FOO.ZIP  Tool", "", "+ more"},
         "FOO.ZIP missing|Tool\\n\\nmore\n"},
        {"continuation lines before the first entry",
         0,
         0,
         0,
         0,
         ' ',
         {"  orphan", "+ more", "FOO.ZIP  Tool"},
         "#   orphan\n# + more\nFOO.ZIP missing|Tool\n"},
    };
    // Every setting is assigned in every case, because maint() keeps its values from one case to
    // the next.
    for (const ContinuationCase& c : cases) {
        SCOPED_TRACE(c.what);
        maint().blanks_as_comment = c.blanks_as_comment;
        maint().auto_wrap = c.auto_wrap;
        maint().keep_diz = c.keep_diz;
        maint().remove_empty_lines = c.remove_empty_lines;
        maint().long_descr_mark = c.long_descr_mark;
        write_area_file(dos_text(c.lines));
        ASSERT_EQ(read_area(), AreaRead::read);
        EXPECT_EQ(dump(), c.table);
    }
}

// ProBoard indents continuation lines by 29 blanks, fewer than the 31 that make a
// continuation under BLANKSASCOMMENT: the board type's own indent counts as well.
TEST_F(GetFiles, ProBoardContinuationLinesAreReadBack) {
    // With 29 blanks the line continues FOO.ZIP. Lines with 28 blanks, 30 blanks, or 29 blanks
    // followed by a tab are comments.
    set_type(BoardType::proboard);
    maint().blanks_as_comment = 1;
    maint().auto_wrap = 0;
    maint().long_descr_mark = ' ';
    const std::string blanks29(29, ' ');
    const std::string blanks28(28, ' ');
    write_area_file(dos_text({"FOO.ZIP  Tool", blanks29 + "more", blanks28 + "a comment",
                              "BAR.ZIP  Bar", blanks29 + " thirty", blanks29 + "\tafter a tab"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(dump(), "FOO.ZIP missing|Tool\\nmore\n#" + blanks28 + " a comment\n" +
                          "BAR.ZIP missing|Bar\n# " + blanks29 + " thirty\n# " + blanks29 +
                          "\tafter a tab\n");
}

struct MarkCase {
    BoardType type;
    char mark;
    std::vector<std::string> lines;
    const char* table;
};

// A LONGDESCRMARK is read where the program writes it, and nowhere else: after a blank,
// or on a ProBoard board in the first column. Separators, comments and file lines that
// begin with the mark stay what they are.
TEST_F(GetFiles, AContinuationMarkIsReadOnlyWhereTheProgramWritesIt) {
    // On SuperBBS and RemoteAccess the mark is read after one blank; a line of the same mark
    // character, or a "***" banner, stays a comment. On ProBoard the mark is read only in the
    // first column, so " |" is a comment. With '-' even "-more" stays a comment. A line starting
    // "!BAZ.ZIP" is a file entry.
    const MarkCase cases[] = {
        {BoardType::superbbs,
         '-',
         {"FOO.ZIP  Tool", " -more", "-------------------", "BAR.ZIP  Bar"},
         "FOO.ZIP missing|Tool\\nmore\n# -------------------\nBAR.ZIP missing|Bar\n"},
        {BoardType::superbbs,
         '*',
         {"FOO.ZIP  Tool", " *more", "*** New uploads ***"},
         "FOO.ZIP missing|Tool\\nmore\n# *** New uploads ***\n"},
        {BoardType::remote_access,
         '!',
         {"FOO.ZIP  Tool", " !more", "!BAZ.ZIP a file"},
         "FOO.ZIP missing|Tool\\nmore\n!BAZ.ZIP missing|a file\n"},
        {BoardType::proboard,
         '|',
         {"FOO.ZIP  Tool", "|more", " |not the written form"},
         "FOO.ZIP missing|Tool\\nmore\n#  |not the written form\n"},
        {BoardType::proboard,
         '-',
         {"FOO.ZIP  Tool", "-more", "-------------------"},
         "FOO.ZIP missing|Tool\n# -more\n# -------------------\n"},
        {BoardType::proboard,
         '!',
         {"FOO.ZIP  Tool", "!BAZ.ZIP a file"},
         "FOO.ZIP missing|Tool\n!BAZ.ZIP missing|a file\n"},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(std::string(1, c.mark) + " on board type " +
                     std::to_string(board_number(c.type)));
        set_type(c.type);
        maint().blanks_as_comment = 1;
        maint().auto_wrap = 0;
        maint().long_descr_mark = c.mark;
        write_area_file(dos_text(c.lines));
        ASSERT_EQ(read_area(), AreaRead::read);
        EXPECT_EQ(dump(), c.table);
    }
}

// What the program writes with a LONGDESCRMARK it reads back as it was.
TEST_F(GetFiles, ContinuationLinesWrittenWithAMarkReadBack) {
    // Each board type, mark and counter setting must survive a round trip: read, write back, read
    // again, with the same dump both times.
    struct {
        BoardType type;
        char mark;
        int counter;
    } const cases[] = {
        {BoardType::superbbs, '|', kCounterIgnore}, {BoardType::proboard, '|', kCounterIgnore},
        {BoardType::proboard, ' ', kCounterIgnore}, {BoardType::proboard, ' ', kCounterFit},
        {BoardType::quickbbs, ' ', kCounterFit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + std::string(1, c.mark) + "\" on board type " +
                     std::to_string(board_number(c.type)));
        maint().auto_wrap = 1;
        set_type(c.type);
        maint().blanks_as_comment = 1;
        maint().long_descr_mark = c.mark;
        // The "[01]" counter in front of the description stays part of the text with either
        // counter setting.
        maint().output.format.dl_counter = c.counter;
        write_area_file(dos_text({"FOO.ZIP  [01] Tool", "+ more", "+ again", "BAR.ZIP  [00] Bar"}));
        ASSERT_EQ(read_area(), AreaRead::read);
        const std::string table = dump();
        EXPECT_EQ(table, "FOO.ZIP missing|[01] Tool\\nmore\\nagain\nBAR.ZIP missing|[00] Bar\n");
        // The written text is kept only so a failure can show it.
        update_area_file(pass());
        const std::string written = area_file_text();
        ASSERT_EQ(read_area(), AreaRead::read);
        EXPECT_EQ(dump(), table) << written;
    }
}

// The same fixture is reused for area 8, so a second area is read after the first without any
// reset in between.
TEST_F(GetFiles, ContinuationLinesNeverReachTheAreaBefore) {
    write_area_file(dos_text({"FOO.ZIP  Tool", "+ more"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(dump(), "FOO.ZIP missing|Tool\\nmore\n");

    area().number = 8;
    area().area_file = root + "lists\\eight.bbs";
    write_area_file(dos_text({"+ left over", "   and more", "BAR.ZIP  Bar"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    // Continuation lines at the top of the new area become comments; they are never added to
    // FOO.ZIP from the area before. rated counts only BAR.ZIP.
    EXPECT_EQ(dump(), "# + left over\n#    and more\nBAR.ZIP missing|Bar\n");
    EXPECT_EQ(area().counters.rated, 1);
}

// An uploader's text in a description, on its file line or a continuation line, keeps
// no line break and no terminal command (colour stays); a comment line is kept as it
// was read, to be written back so.
TEST_F(GetFiles, DescriptionsAreTakenWithoutLineBreaksOrTerminalCommands) {
    // In descriptions, carriage returns become blanks. OSC sequences, including one left
    // unterminated at the end of a line, are dropped, along with bell and backspace bytes, while
    // colour sequences stay. A continuation line holding only a bell adds nothing. The comment
    // line keeps its bell and carriage return.
    write_area_file(dos_text({
        "FOO.ZIP Tool\rSEEN-BY: 1/1\x1b]0;title\x07 \x1b[1mbold\x1b[0m\x08\x08",
        "+ more\rAREA:X\x1b]52;c;cm0=",
        "+ \x07",
        "=== \x07"
        "Comment\r ===",
    }));
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(dump(),
              "FOO.ZIP missing|Tool SEEN-BY: 1/1 \x1b[1mbold\x1b[0m\\nmore AREA:X\n"
              "# === \x07"
              "Comment\r ===\n");
}

TEST_F(GetFiles, ADescriptionTakesAtMost1022Characters) {
    const std::string first(1000, 'a');
    const std::string second(100, 'b');
    // The second line is cut to its first 22 bytes and the third is dropped completely; the next
    // entry, BAR.ZIP, still reads normally.
    write_area_file(dos_text({"FOO.ZIP " + first, "+ " + second, "+ dropped", "BAR.ZIP  Bar"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    ASSERT_EQ(table().count, 2);
    EXPECT_EQ(std::string(table().filedescr(table().file[0])), first + "\n" + second.substr(0, 22));
    EXPECT_EQ(std::string(table().filedescr(table().file[1])), "Bar");
}

// unchanged is what area().unchanged must be after the read.
struct SeparateListCase {
    const char* line;
    int date_format;  // 0 EUROPEAN, 1 AMERICAN
    const char* table;
    int32_t mtime;  // the entry's time; 0: taken from the disk
    bool unchanged;
};

// In a separate list a line is "name size date description". A nonzero size with a valid date
// replaces the disk size and time. A zero size, a missing or invalid date, or a date in the other
// format leaves the whole rest of the line as the description, takes size and time from the disk,
// and marks the area changed.
TEST_F(GetFiles, ProBoardSeparateListsCarrySizeAndDate) {
    constexpr int32_t kDiskTime = 1000000000;
    set_type(BoardType::proboard);
    area().kind = 1;
    area().area_file = root + "lists\\files.7";
    // The area file's own time is set to 1500000000 below, so it is older than the last run;
    // unchanged then depends only on whether each line can be written back as it was read.
    run.lastrun_time = 2000000000;  // the area file is older than the last run
    disk_file("foo.zip", 555, kDiskTime);
    const SeparateListCase cases[] = {
        {"FOO.ZIP 800 24/12/93 Tool", 0, "FOO.ZIP 800|Tool\n", 756691201, true},
        {"FOO.ZIP 0 24/12/93 Tool", 0, "FOO.ZIP 555|0 24/12/93 Tool\n", 0, false},
        {"FOO.ZIP 100 ?\?/?\?/?? Tool", 0, "FOO.ZIP 555|Tool\n", 0, false},
        {"FOO.ZIP 800 12-24-93 Tool", 1, "FOO.ZIP 800|Tool\n", 756691201, true},
        // The form the area file is written in, whatever BBSDATEFORMAT says.
        {"FOO.ZIP      800 24/12/93 Tool", 1, "FOO.ZIP 800|Tool\n", 756691201, true},
        {"FOO.ZIP 800 05/01/00 Tool", 0, "FOO.ZIP 800|Tool\n", 947030401, true},
        {"FOO.ZIP 800 01/01/80 Tool", 1, "FOO.ZIP 800|Tool\n", 315532801, true},
        {"FOO.ZIP 800 31/12/93", 0, "FOO.ZIP 800|\n", 757296001, true},
        {"FOO.ZIP 800 12-24-93 Tool", 0, "FOO.ZIP 555|800 12-24-93 Tool\n", 0, false},
        {"FOO.ZIP 800 Tool", 0, "FOO.ZIP 555|800 Tool\n", 0, false},
        {"FOO.ZIP", 0, "FOO.ZIP 555|\n", 0, true},
        {"FOO.ZIP 800 29/02/92 Tool", 0, "FOO.ZIP 800|Tool\n", 699321601, true},
        // A month or a day out of range is no date, never carried over into the next.
        {"FOO.ZIP 800 12/24/93 Tool", 1, "FOO.ZIP 555|800 12/24/93 Tool\n", 0, false},
        {"FOO.ZIP 800 31/04/93 Tool", 0, "FOO.ZIP 555|800 31/04/93 Tool\n", 0, false},
        {"FOO.ZIP 800 29/02/93 Tool", 0, "FOO.ZIP 555|800 29/02/93 Tool\n", 0, false},
        {"FOO.ZIP 800 13-01-93 Tool", 1, "FOO.ZIP 555|800 13-01-93 Tool\n", 0, false},
        {"FOO.ZIP 800 02-30-93 Tool", 1, "FOO.ZIP 555|800 02-30-93 Tool\n", 0, false},
        {"FOO.ZIP 800 -5/12/93 Tool", 0, "FOO.ZIP 555|800 -5/12/93 Tool\n", 0, false},
    };
    for (const SeparateListCase& c : cases) {
        SCOPED_TRACE(c.line);
        // 0 reads dd/mm/yy and 1 reads mm-dd-yy. The padded slash form is also accepted under 1,
        // because it is the form the program writes.
        cfg().system_cfg.bbs_date_format = c.date_format;
        write_area_file(dos_text({c.line}));
        // Set again each time, because writing the area file gives it a new time.
        EXPECT_TRUE(dos::set_file_time(host(area().area_file), 1500000000));
        ASSERT_EQ(read_area(), AreaRead::read);
        EXPECT_EQ(dump(), c.table);
        const FileEntry& e = table().file[0];
        EXPECT_EQ(e.mtime, c.mtime != 0 ? c.mtime : kDiskTime);
        if (c.mtime != 0) {
            // A time taken from a list date falls on 00:00:01 of that day.
            EXPECT_EQ(e.tm.hour, 0);
            EXPECT_EQ(e.tm.sec, 1);
        }
        EXPECT_EQ(area().unchanged, c.unchanged);
        EXPECT_EQ(area().counters.rated, 1);
        EXPECT_EQ(area().counters.files, 1);
        EXPECT_EQ(area().counters.size, e.size);
    }
}

TEST_F(GetFiles, AProBoardSeparateListReadsBackWhatIsWritten) {
    set_type(BoardType::proboard);
    cfg().system_cfg.bbs_date_format = 1;  // AMERICAN
    area().kind = 1;
    area().area_file = root + "lists\\files.7";
    // The fifth argument, 1041724801, is the disk time of foo.zip.
    disk_file("foo.zip", 555, 1041724801);  // 5 January 2003
    write_area_file(dos_text({"FOO.ZIP  Tool", "BAR.ZIP  Gone"}));
    run.lastrun_time = 2000000000;

    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_FALSE(area().unchanged);
    update_area_file(pass());
    const std::string written = area_file_text();
    EXPECT_EQ(written,
              "FOO.ZIP           555 05/01/03 Tool\r\n"
              "BAR.ZIP      0 ?\?/?\?/?? Gone\r\n");

    EXPECT_TRUE(dos::set_file_time(host(area().area_file), 1500000000));
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(dump(), "FOO.ZIP 555|Tool\nBAR.ZIP missing|Gone\n");
    // The date that was written reads back to exactly the disk time, so a second write gives the
    // same bytes.
    EXPECT_EQ(table().file[0].mtime, 1041724801);
    update_area_file(pass());
    EXPECT_EQ(area_file_text(), written);
}

TEST_F(GetFiles, TheAreaFileIsChangedWhenNewerThanTheLastRun) {
    write_area_file(dos_text({"FOO.ZIP  Tool"}));
    EXPECT_TRUE(dos::set_file_time(host(area().area_file), 1500000000));
    // File time equal to the last run: not newer, so unchanged. One second older than the file:
    // changed.
    run.lastrun_time = 1500000000;
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_TRUE(area().unchanged);
    run.lastrun_time = 1499999999;
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_FALSE(area().unchanged);
    pass().list_only = true;
    ASSERT_EQ(read_area(), AreaRead::read);
    // list_only keeps the older last run set above, so only the pass kind decides here.
    EXPECT_TRUE(area().unchanged) << "a list-only pass does not look at the time";
}

TEST_F(GetFiles, AnAreaFileThatCannotBeOpenedPassesTheAreaOver) {
    area().number = 3;
    EXPECT_EQ(read_area(), AreaRead::passed_over);
    // The file is not found, so the area is passed over, both lines are logged, and no file is
    // created.
    EXPECT_TRUE(logged("Can't open \"" + testutil::slashed(area().area_file) +
                       "\"! Error no 2: No such file or directory."));
    EXPECT_TRUE(logged("Error: Skipping area no 3."));
    EXPECT_FALSE(file_exists(host(area().area_file)));
}

// A ProBoard record can leave its area file empty: the report names the area, which
// is passed over, also where missing area files would be created.
TEST_F(GetFiles, AnAreaWithoutAnAreaFileIsNamedAndPassedOver) {
    area().number = 4;
    area().area_file.clear();
    // The same report is given with autocreate off and on: an empty name is never created.
    for (const int autocreate : {0, 1}) {
        maint().autocreate_area_file = autocreate;
        EXPECT_EQ(read_area(), AreaRead::passed_over);
        EXPECT_TRUE(logged("Area no 4: The area list names no area file."));
        EXPECT_TRUE(logged("Error: Skipping area no 4."));
        EXPECT_FALSE(logged("Can't open"));
    }
}

TEST_F(GetFiles, AutocreateMakesAnEmptyAreaFileOutsideListOnlyPasses) {
    const std::string own_file = area().area_file;
    area().area_file = root + "lists\\other.bbs";
    // Another area is read first, so the table holds an entry; the checks below show the created,
    // empty file leaves the table at 0.
    write_area_file(dos_text({"FOO.ZIP  An area read before"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    area().area_file = own_file;

    maint().autocreate_area_file = 1;
    pass().list_only = true;
    // In a list-only pass nothing is created, and the area is passed over.
    EXPECT_EQ(read_area(), AreaRead::passed_over);
    EXPECT_FALSE(file_exists(host(area().area_file)));

    pass().list_only = false;
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_TRUE(file_exists(host(area().area_file)));
    EXPECT_EQ(area_file_text(), "");
    EXPECT_EQ(table().count, 0);
    EXPECT_TRUE(logged("Created \"" + testutil::slashed(area().area_file) + "\" for area no 7."));
    EXPECT_TRUE(logged("Area totals: 0 lines/0 bytes description texts"));
}

// An existing area file is only read, also with AUTOCREATEAREAFILE: its closing
// Ctrl-Z stays, whatever else the run does.
TEST_F(GetFiles, AutocreateLeavesAnExistingAreaFileAsItIs) {
    maint().autocreate_area_file = 1;
    // Ctrl-Z (0x1A) ends the file; the text read afterwards must match byte for byte.
    const std::string text = dos_text({"FOO.ZIP  Tool"}) + "\x1a";
    write_area_file(text);
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(area_file_text(), text);
    EXPECT_EQ(table().count, 1);
    EXPECT_FALSE(logged("Created"));
}

TEST_F(GetFiles, TheCommentListMustOpen) {
    write_area_file(dos_text({"FOO.ZIP  Tool"}));
    cfg().rule_files.comment_list = root + "comment.lst";
    // run_end catches how the run ends. A configured comment list that cannot be opened ends it
    // with an error level.
    RunEnd end = run_end([&] { read_area(); });
    EXPECT_EQ(end.level, ExitLevel::error);
    EXPECT_EQ(end.text, "Can't open \"" + testutil::slashed(root) +
                            "comment.lst\"! Error no 2: No such file or directory.");

    write_file(board / "comment.lst", "*.zip A zip\r\n");
    EXPECT_EQ(read_area(), AreaRead::read);
}

TEST_F(GetFiles, DescriptIonIsPreparedForTheDescriptionSources) {
    // The descript.ion beside the download directory, where the area file lies.
    const std::string descript = board / "files/descript.ion";
    write_area_file(dos_text({"FOO.ZIP  Tool"}));

    // UPDATE4DOSDESCR NEW beside the area file: created empty and reported.
    maint().update_4dos_descr = 1;
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_TRUE(file_exists(descript));
    EXPECT_EQ(testutil::read_file(descript), "");
    EXPECT_TRUE(logged("Created \"descript.ion\" for area no 7."));
    // The name counts as hidden to the DOS layer.
    EXPECT_TRUE(dos::is_hidden_name("descript.ion"));

    // A separate list lies elsewhere: nothing is created, nothing reported.
    std::remove(descript.c_str());
    area().number = 8;
    area().kind = 1;
    // A list kept away from the download directory: kind 1 together with a list path.
    area().area_file = root + "lists\\files.8";
    write_area_file(dos_text({"FOO.ZIP  Tool"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_FALSE(file_exists(descript));
    EXPECT_FALSE(logged("area no 8"));

    // USE4DOSDESCR alone beside the area file: only reported.
    area().number = 9;
    area().kind = 0;
    area().area_file = area().download_dir + "files.bbs";
    maint().update_4dos_descr = 0;
    maint().use_4dos_descr = 1;
    // The area file lies in the download directory, so the missing descript.ion is reported but
    // not created.
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_FALSE(file_exists(descript));
    EXPECT_TRUE(logged("No \"descript.ion\" found in area no 9."));

    // A list-only pass leaves DESCRIPT.ION alone.
    area().number = 10;
    maint().update_4dos_descr = 1;
    pass().list_only = true;
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_FALSE(file_exists(descript));
}

TEST_F(GetFiles, TheTableHoldsAThousandEntries) {
    std::string text;
    // Each "-" line is a one-byte comment, which takes 2 bytes of the pool with its terminator, so
    // 1000 lines use 2000 bytes.
    for (int k = 0; k < kMaxFiles; ++k) text += "-\r\n";
    write_area_file(text);
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(table().count, kMaxFiles);
    EXPECT_EQ(table().pool_used, 2u * kMaxFiles);

    write_area_file(text + "FOO.ZIP  One too many\r\n");
    RunEnd end = run_end([&] { read_area(); });
    // One entry past the limit is fatal. The count stays at the limit, and the area's progress
    // line was already logged.
    EXPECT_EQ(end.level, ExitLevel::fatal);
    EXPECT_EQ(end.text, "Reading areafile: Out of memory!");
    EXPECT_TRUE(logged("Area no 7..."));
    EXPECT_EQ(table().count, kMaxFiles);
}

TEST_F(GetFiles, ThePoolHolds65535Bytes) {
    // 64 comments of 1022 characters and one of 62 fill the pool exactly.
    std::vector<std::string> lines(64, "-" + std::string(1021, 'c'));
    lines.push_back("-" + std::string(61, 'c'));
    write_area_file(dos_text(lines));
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(table().count, 65);
    EXPECT_EQ(table().pool_used, kPoolSize);
    EXPECT_EQ(std::string(table().filedescr(table().file[64])).size(), 62u);

    // Even a bare name needs pool space that is no longer there, so the read ends fatally.
    lines.push_back("FOO.ZIP");
    write_area_file(dos_text(lines));
    RunEnd end = run_end([&] { read_area(); });
    EXPECT_EQ(end.level, ExitLevel::fatal);
    EXPECT_EQ(end.text, "Reading areafile: Out of memory!");
}

TEST_F(GetFiles, StoreDescriptionPlacesTextsBackToBack) {
    // Each text is stored with a terminator right behind the one before: "one" at 0 takes 4 bytes
    // and "" at 4 takes 1. The third text ends at its embedded NUL, so "two" at 5 takes 4 bytes.
    // Each call also sets the next entry's start.
    store_description(pass(), 0, "one");
    store_description(pass(), 1, "");
    store_description(pass(), 2, std::string_view("two\0hidden", 10));
    EXPECT_EQ(table().file[0].descr, 0);
    EXPECT_EQ(table().file[1].descr, 4);
    EXPECT_EQ(table().file[2].descr, 5);
    EXPECT_EQ(table().file[3].descr, 9) << "the next text begins behind the last";
    EXPECT_STREQ(table().filedescr(table().file[2]), "two");
    EXPECT_EQ(table().pool_used, 9u);
    // Slot kMaxFiles is outside the table and ends the run fatally.
    EXPECT_EQ(run_end([&] { store_description(pass(), kMaxFiles, "x"); }).level, ExitLevel::fatal);
}

TEST_F(GetFiles, TheProgressBarAndPanelsComeAndGo) {
    cfg().silent = 0;
    capture.settings().silent = false;
    cfg().system_cfg.text_window = 1;
    std::string text;
    for (int k = 0; k < 25; ++k) text += "FILE" + std::to_string(k) + ".ZIP  Tool\r\n";
    write_area_file(text);
    // The run takes ownership of the progress display. The reference stays valid because moving
    // the unique_ptr moves only the pointer, not the object.
    auto owned = std::make_unique<ScreenProgress>();
    ScreenProgress& screen = *owned;
    run.shown_progress = std::move(owned);
    // The figures are opened before the read and closed after it. In between, the reading bar must
    // have closed again.
    screen.figures_opened();
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(table().count, 25);
    EXPECT_FALSE(screen.reading_bar().is_open());
    // The statistics panel shows the entries read.
    bool shown = false;
    char row[80];
    // Searches every screen row for the statistics line; con::row_text_for_test fills the 80-byte
    // row buffer.
    for (int y = 1; y <= 25; ++y) {
        if (std::string(con::row_text_for_test(y, row)).find("Lines:    25") != std::string::npos) {
            shown = true;
        }
    }
    screen.figures_closed();
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace kavrin
