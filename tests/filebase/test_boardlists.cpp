// Board area lists: each type's list built byte by byte from its record layout,
// opened, counted and read as the pass over all areas reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/boardlists.h"
#include "platform/dosmem.h"
#include "runtime/runend.h"
#include "support/boardbuild.h"
#include "support/capture.h"
#include "text/dospath.h"
#include "text/textcase.h"

using namespace kavrin;
using namespace boardbuild;
using testutil::OutputCapture;
using testutil::write_file;

namespace {

// An area as the pass sees it.
struct Area {
    // Area number as read_all assigns it, counted from 1 for every record read, so a record passed
    // over still uses its number and leaves a gap, such as the missing 3 in the SuperBBS list.
    unsigned number;
    // The tests compare dir and file after read_all lower-cases them, and every expected dir ends
    // in a backslash, whether or not the record stored one.
    std::string name, dir, file;
    unsigned level, second;
    // Copied from entry.kind: the tests expect 0 when the area file is files.bbs in the area's own
    // directory and 1 when the record names a separate list. ProBoard's flag two gives 2, and
    // WME's lists\\filearea.N files still give 0.
    int kind;
    // Compares all seven fields member by member, so EXPECT_EQ on a vector of Area checks every
    // field of every area.
    bool operator==(const Area&) const = default;
};
// Lets gtest print a mismatching Area as a readable brace list in failure messages.
std::ostream& operator<<(std::ostream& os, const Area& a) {
    return os << "{" << a.number << ", \"" << a.name << "\", \"" << a.dir << "\", \"" << a.file
              << "\", " << a.level << ", " << a.second << ", " << a.kind << "}";
}

// Each test gets a fresh temporary board directory, configuration, list and entry. Tests open
// lists through open() and read them through read_all(), so the order and resets of the real pass
// are kept in one place.
class BoardList : public ::testing::Test {
  protected:
    void SetUp() override {
        // Gives the DOS arena room for the list settings. The WC3.x memory test shrinks it to 4096
        // bytes to make open fail.
        dos::arena_init(2'500'000);
        // AREALISTPATH as the configuration holds it: lower case, trailing backslash.
        // The files on disk have other cases.
        base = board.path();
        // With the trailing backslash, base + "lists\\" and base + a list name join without a
        // separator.
        add_backslash(base);
        cfg().system_cfg.arealist_path = base;
        // The RemoteAccess and RoboBBS tests expect files.N lists in this directory. Tests that
        // must not find one there set it to empty or to another path.
        cfg().maint_cfg.extra_list_path = base + "lists\\";
    }
    // Also runs after tests that closed the list themselves, so the list may be closed here a
    // second time.
    void TearDown() override { close_area_list(list); }

    Config& cfg() { return config; }

    // What was logged since the last call, without blanks and line ends: the log
    // wraps long lines.
    std::string new_log() {
        std::string all = out.logged();
        // seen_ is where the previous call stopped, so only text logged since then is returned.
        std::string fresh = all.substr(seen_);
        seen_ = all.size();
        // Both sides of each log check are squeezed, so where the log wrapped a line makes no
        // difference.
        return squeezed(fresh);
    }
    // Removes only spaces and line feeds; tabs and carriage returns stay.
    static std::string squeezed(std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    }

    // Opens the list of `type` (BBSTYPE the same unless set) and returns its count.
    unsigned open(BoardType type) {
        // BBSTYPE is set only while it is still none. A test that set it beforehand, or opened
        // another type earlier, keeps that BBSTYPE, and the areas are then renamed for it while
        // they are read.
        if (cfg().system_cfg.bbs_type == BoardType::none) cfg().system_cfg.bbs_type = type;
        cfg().system_cfg.arealist_type = type;
        // open_area_list writes the list's file name into path (base + "flsearch.bbs" for
        // SuperBBS), so it is reset to base before each open. For WC3.x it stays base.
        path = base;
        // Besides the count, open can fill entry: for WC3.x, entry.area_file holds the path of
        // filearea.dat afterwards.
        return open_area_list(list, type, path, entry, cfg());
    }

    // Reads every record as the pass does: an entry reset before each record, the
    // directory and area file lower-cased, records without a directory passed over
    // (their numbers used up), the area file named for BBSTYPE.
    std::vector<Area> read_all() {
        std::vector<Area> areas;
        // Taken once before the loop so every record is compared against the type of the list that
        // is open.
        const BoardType list_type = list.type;
        unsigned number = 0;
        for (;;) {
            // A fresh entry per record keeps a field set by one record from showing up in a later
            // record that leaves it unset.
            entry = AreaEntry();
            // Pre-increment makes the first record 1. The call that ends the list also takes a
            // number, but it is never stored.
            entry.number = ++number;
            // Only kAreaListEnd stops the loop. Errors that end the run throw RunEnd from inside
            // this call.
            if (read_area_record(list, entry, cfg()) == kAreaListEnd) break;
            // Lower-casing comes before the empty check and the renaming, so the later comparisons
            // do not depend on case.
            to_lower_ascii(entry.download_dir);
            to_lower_ascii(entry.area_file);
            // A record whose directory is empty, or was cleared because a path was refused, is
            // passed over after taking its number.
            if (entry.download_dir.empty()) continue;
            // The area file is renamed only when BBSTYPE differs from the list's type. A false
            // result means the new name was refused and the area is left out.
            if (cfg().system_cfg.bbs_type != list_type &&
                !area_file_for_bbstype(entry, cfg().system_cfg.bbs_type, list_type, cfg())) {
                continue;
            }
            areas.push_back({entry.number, entry.name, entry.download_dir, entry.area_file,
                             entry.level, entry.second_number, entry.kind});
        }
        return areas;
    }

    // Captures the log that new_log() slices.
    OutputCapture out;
    Config config;
    // Temporary directory that plays the board's AREALISTPATH. Its files are written with mixed
    // case to show they are found whatever their case.
    testutil::TempDir board;
    std::string base;
    // In/out argument of open_area_list, reset by open().
    std::string path;
    AreaList list;
    AreaEntry entry;

  private:
    // Offset into out.logged() that marks the end of the text already returned by new_log().
    size_t seen_ = 0;
};

}  // namespace

// "*" as the list gives files.bbs in the area's directory with kind 0, and a named list gives kind
// 1. A directory that already ends in a backslash gets no second one.
TEST_F(BoardList, SuperBBS) {
    write_file(board / "FLSEARCH.BBS",
               sbbs("Utilities", "D:\\Files\\Util", 10, 7, "*") +
                   sbbs("CD-ROM Games", "E:\\Games", 20, 0, "D:\\Lists\\CD1.BBS") +
                   sbbs("Empty", "", 5, 0, "") + sbbs("No list", "D:\\Misc\\", 5, 0, "") +
                   std::string(100, 'x'));  // a trailing partial record
    // Four whole records count 3, unlike WC3.x, which counts empty records too. The trailing
    // partial record is neither counted nor read.
    EXPECT_EQ(open(BoardType::superbbs), 3u);
    // The name comes back lower-case even though the file on disk is FLSEARCH.BBS.
    EXPECT_EQ(path, base + "flsearch.bbs");
    std::vector<Area> expected = {
        {1, "Utilities", "d:\\files\\util\\", "d:\\files\\util\\files.bbs", 10, 7, 0},
        {2, "CD-ROM Games", "e:\\games\\", "d:\\lists\\cd1.bbs", 20, 0, 1},
        {4, "No list", "d:\\misc\\", "d:\\misc\\files.bbs", 5, 0, 0},
    };
    EXPECT_EQ(read_all(), expected);
    EXPECT_EQ(new_log(), "");
}

TEST_F(BoardList, LengthBytesAreClampedToTheirFields) {
    // A name length of 255 reads the 60 characters of the name field and nothing of
    // the directory after it; an area-file length of 255 reads its 97-byte field,
    // which holds too long a path: that area is reported and passed over.
    std::string wide_name = Bytes(253)
                                .u8(0, 255)
                                .text(1, std::string(60, 'N'))
                                .pascal(61, "D:\\Wide")
                                .u16(141, 1)
                                .pascal(155, "*")
                                .str();
    std::string wide_list = Bytes(253)
                                .pascal(0, "Wide list")
                                .pascal(61, "D:\\List")
                                .u8(155, 255)
                                .text(156, std::string(97, 'L'))
                                .str();
    write_file(board / "flsearch.bbs", wide_name + wide_list);
    // Both records are counted; the one with the over-long area file is dropped only while it is
    // read.
    EXPECT_EQ(open(BoardType::superbbs), 2u);
    std::vector<Area> expected = {
        {1, std::string(60, 'N'), "d:\\wide\\", "d:\\wide\\files.bbs", 1, 0, 0},
    };
    EXPECT_EQ(read_all(), expected);
    EXPECT_EQ(new_log(), squeezed("Area no 2: Path \"" + std::string(97, 'L') +
                                  "\" too long - area skipped!\n"));
}

// The list flag in the last argument sets kind: 1 for a separate list, 2 passed through as it is.
// The record without a directory counts for nothing and is passed over when read.
TEST_F(BoardList, ProBoard) {
    write_file(board / "FileCfg.Pro",
               pb(std::string(80, 'N'), "D:\\Lists\\PB1.LST", "C:\\PB\\Files", 100, 1) +
                   pb("Plain", "C:\\PB\\Plain\\FILES.BBS", "C:\\PB\\Plain", 5, 0) +
                   pb("No directory", "C:\\X\\FILES.BBS", "", 5, 0) +
                   pb("Flag two", "C:\\Two\\FILES.BBS", "C:\\Two", 0, 2) +
                   pb("Wide directory", "C:\\W\\FILES.BBS", std::string(80, 'd'), 1, 0));
    EXPECT_EQ(open(BoardType::proboard), 4u);
    std::vector<Area> expected = {
        // A name without its zero ends at the end of its 80-byte field.
        {1, std::string(80, 'N'), "c:\\pb\\files\\", "d:\\lists\\pb1.lst", 100, 0, 1},
        {2, "Plain", "c:\\pb\\plain\\", "c:\\pb\\plain\\files.bbs", 5, 0, 0},
        {4, "Flag two", "c:\\two\\", "c:\\two\\files.bbs", 0, 0, 2},
    };
    EXPECT_EQ(read_all(), expected);
    // The reported path carries the backslash added to the directory, so the 80 'd's become 81
    // characters and are refused.
    EXPECT_EQ(new_log(), squeezed("Area no 5: Path \"" + std::string(80, 'd') +
                                  "\\\" too long - area skipped!\n"));
}

// A RemoteAccess record holds no list name. Area 2 gets its own list only because FILES.2 exists
// in EXTRALISTPATH. The fourth record's name length of 200 is clamped to its 31-byte field.
TEST_F(BoardList, RemoteAccessAndTheFilesNRule) {
    write_file(
        board / "FILES.RA",
        ra("Utilities", "C:\\Files\\Util", 10) + ra("Games", "C:\\Files\\Games", 20) +
            ra("Gone", "", 30) +
            Bytes(126).u8(0, 200).text(1, std::string(31, 'n')).pascal(32, "C:\\Wide").str());
    // The lower-case path "lists\\files.2" is expected even though the file on disk is
    // Lists/FILES.2.
    write_file(board / "Lists/FILES.2", "");
    EXPECT_EQ(open(BoardType::remote_access), 3u);
    std::vector<Area> expected = {
        {1, "Utilities", "c:\\files\\util\\", "c:\\files\\util\\files.bbs", 10, 0, 0},
        {2, "Games", "c:\\files\\games\\", base + "lists\\files.2", 20, 0, 1},
        {4, std::string(31, 'n'), "c:\\wide\\", "c:\\wide\\files.bbs", 0, 0, 0},
    };
    EXPECT_EQ(read_all(), expected);
    // Closed here so the second open below starts on a closed list.
    close_area_list(list);

    // When the run writes an extra area file, the files in EXTRALISTPATH are its own
    // output and never name an area's list.
    cfg().maint_cfg.extra_area_file_type = BoardType::wme;
    EXPECT_EQ(open(BoardType::remote_access), 3u);
    std::vector<Area> areas = read_all();
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[1].file, "c:\\files\\games\\files.bbs");
    EXPECT_EQ(areas[1].kind, 0);
}

TEST_F(BoardList, RoboBBS) {
    // This directory does not exist on disk; the suffix alone names files.g in it, so no file has
    // to be present.
    cfg().maint_cfg.extra_list_path = "d:\\lists\\";
    write_file(board / "FileArea.Def", rbbs_header() + rbbs("Utilities", 10, "D:\\Util") +
                                           rbbs("CD Games", 200, "D:\\CDROM\\Games;G") +
                                           rbbs("Empty", 1, "") + rbbs("No directory", 1, ";TXT") +
                                           rbbs("Last", 3, "D:\\Last\\"));
    // Five records count 4: the record with an empty field is not counted, but ";TXT", whose
    // directory part is empty, is counted and then passed over.
    EXPECT_EQ(open(BoardType::robobbs), 4u);
    std::vector<Area> expected = {
        {1, "Utilities", "d:\\util\\", "d:\\util\\files.bbs", 10, 0, 0},
        {2, "CD Games", "d:\\cdrom\\games\\", "d:\\lists\\files.g", 200, 0, 1},
        {5, "Last", "d:\\last\\", "d:\\last\\files.bbs", 3, 0, 0},
    };
    EXPECT_EQ(read_all(), expected);
    EXPECT_EQ(new_log(), "");
}

TEST_F(BoardList, RoboBBSListSuffixes) {
    // The suffix becomes the extension of a file in EXTRALISTPATH, cut to three
    // characters as DOS cuts it; a suffix with anything but file-name characters is
    // reported and its area passed over.
    struct Case {
        const char* suffix;
        const char* file;  // nullptr: refused
    } cases[] = {
        {"G", "files.g"}, {"TXT", "files.txt"},  {"1_2", "files.1_2"},
        {"", "files"},    {"ABCD", "files.abc"}, {"GAMES", "files.gam"},
        {"..", nullptr},  {"A.B", nullptr},      {"\\X", nullptr},
        {"/X", nullptr},  {"C:X", nullptr},      {"A B", nullptr},
        {"A;B", nullptr}, {"ABCD\\X", nullptr},  {"..\\..\\AUTOEXEC", nullptr},
    };
    // Each case rewrites the list and opens, reads and closes it within the loop, so a refused
    // suffix leaves the list closed for the next case. Its log is checked by itself through
    // new_log().
    for (const Case& c : cases) {
        write_file(board / "filearea.def",
                   rbbs_header() + rbbs("Area", 1, std::string("D:\\CD;") + c.suffix));
        open(BoardType::robobbs);
        std::vector<Area> areas = read_all();
        close_area_list(list);
        if (c.file) {
            ASSERT_EQ(areas.size(), 1u) << c.suffix;
            EXPECT_EQ(areas[0].file, base + "lists\\" + c.file);
            EXPECT_EQ(new_log(), "") << c.suffix;
        } else {
            EXPECT_TRUE(areas.empty()) << c.suffix;
            EXPECT_EQ(new_log(), squeezed(std::string("Area no 1: Invalid list suffix \"") +
                                          c.suffix + "\" - area skipped!\n"))
                << c.suffix;
        }
    }
}

// The nameless record is not counted and is passed over, so the two areas are numbers 1 and 3. The
// trailing 428 bytes are one short of a 429-byte record and are ignored.
TEST_F(BoardList, WME) {
    write_file(board / "FILEAREA.BBS",
               wme("Utilities", "C:\\Files\\Util", 10) + Bytes(429).text(82, "C:\\Nameless").str() +
                   wme(std::string(82, 'N'), std::string(41, 'd'), 0x1234) + std::string(428, 'x'));
    EXPECT_EQ(open(BoardType::wme), 2u);
    std::vector<Area> expected = {
        {1, "Utilities", "c:\\files\\util\\", base + "lists\\filearea.1", 10, 0, 0},
        // Texts without their zero end at their fields: the name is cut to 80.
        {3, std::string(80, 'N'), std::string(41, 'd') + "\\", base + "lists\\filearea.3", 0x1234,
         0, 0},
    };
    EXPECT_EQ(read_all(), expected);
}

TEST_F(BoardList, WC3x) {
    // MAKEWILD.DAT is read during open for the data path. Every area then shares allfiles.dat in
    // that path, with level 32000.
    write_file(board / "MAKEWILD.DAT", makewild("D:\\WC30\\DATA\\"));
    write_file(board / "FileArea.Dat",
               wc3("Utilities", "C:\\Files\\Util") + Bytes(303).pascal(31, "C:\\Nameless").str() +
                   wc3("Games", "C:\\Files\\Games") + std::string(302, 'x'));
    EXPECT_EQ(open(BoardType::wc3), 3u);  // every whole record counts, empty ones too
    EXPECT_EQ(path, base);
    EXPECT_EQ(entry.area_file, base + "filearea.dat");
    EXPECT_EQ(list.wc3_data_path, "d:\\wc30\\data\\");
    std::vector<Area> expected = {
        {1, "Utilities", "c:\\files\\util\\", "d:\\wc30\\data\\allfiles.dat", 32000, 0, 0},
        {3, "Games", "c:\\files\\games\\", "d:\\wc30\\data\\allfiles.dat", 32000, 0, 0},
    };
    EXPECT_EQ(read_all(), expected);
    close_area_list(list);

    // With BBSTYPE SuperBBS, read_all renames each WC3.x area's file to files.bbs in its own
    // directory.
    cfg().system_cfg.bbs_type = BoardType::superbbs;
    open(BoardType::wc3);
    std::vector<Area> areas = read_all();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].file, "c:\\files\\util\\files.bbs");
}

TEST_F(BoardList, WC3xDataPath) {
    struct Case {
        const char* what;
        std::string makewild;
        const char* data_path;
        bool reported;
    } cases[] = {
        {"whole block", makewild("D:\\WC30\\DATA\\"), "d:\\wc30\\data\\", false},
        {"short file", makewild("D:\\WC30\\DATA\\").substr(0, 200), "d:\\wc30\\data\\", false},
        {"stored without backslash", makewild("D:\\WC30\\DATA"), "d:\\wc30\\dat\\", false},
        {"too short for the length byte", std::string(90, 'x'), "", true},
        {"too short for the text", Bytes(100).u8(95, 20).text(96, "D:\\W").str(), "", true},
        {"length 0", Bytes(5411).text(96, "D:\\WC30\\").str(), "", true},
        {"length 1", makewild("\\"), "", true},
        {"too long", Bytes(5411).u8(95, 255).text(96, std::string(255, 'p')).str(), "", true},
    };
    write_file(board / "filearea.dat", wc3("Utilities", "C:\\Files\\Util"));
    // Every case reads the same filearea.dat, so the count is always 1. Only the data path and
    // whether a report was logged change.
    for (const Case& c : cases) {
        write_file(board / "makewild.dat", c.makewild);
        EXPECT_EQ(open(BoardType::wc3), 1u) << c.what;
        EXPECT_EQ(list.wc3_data_path, c.data_path) << c.what;
        std::string logged = new_log();
        // Compared as a bool, so the test checks only whether something was logged; the text is
        // shown when it fails.
        EXPECT_EQ(logged != "", c.reported) << c.what << ": " << logged;
        // Without a data path the shared file database cannot be named: no area is
        // read.
        entry = AreaEntry();
        entry.number = 1;
        // The record is still reported as read; an empty data path shows only in its empty
        // download directory, which makes read_all pass it over.
        EXPECT_EQ(read_area_record(list, entry, cfg()), kAreaRecordRead);
        EXPECT_EQ(entry.download_dir.empty(), c.data_path[0] == '\0') << c.what;
        close_area_list(list);
    }
}

TEST_F(BoardList, WC3xWithoutMemoryForTheSettingsEndsTheRun) {
    write_file(board / "makewild.dat", makewild("D:\\WC30\\DATA\\"));
    write_file(board / "filearea.dat", wc3("Utilities", "C:\\Files\\Util"));
    // 4096 bytes are too few for the WC3.x settings, so open must end the run with RunEnd rather
    // than return.
    dos::arena_init(4096);
    try {
        open(BoardType::wc3);
        ADD_FAILURE() << "opened";
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.level, ExitLevel::error);
        EXPECT_EQ(end.text, "open_area_cfgWC3x(): Out of memory!");
    }
    // Puts back the size SetUp used, so TearDown's close runs with the usual arena.
    dos::arena_init(2'500'000);
}

TEST_F(BoardList, QuickBBS) {
    cfg().maint_cfg.extra_list_path = "";
    // Seven lines count 7, but blank and whitespace-only lines are skipped inside the read without
    // taking a number, so the areas run 1 to 5. Underscores in the tag become spaces, and words
    // after the list name are ignored.
    write_file(board / "Flsearch.Ctl",
               "c:\\files\\utils 10 Utility_programs\r\n"
               "\r\n"
               "   \t \r\n"
               "  D:\\Games  20  PC_Games  D:\\Lists\\Games.BBS  extra\r\n"
               "e:\\cd\r\n"
               "f:\\new abc Name\r\n"
               "h:\\last -1 Last_one");  // no line feed
    EXPECT_EQ(open(BoardType::quickbbs), 7u);
    std::vector<Area> expected = {
        {1, "Utility programs", "c:\\files\\utils\\", "c:\\files\\utils\\files.bbs", 10, 0, 0},
        {2, "PC Games", "d:\\games\\", "d:\\lists\\games.bbs", 20, 0, 0},
        {3, "Area no 3: Area tag missing!", "e:\\cd\\", "e:\\cd\\files.bbs", 32000, 0, 0},
        {4, "Area no 4: Area tag missing!", "f:\\new\\", "f:\\new\\files.bbs", 32000, 0, 0},
        {5, "Last one", "h:\\last\\", "h:\\last\\files.bbs", 65535, 0, 0},
    };
    EXPECT_EQ(read_all(), expected);
    EXPECT_EQ(new_log(), "");
}

TEST_F(BoardList, QuickBBSLongLinesAreCutAndReported) {
    cfg().maint_cfg.extra_list_path = "";
    std::string exact(255, 'b');  // fills the line buffer: too long as well
    write_file(board / "flsearch.ctl",
               "c:\\" + std::string(300, 'a') + " 1 Long\n" + exact + "\nc:\\ok 2 Ok\n");
    EXPECT_EQ(open(BoardType::quickbbs), 3u);
    std::vector<Area> areas = read_all();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], (Area{3, "Ok", "c:\\ok\\", "c:\\ok\\files.bbs", 2, 0, 0}));
    std::string cut = "c:\\" + std::string(252, 'a') + "\\";
    EXPECT_EQ(new_log(), squeezed("\"flsearch.ctl\": Line too long - truncated!\n"
                                  "Area no 1: Path \"" +
                                  cut +
                                  "\" too long - area skipped!\n"
                                  "\"flsearch.ctl\": Line too long - truncated!\n"
                                  "Area no 2: Path \"" +
                                  exact + "\\\" too long - area skipped!\n"));
}

// Ctrl-Z stops the count even though a full line follows it.
TEST_F(BoardList, QuickBBSCountsEveryLine) {
    // The count is the number of lines, the last one with or without its line feed,
    // so a list that holds an area never counts 0.
    struct Case {
        const char* text;
        unsigned count;
    } cases[] = {
        {"", 0},
        {"c:\\only 1 Only", 1},
        {"c:\\only 1 Only\r\n", 1},
        {"\r\n\r\n", 2},
        {"a\r\nb", 2},
        {"a\r\n\x1A"
         "b\r\n",
         1},  // Ctrl-Z ends a text file
    };
    for (const Case& c : cases) {
        write_file(board / "flsearch.ctl", c.text);
        EXPECT_EQ(open(BoardType::quickbbs), c.count) << c.text;
        close_area_list(list);
    }
}

TEST_F(BoardList, AListThatCannotBeOpenedEndsTheRun) {
    // The report says whose list it was read for.
    struct Case {
        BoardType type;
        const char* name;
        const char* board;
    } cases[] = {
        {BoardType::superbbs, "flsearch.bbs", "SuperBBS (AREALISTTYPE SBBS)"},
        {BoardType::quickbbs, "flsearch.ctl", "QuickBBS (AREALISTTYPE QBBS)"},
        {BoardType::proboard, "filecfg.pro", "ProBoard (AREALISTTYPE PB)"},
        {BoardType::remote_access, "files.ra", "Remote Access (AREALISTTYPE RA)"},
        {BoardType::robobbs, "filearea.def", "RoboBBS (AREALISTTYPE RBBS)"},
        {BoardType::wme, "filearea.bbs", "WME (AREALISTTYPE WME)"},
        {BoardType::wc3, "makewild.dat", "WC3.x (AREALISTTYPE WC3X)"},
    };
    // No list file is written in this loop, so each type fails on the first file it opens. For
    // WC3.x that is makewild.dat.
    for (const Case& c : cases) {
        try {
            open(c.type);
            ADD_FAILURE() << c.name << " opened";
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.level, ExitLevel::error);
            EXPECT_EQ(end.text, "Can't open \"" + testutil::slashed(base) + c.name +
                                    "\"! Error no 2: No such file or directory. Read for the "
                                    "area list of " +
                                    c.board + ".");
        }
    }
    // With makewild.dat present, WC3.x gets past it and fails on filearea.dat instead.
    write_file(board / "makewild.dat", makewild("D:\\WC30\\DATA\\"));
    try {
        open(BoardType::wc3);
        ADD_FAILURE() << "filearea.dat opened";
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.text, "Can't open \"" + testutil::slashed(base) +
                                "filearea.dat\"! Error no 2: No such file or directory. Read for "
                                "the area list of WC3.x (AREALISTTYPE WC3X).");
    }
}

TEST_F(BoardList, AReadErrorEndsTheRun) {
    // Reading the start of the process's own memory file fails with an I/O error,
    // unlike the end of a list.
    struct Case {
        BoardType type;
        const char* file;  // named by its path
    } cases[] = {
        {BoardType::superbbs, "flsearch.bbs"},
        {BoardType::quickbbs, "flsearch.ctl"},
        {BoardType::robobbs, "filearea.def"},
        {BoardType::wc3, "makewild.dat"},
    };
    // The symlink is created and removed within each case, so the next case starts with no file of
    // that name. The try covers both open and the first read, whichever of them reads the file
    // first.
    for (const Case& c : cases) {
        std::filesystem::create_symlink("/proc/self/mem", board / c.file);
        try {
            open(c.type);
            entry = AreaEntry();
            entry.number = 1;
            read_area_record(list, entry, cfg());
            ADD_FAILURE() << c.file << " read";
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.level, ExitLevel::error);
            EXPECT_EQ(end.text, "Can't read \"" + testutil::slashed(base) + c.file +
                                    "\"! Error no 19: Input/output error.");
        }
        close_area_list(list);
        std::filesystem::remove(board / c.file);
    }
}

TEST_F(BoardList, AreaFileForAnotherBoardType) {
    // Only AREALISTPATH changes; EXTRALISTPATH stays base + "lists\\", where Files.12 is written,
    // so the two directories can be told apart.
    cfg().system_cfg.arealist_path = "d:\\bbs\\";
    write_file(board / "lists/Files.12", "");
    struct Case {
        BoardType bbs_type, arealist_type;
        std::string file;
        int kind;
    } cases[] = {
        {BoardType::superbbs, BoardType::quickbbs, "d:\\lists\\cd1.bbs", 1},
        {BoardType::quickbbs, BoardType::proboard, "d:\\lists\\cd1.bbs", 1},
        {BoardType::proboard, BoardType::robobbs, "d:\\files\\util\\files.bbs", 1},
        {BoardType::superbbs, BoardType::wc3, "d:\\files\\util\\files.bbs", 1},
        {BoardType::remote_access, BoardType::superbbs, base + "lists\\files.12", 1},
        {BoardType::wme, BoardType::superbbs, "d:\\bbs\\filearea.12", 1},
        {BoardType::wc3, BoardType::superbbs, "d:\\lists\\cd1.bbs", 1},
        {BoardType::none, BoardType::superbbs, "d:\\lists\\cd1.bbs", 1},
    };
    // Every case starts from the same area with its own list and kind 1. The expected names show
    // that RemoteAccess takes files.12 from EXTRALISTPATH, WME takes filearea.12 in AREALISTPATH,
    // and RoboBBS and a WC3.x list both give files.bbs. Kind stays 1 in every case.
    for (const Case& c : cases) {
        AreaEntry area;
        area.number = 12;
        area.download_dir = "d:\\files\\util\\";
        area.area_file = "d:\\lists\\cd1.bbs";
        area.kind = 1;
        EXPECT_TRUE(area_file_for_bbstype(area, c.bbs_type, c.arealist_type, cfg()));
        EXPECT_EQ(area.area_file, c.file)
            << board_number(c.bbs_type) << "/" << board_number(c.arealist_type);
        EXPECT_EQ(area.kind, c.kind)
            << board_number(c.bbs_type) << "/" << board_number(c.arealist_type);
    }

    // Without a separate list the files.N rule names "files.bbs" and leaves the flag.
    AreaEntry plain;
    plain.number = 3;
    plain.download_dir = "d:\\files\\util\\";
    EXPECT_TRUE(area_file_for_bbstype(plain, BoardType::robobbs, BoardType::proboard, cfg()));
    EXPECT_EQ(plain.area_file, "d:\\files\\util\\files.bbs");
    EXPECT_EQ(plain.kind, 0);

    // A name that no longer fits a DOS path passes the area over.
    cfg().system_cfg.arealist_path = "d:\\" + std::string(70, 'p') + "\\";
    EXPECT_FALSE(area_file_for_bbstype(plain, BoardType::wme, BoardType::superbbs, cfg()));
    EXPECT_EQ(plain.download_dir, "");
    EXPECT_EQ(new_log(), squeezed("Area no 3: Path \"" + cfg().system_cfg.arealist_path +
                                  "filearea.3\" too long - area skipped!\n"));
}
