// Whole runs that kill and trash files by age, downloads, the rule lists and MAXCOUNT,
// drop missing files, and repack new archives with an archiver made of Debian's zip,
// unzip and arj: the area file, the area directory, the trash directory with its
// "files.bbs", DESCRIPT.ION and the old files list as the runs leave them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cctype>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::dos_text;
using testutil::file_exists;
using testutil::names_in;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

constexpr int64_t kNow = 734011509;  // the runs' clock: 1993-04-05 12:05:09 UTC
constexpr int64_t kDay = 86400;

using Names = std::vector<std::string>;

// A log with its wrapped lines joined again: a report wraps where the length of the
// temporary directory's name puts its words, so a test looks at it unwrapped.
std::string unwrapped(const std::string& log) {
    std::string joined;
    for (size_t i = 0; i < log.size(); ++i) {
        const size_t end = log[i] == '\r' && i + 1 < log.size() && log[i + 1] == '\n' ? i + 1 : i;
        if (log[end] == '\n' && log.compare(end + 1, 9, "         ") == 0) {
            joined += ' ';
            i = log.find_first_not_of(' ', end + 1) - 1;
            continue;
        }
        joined += log[i];
    }
    return joined;
}

// A QuickBBS board with one area "Utilities" in files/, its FILES.BBS beside the
// files, and a trash directory.
struct Board : testutil::ProgramHome {
    Board() {
        testutil::make_dirs(area);
        testutil::make_dirs(trash);
        testutil::make_dirs(root / "board");
    }
    // A listed file `days` old; not on disk when `contents` is null.
    void file(const std::string& name, int days, const std::string& descr,
              const char* contents = "x") {
        lines.push_back(descr.empty() ? name : name + " " + descr);
        if (contents != nullptr) unlisted(name, days, contents);
    }
    void rule(const std::string& name, const std::string& text) {
        write_file(home + "/" + name, text);
    }
    RunResult go() {
        if (!keep_area_file) write_file(area + "/FILES.BBS", dos_text(lines));
        write_file(root / "board/flsearch.ctl", area + " 10 Utilities\r\n");
        std::string cfg = "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE QBBS\nAREALISTPATH " + root.path() +
                          "/board\nTEXTWINDOW NO\n";
        for (const std::string& line : system) cfg += line + "\n";
        cfg += "[MAINTENANCE]\nUPDATEAREAFILE YES\nBACKUPAREAFILE NO\n";
        for (const std::string& line : maint) cfg += line + "\n";
        cfg += "[REPACK]\n";
        for (const std::string& line : repack) cfg += line + "\n";
        cfg += "[ANNOUNCE]\nCREATEMESSAGE NO\nUPDATELIST NO\n[FILELIST]\nCREATEFILELIST NO\n";
        write_file(home + "/kavrin.cfg", cfg);
        std::vector<std::string> environment{"TMPDIR", "ASAN_OPTIONS=exitcode=99",
                                             "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"};
        environment.insert(environment.end(), env.begin(), env.end());
        return run(KAVRIN_EXE, args, environment);
    }
    // The notify message goes to "notify.txt" in the home directory.
    void notify_to_file() {
        system = {"SYSOPNAME Joe Sysop", "BBSNAME Joe's Place", "BBSADDRESS 2:240/5",
                  "NOTIFYMSGTYPE TEXT", "NOTIFYMSGAREA " + home + "/notify.txt"};
    }
    std::string notify() const { return read_file(home + "/notify.txt"); }
    // A run that finds the area file as the run before left it: its exit level, its own
    // lines of the log, unwrapped, and its notify message.
    struct Seen {
        RunResult result;
        std::string log, notify;
    };
    Seen next_run() {
        const size_t logged = log().size();
        unlink((home + "/notify.txt").c_str());
        Seen seen{go(), "", ""};
        seen.log = unwrapped(log().substr(logged));
        seen.notify = notify();
        keep_area_file = true;
        return seen;
    }
    // A file on disk only, `days` old.
    void unlisted(const std::string& name, int days, const char* contents = "x") {
        const std::string path = area + "/" + name;
        write_file(path, contents);
        const int64_t time = kNow - days * kDay;
        struct utimbuf t {
            time, time
        };
        utime(path.c_str(), &t);
    }
    // The names the area file lists, in order.
    Names listed() const {
        Names names;
        std::string text = read_file(area + "/FILES.BBS");
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find("\r\n", at);
            const std::string line = text.substr(at, end - at);
            at = end == std::string::npos ? text.size() : end + 2;
            if (!line.empty() && line[0] != ' ') names.push_back(line.substr(0, line.find(' ')));
        }
        return names;
    }
    Names on_disk() const {
        Names names;
        for (const std::string& n : names_in(area)) {
            if (n != "FILES.BBS" && n != "descript.ion") names.push_back(n);
        }
        return names;
    }
    std::string log() const { return read_file(home + "/kavrin.log"); }

    std::string area = root / "files";
    std::string trash = root / "trash";
    std::vector<std::string> maint{"TRASHPATH " + trash};
    std::vector<std::string> repack;
    std::vector<std::string> lines;
    std::vector<std::string> env;  // added to the run's environment
    std::vector<std::string> args;    // the command line
    bool keep_area_file = false;      // a run finds the area file as the last one left it
    std::vector<std::string> system;  // lines of [SYSTEM]
};

struct Listed {
    const char* name;
    int days;
    const char* descr;
    bool on_disk = true;
};

}  // namespace

TEST(KillTrash, FilesGoByAgeDownloadsListsAndMaxcount) {
    struct Case {
        const char* what;
        std::vector<std::string> maint;
        std::map<std::string, std::string> rules;
        std::vector<Listed> files;
        Names kept;     // still listed, in order
        Names trashed;  // in the trash directory under their names on disk, sorted
        Names on_disk;  // left in the area, sorted
        const char* logged;
    } cases[] = {
        {"KILLFILE DAYS and DLDS: older and fewer downloads",
         {"KILLFILE DAYS 30, DLDS 2"},
         {},
         {{"OLD1.ZIP", 40, "[1] one"}, {"OLD2.ZIP", 40, "[2] two"}, {"NEW.ZIP", 30, "[0] new"}},
         {"OLD2.ZIP", "NEW.ZIP"},
         {},
         {"NEW.ZIP", "OLD2.ZIP"},
         "Reason: Less than 2 downloads in 30 days.."},
        {"a killall line of a pattern alone wins over nokill",
         {},
         {{"killall.lst", "; bad ones\r\nBAD*.ZIP\r\n"}, {"nokill.lst", "bad1.zip\r\n"}},
         {{"BAD1.ZIP", 1, "b1"}, {"GOOD.ZIP", 1, "g"}, {"BAD2.ZIP", 1, "b2"}},
         {"GOOD.ZIP"},
         {},
         {"GOOD.ZIP"},
         "Reason: File found in KILLALL.LST.."},
        {"nokill keeps a file that is due",
         {"KILLFILE DAYS 30"},
         {{"nokill.lst", "keep.zip\r\n"}},
         {{"KEEP.ZIP", 40, "k"}, {"OLD.ZIP", 40, "o"}},
         {"KEEP.ZIP"},
         {},
         {"KEEP.ZIP"},
         "SKIPPED KILLING \"keep.zip\": Found in NOKILL.LST."},
        {"trashing comes before killing",
         {"KILLFILE DAYS 30", "TRASHFILE DAYS 30"},
         {},
         {{"OLD.ZIP", 40, "o"}, {"NEW.ZIP", 2, "n"}},
         {"NEW.ZIP"},
         {"OLD.ZIP", "files.bbs"},
         {"NEW.ZIP"},
         "Trashed \"old.zip\". (Area no 1)"},
        {"a trashall line's DAYS applies to its files only",
         {},
         {{"trashall.lst", "*.ARJ, DAYS 30\r\n"}},
         {{"A.ARJ", 40, "a"}, {"B.ARJ", 10, "b"}, {"C.ZIP", 40, "c"}},
         {"B.ARJ", "C.ZIP"},
         {"A.ARJ", "files.bbs"},
         {"B.ARJ", "C.ZIP"},
         "Reason: File older than 30 days (Found in list).."},
        {"REMOVEMISSING drops missing files",
         {"KILLFILE REMOVEMISSING"},
         {},
         {{"GONE.ZIP", 1, "g", false}, {"HERE.ZIP", 1, "h"}},
         {"HERE.ZIP"},
         {},
         {"HERE.ZIP"},
         "Reason: File missing in base.."},
        {"without REMOVEMISSING a missing file stays listed",
         {"KILLFILE DAYS 1"},
         {},
         {{"GONE.ZIP", 1, "g", false}, {"HERE.ZIP", 1, "h"}},
         {"GONE.ZIP", "HERE.ZIP"},
         {},
         {"HERE.ZIP"},
         ""},
        {"MAXCOUNT 2 in trashall keeps the two newest",
         {},
         {{"trashall.lst", "LOG*.ZIP, MAXCOUNT 2\r\n"}},
         {{"LOG1.ZIP", 4, "1"},
          {"LOG2.ZIP", 1, "2"},
          {"LOG3.ZIP", 3, "3"},
          {"LOG4.ZIP", 2, "4"},
          {"OTHER.ZIP", 9, "o"}},
         {"LOG2.ZIP", "LOG4.ZIP", "OTHER.ZIP"},
         {"LOG1.ZIP", "LOG3.ZIP", "files.bbs"},
         {"LOG2.ZIP", "LOG4.ZIP", "OTHER.ZIP"},
         "Reason: Found more than maxcount=2 files.."},
        {"two MAXCOUNT 1 patterns in killall keep one file each",
         {},
         {{"killall.lst", "A*.ZIP, MAXCOUNT 1\r\nB*.ZIP,MAXCOUNT 1 ; comment\r\n"}},
         {{"A1.ZIP", 2, "a"}, {"A2.ZIP", 1, "a"}, {"B1.ZIP", 1, "b"}, {"B2.ZIP", 2, "b"}},
         {"A2.ZIP", "B1.ZIP"},
         {},
         {"A2.ZIP", "B1.ZIP"},
         "Reason: Found more than maxcount=1 files.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        for (const std::string& line : c.maint) b.maint.push_back(line);
        for (const auto& [name, text] : c.rules) b.rule(name, text);
        for (const Listed& f : c.files) b.file(f.name, f.days, f.descr, f.on_disk ? "x" : nullptr);
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(b.listed(), c.kept) << b.log();
        EXPECT_EQ(names_in(b.trash), c.trashed);
        EXPECT_EQ(b.on_disk(), c.on_disk);
        EXPECT_TRUE(contains(b.log(), c.logged)) << b.log();
    }
}

// An area whose area file the run does not rewrite (SKIPUPDATE, UPDATEAREAFILE NO,
// -A0) still loses the files its rules kill, but keeps the line of a missing file:
// REMOVEMISSING reports no removal that the area file does not show, run after run.
// An area file left alone for a NUL or Ctrl-Z byte keeps every file, killed or
// trashed by no rule, and the log and the notify message say so once a run, naming
// the byte's line. Only where the area file is written is the missing file dropped.
TEST(KillTrash, AnAreaFileLeftAsItIsGoesOnNamingWhatIsOnDisk) {
    struct Case {
        const char* what;
        std::vector<std::string> maint;
        std::vector<std::string> args;
        std::string odd_line;  // a line with a byte that keeps the area file as it is
        Names on_disk;         // after each run
        bool file_kept;        // the area file stays byte for byte
        const char* held;      // the report of work held back, once a run
    } const cases[] = {
        {"SKIPUPDATE", {"SKIPUPDATE \"Utilities\""}, {}, "", {"HERE.ZIP"}, true, nullptr},
        {"UPDATEAREAFILE NO", {"UPDATEAREAFILE NO"}, {}, "", {"HERE.ZIP"}, true, nullptr},
        {"-A0", {}, {"-A0"}, "", {"HERE.ZIP"}, true, nullptr},
        {"a NUL byte",
         {},
         {},
         std::string("ODD.TXT Odd\0text", 16),
         {"DEL.TXT", "HERE.ZIP", "ODD.TXT", "OLD.ZIP"},
         true,
         "Skipping killing/trashing area no 1: its area file holds a Ctrl-Z or NUL byte before "
         "its end (line 5) and is not rewritten!"},
        {"a Ctrl-Z byte",
         {},
         {},
         "ODD.TXT Odd\x1atext",
         {"DEL.TXT", "HERE.ZIP", "ODD.TXT", "OLD.ZIP"},
         true,
         "Skipping killing/trashing area no 1: its area file holds a Ctrl-Z or NUL byte before "
         "its end (line 5) and is not rewritten!"},
        {"an area file that is rewritten", {}, {}, "", {"HERE.ZIP"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        b.notify_to_file();
        b.maint.push_back("KILLFILE DAYS 30, REMOVEMISSING");
        for (const std::string& line : c.maint) b.maint.push_back(line);
        b.args = c.args;
        b.rule("killall.lst", "DEL.TXT\r\n");
        b.file("GONE.ZIP", 1, "Gone", nullptr);
        b.file("DEL.TXT", 1, "Del");
        b.file("OLD.ZIP", 40, "Old");
        b.file("HERE.ZIP", 1, "Here");
        if (!c.odd_line.empty()) {
            b.lines.push_back(c.odd_line);
            b.unlisted("ODD.TXT", 1);
        }
        const std::string area_file = dos_text(b.lines);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const Board::Seen seen = b.next_run();
            const std::string& log = seen.log;
            EXPECT_EQ(seen.result.exit_code, 1) << seen.result.output;
            EXPECT_EQ(b.on_disk(), c.on_disk) << log;
            EXPECT_EQ(read_file(b.area + "/FILES.BBS") == area_file, c.file_kept) << log;
            const bool dropped = !c.file_kept && run == 1;
            for (const std::string& text : {log, seen.notify}) {
                EXPECT_EQ(contains(text, "Removed \"gone.zip\". (Area no 1)"), dropped) << text;
                EXPECT_EQ(contains(text, "Reason: File missing in base.."), dropped) << text;
                if (c.held != nullptr) {
                    EXPECT_EQ(testutil::count_of(text, c.held), 1u) << text;
                }
            }
            if (!c.file_kept) {
                EXPECT_EQ(b.listed(), Names{"HERE.ZIP"});
            }
        }
    }
}

// Uploads of an area whose area file is left alone for a NUL or Ctrl-Z byte wait for a
// run that can write them into it. Each such run ends with level 2, and the log and the
// notify message say once which area's files wait and in which line the byte is, beside
// the report of the killing it holds back there.
TEST(KillTrash, UploadsWaitingForTheirAreaFileEndTheRunWithLevel2) {
    const std::string wait =
        "New files of area no 1 wait: its area file holds a Ctrl-Z or NUL byte before its end "
        "(line 2) and is not rewritten!";
    const std::string held =
        "Skipping killing/trashing area no 1: its area file holds a Ctrl-Z or NUL byte before "
        "its end (line 2) and is not rewritten!";
    for (const std::string& odd : {std::string("ODD.TXT Odd\0text", 16), std::string("\x1a\x1a.")}) {
        SCOPED_TRACE(odd);
        Board b;
        b.notify_to_file();
        b.maint.push_back("KILLFILE DAYS 30");
        b.maint.push_back("ADDNEWFILES YES");
        b.maint.push_back("IGNOREFILE files.bbs");
        b.file("FOO.ZIP", 1, "Foo");
        b.lines.push_back(odd);
        b.unlisted("ODD.TXT", 1);
        b.unlisted("NEW.ZIP", 40);
        const std::string area_file = dos_text(b.lines);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const Board::Seen seen = b.next_run();
            const std::string& log = seen.log;
            EXPECT_EQ(seen.result.exit_code, 2) << seen.result.output;
            for (const std::string& text : {log, seen.notify}) {
                EXPECT_EQ(testutil::count_of(text, wait), 1u) << text;
                EXPECT_EQ(testutil::count_of(text, held), 1u) << text;
            }
            EXPECT_TRUE(contains(log, "* 1 area(s) whose new files wait")) << log;
            EXPECT_EQ(read_file(b.area + "/FILES.BBS"), area_file);
            EXPECT_EQ(b.on_disk(), (Names{"FOO.ZIP", "NEW.ZIP", "ODD.TXT"}));
        }
    }
}

// The trash directory's "files.bbs" gets a record after what it held: date, time,
// area and reason, then the file's area-file line. DESCRIPT.ION loses the trashed
// file's line and keeps the others.
TEST(KillTrash, TrashRecordAndDescriptIon) {
    Board b;
    b.maint.push_back("TRASHFILE DAYS 30");
    b.maint.push_back("REMOVE4DOSDESCR YES");
    b.maint.push_back("USE4DOSDESCR YES");
    write_file(b.trash + "/files.bbs", "EARLIER.ZIP  trashed before\r\n");
    write_file(b.area + "/descript.ion", "old.zip An old tool\r\nnew.zip A new tool\r\n");
    b.file("OLD.ZIP", 40, "[3] An old tool");
    b.file("NEW.ZIP", 1, "A new tool");
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    // The run's clock starts at kNow and goes on: the time of day is whatever it was.
    const std::string list = std::regex_replace(
        read_file(b.trash + "/files.bbs"), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "hh:mm:ss");
    EXPECT_EQ(
        list,
        "EARLIER.ZIP  trashed before\r\n-\r\n- Trashed 05-04-93 /hh:mm:ss PM  from area no 1. "
        "(\"Utilities\")\r\n- Reason: File older than 30 days.\r\n-\r\n"
        "OLD.ZIP      [3] An old tool\r\n");
    EXPECT_EQ(read_file(b.area + "/descript.ion"), "NEW.ZIP A new tool\r\n");
    // The file keeps its name as it was on disk.
    EXPECT_EQ(read_file(b.trash + "/OLD.ZIP"), "x");
    EXPECT_EQ(b.listed(), Names{"NEW.ZIP"});
}

// A trashed file's line in the trash's "files.bbs" is an area-file line: a description
// that does not fit it is cut there, reported and counted as in the area file.
TEST(KillTrash, ATrashRecordThatCutsADescriptionReportsIt) {
    Board b;
    b.maint.push_back("TRASHFILE DAYS 30");
    std::string words;
    while (words.size() < 1014) words += "abcdefgh ";
    words.resize(1014);
    b.file("OLD.ZIP", 40, words);
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    const std::string log = unwrapped(b.log());
    EXPECT_TRUE(contains(log,
                         "File \"old.zip\" in area no 1: Description too long for the area "
                         "file - cut."))
        << log;
    EXPECT_TRUE(contains(log, "* 1 description(s) or comment line(s) cut")) << log;
    EXPECT_TRUE(contains(read_file(b.trash + "/files.bbs"), "abcdefgh")) << log;
}

// A trash that cannot happen - the file or the trash directory's name for it is a
// link, the move fails, or the trash holds the name and every numbered twin of it -
// moves nothing, records nothing and ends the run with level 2: the file stays in
// its area and listed. A "files.bbs" that is a link ends
// the run before anything is moved.
TEST(KillTrash, TrashThatFailsMovesAndRecordsNothing) {
    struct Case {
        const char* what;
        const char* link_in;  // "trash" or "files": old.zip there is a link; or null
        const char* fault;    // KAVRIN_FAULT of the run, or null
        bool trash_full;      // old.zip and old~1.zip to old~999.zip are in the trash
        const char* logged;
    } cases[] = {
        {"a link in the trash under the file's name", "trash", nullptr, false,
         "trash/old.zip\" is a link, left alone."},
        {"the file itself is a link", "files", nullptr, false,
         "files/OLD.ZIP\" is a link, left alone."},
        {"a move that fails", nullptr, "rename@OLD.ZIP:1:EPERM", false, "Unable to move \""},
        {"every name taken", nullptr, nullptr, true, "no 35: File already exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        b.maint.push_back("TRASHFILE DAYS 30");
        const std::string elsewhere = b.root / "elsewhere.txt";
        write_file(elsewhere, "mine");
        if (c.link_in != nullptr && std::string(c.link_in) == "files") {
            b.file("OLD.ZIP", 40, "old", nullptr);
            const int64_t time = kNow - 40 * kDay;
            struct utimbuf t {
                time, time
            };
            utime(elsewhere.c_str(), &t);
            ASSERT_EQ(symlink(elsewhere.c_str(), (b.area + "/OLD.ZIP").c_str()), 0);
        } else {
            b.file("OLD.ZIP", 40, "old");
        }
        // The run goes on after the failure: the next file due goes to the trash.
        b.file("OLD2.ZIP", 40, "old too");
        if (c.link_in != nullptr && std::string(c.link_in) == "trash") {
            ASSERT_EQ(symlink(elsewhere.c_str(), (b.trash + "/old.zip").c_str()), 0);
        }
        if (c.trash_full) {
            write_file(b.trash + "/old.zip", "earlier");
            for (int n = 1; n <= 999; ++n)
                write_file(b.trash + "/old~" + std::to_string(n) + ".zip", "earlier");
        }
        if (c.fault != nullptr) b.env.push_back(std::string("KAVRIN_FAULT=") + c.fault);
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, "1 file(s) not trashed, left in their area.")) << r.output;
        const std::string log = unwrapped(b.log());
        EXPECT_TRUE(contains(log, c.logged)) << log;
        EXPECT_TRUE(contains(log, "Unable to trash \"old.zip\". (Area no 1)")) << log;
        EXPECT_FALSE(contains(log, "Trashed \"old.zip\"")) << log;
        EXPECT_EQ(read_file(elsewhere), "mine");
        EXPECT_EQ(b.on_disk(), Names{"OLD.ZIP"});
        EXPECT_EQ(b.listed(), Names{"OLD.ZIP"});
        const std::string trash_list = read_file(b.trash + "/files.bbs");
        EXPECT_FALSE(contains(trash_list, "OLD.ZIP"));
        EXPECT_TRUE(contains(trash_list, "OLD2.ZIP")) << trash_list;
    }
    {
        Board b;
        b.maint.push_back("TRASHFILE DAYS 30");
        const std::string elsewhere = b.root / "elsewhere.txt";
        write_file(elsewhere, "mine");
        ASSERT_EQ(symlink(elsewhere.c_str(), (b.trash + "/files.bbs").c_str()), 0);
        b.file("OLD.ZIP", 40, "old");
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(b.log(), "trash/files.bbs\" is a link, left alone.")) << b.log();
        EXPECT_EQ(read_file(elsewhere), "mine");
        EXPECT_EQ(b.on_disk(), Names{"OLD.ZIP"});
        EXPECT_EQ(names_in(b.trash), Names{"files.bbs"});
    }
}

// A record that the trash directory's "files.bbs" cannot take ends the run, and the
// report names the list by its path.
TEST(KillTrash, AFailedWriteOfTheTrashListNamesItsPath) {
    Board b;
    b.maint.push_back("TRASHFILE DAYS 30");
    b.file("OLD.ZIP", 40, "old");
    b.env.push_back("KAVRIN_FAULT=write@trash:1:ENOSPC");
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    const std::string report =
        "Can't write \"" + b.trash + "/files.bbs\"! Error no 19: No space left on device.";
    EXPECT_TRUE(contains(unwrapped(b.log()), report)) << b.log();
}

// A backup of the area file that cannot be made (its name is a link) is an error of
// the run: the area file is written all the same, the link left alone.
TEST(KillTrash, ABackupThatCannotBeMadeIsAnError) {
    Board b;
    b.maint.push_back("BACKUPAREAFILE YES");
    b.maint.push_back("KILLFILE DAYS 30");
    const std::string elsewhere = b.root / "elsewhere.txt";
    write_file(elsewhere, "mine");
    ASSERT_EQ(symlink(elsewhere.c_str(), (b.area + "/filesbbs.bak").c_str()), 0);
    b.file("OLD.ZIP", 40, "old");
    b.file("NEW.ZIP", 1, "new");
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(contains(b.log(), "filesbbs.bak\" is a link, left")) << b.log();
    EXPECT_TRUE(contains(r.output, "1 area file(s) rewritten without a backup.")) << r.output;
    EXPECT_FALSE(contains(b.log(), "No errors")) << b.log();
    EXPECT_EQ(read_file(elsewhere), "mine");
    EXPECT_EQ(b.listed(), Names{"NEW.ZIP"});
}

// A file of the same name in the trash already (in any case) is kept: the next one
// goes in under the first free numbered name, which its record lists.
TEST(KillTrash, AnEarlierFileInTheTrashIsKept) {
    Board b;
    b.maint.push_back("TRASHFILE DAYS 30");
    write_file(b.trash + "/OLD.ZIP", "earlier");
    write_file(b.trash + "/old~1.zip", "earlier too");
    b.file("OLD.ZIP", 40, "old", "newer");
    b.file("LONGNAME.ZIP", 40, "long", "newer long");
    write_file(b.trash + "/longname.zip", "earlier long");
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(read_file(b.trash + "/OLD.ZIP"), "earlier");
    EXPECT_EQ(read_file(b.trash + "/old~1.zip"), "earlier too");
    EXPECT_EQ(read_file(b.trash + "/OLD~2.ZIP"), "newer");
    EXPECT_EQ(read_file(b.trash + "/longname.zip"), "earlier long");
    EXPECT_EQ(read_file(b.trash + "/LONGNA~1.ZIP"), "newer long");
    EXPECT_TRUE(b.listed().empty());
    const std::string list = read_file(b.trash + "/files.bbs");
    EXPECT_TRUE(contains(list, "\r\nOLD~2.ZIP    old\r\n")) << list;
    EXPECT_TRUE(contains(list, "\r\nLONGNA~1.ZIP long\r\n")) << list;
    EXPECT_TRUE(contains(b.log(), "Trashed \"old.zip\". (Area no 1)")) << b.log();
    EXPECT_TRUE(contains(b.log(), "\"old.zip\" kept in the trash as \"old~2.zip\".")) << b.log();
}

// Two files whose names differ only in case (an old listed GOOD0.ZIP and a fresh
// upload good0.zip) both match the one entry: neither is killed, trashed or
// repacked, and the warning says the file was left alone.
TEST(KillTrash, NamesThatDifferOnlyInCaseAreLeftAlone) {
    for (const char* setting : {"KILLFILE DAYS 30", "TRASHFILE DAYS 30"}) {
        SCOPED_TRACE(setting);
        Board b;
        b.maint.push_back(setting);
        b.file("GOOD0.ZIP", 40, "old", "old one");
        b.unlisted("good0.zip", 1, "fresh one");
        b.file("OTHER.ZIP", 40, "other");
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(b.listed(), Names{"GOOD0.ZIP"}) << b.log();
        EXPECT_EQ(read_file(b.area + "/GOOD0.ZIP"), "old one");
        EXPECT_EQ(read_file(b.area + "/good0.zip"), "fresh one");
        EXPECT_FALSE(file_exists(b.trash + "/good0.zip"));
        EXPECT_TRUE(contains(b.log(), "Several names in")) << b.log();
        EXPECT_TRUE(contains(b.log(), "left alone.")) << b.log();
    }
}

// A "trashall.lst" needs TRASHPATH: without one the run ends before any area is read.
TEST(KillTrash, TrashAllListWithoutTrashPath) {
    Board b;
    b.maint.clear();
    b.rule("trashall.lst", "*.ZIP\r\n");
    b.file("OLD.ZIP", 40, "old");
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(contains(b.log(), "Trashpath missing!")) << b.log();
    EXPECT_EQ(b.on_disk(), Names{"OLD.ZIP"});
    EXPECT_FALSE(file_exists(b.root / "files.bbs"));
}

namespace {

// The repacker of the tests: a script that converts an ARJ or ZIP archive into a ZIP
// with Debian's arj, unzip and zip, keeping a copy of the comment file it was given.
constexpr const char* kToZip = R"(#!/bin/sh
f="$1"; d=$(dirname "$f"); b=$(basename "$f"); base=${b%%.*}
cp "$KAVRIN/header.txt" "$KAVRIN/seen-header.txt" 2>/dev/null
w="$d/../work.$$"; mkdir "$w" && cd "$w" || exit 9
case "$b" in *.arj|*.ARJ) arj e -y "$f" >/dev/null || exit 8;; *) unzip -qq "$f" || exit 8;; esac
rm "$f"
zip -q -9 "$d/$base.zip" * || exit 7
cd .. && rm -rf "$w"
)";

// A board whose runs repack: it has an old files list, so its uploads are new.
struct RepackBoard : Board {
    RepackBoard() { write_file(home + "/kavrin.old", ""); }
    std::string script(const std::string& name, const std::string& text) {
        const std::string path = root / name;
        write_file(path, text);
        chmod(path.c_str(), 0755);
        return path;
    }
    void archive(const std::string& name, const std::string& member, const std::string& text) {
        const std::string src = root / "src";
        testutil::make_dirs(src);
        write_file(src + "/" + member, text);
        const std::string arj = testutil::find_on_path("arj");
        ASSERT_FALSE(arj.empty()) << "Debian's arj is needed";
        RunResult made =
            testutil::run_program({arj, "a", "-y", area + "/" + name, member}, {}, src);
        ASSERT_EQ(made.exit_code, 0) << made.output;
    }
};

}  // namespace

// A real conversion: ARJ to ZIP under the new name in the area file, DESCRIPT.ION and
// the old files list, with the comment file, the sizes and the totals.
TEST(Repack, AnArchiveIsConvertedUnderItsNewName) {
    RepackBoard b;
    b.maint.push_back("USE4DOSDESCR YES");
    b.maint.push_back("UPDATE4DOSDESCR ALL");
    b.repack = {"REPACKCOMMAND " + b.script("tozip", kToZip) + " %s", "REPACKEXTENSION ZIP",
                "ARCHIVEHEADER header.src", "HEADERINFO Repacked for the board"};
    write_file(b.home + "/header.src", "Welcome\r\n");
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of the readme\n";
    b.archive("FOO.ARJ", "readme.txt", text);
    write_file(b.area + "/descript.ion", "foo.arj A foo tool\r\nbar.zip A bar\r\n");
    b.lines.push_back("FOO.ARJ A foo tool");
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(read_file(b.area + "/FILES.BBS"), "FOO.ZIP      A foo tool\r\n") << b.log();
    EXPECT_EQ(b.on_disk(), Names{"FOO.zip"});
    EXPECT_EQ(read_file(b.area + "/descript.ion"), "FOO.ZIP A foo tool\r\nBAR.ZIP A bar\r\n");
    EXPECT_EQ(read_file(b.home + "/kavrin.old"), "FOO      ZIP A 1\r\n");
    EXPECT_EQ(read_file(b.home + "/seen-header.txt"),
              "Welcome\r\n\r\nRepacked for the board\r\nFOO.ZIP      A foo tool\r\n\r\n");
    EXPECT_FALSE(file_exists(b.home + "/header.txt"));
    const std::string log = b.log();
    EXPECT_TRUE(contains(log, "Repack success! New filename: \"foo.zip\".")) << log;
    EXPECT_TRUE(contains(log, "Converted    : 1")) << log;
    EXPECT_TRUE(contains(log, "Savings: ")) << log;
}

// A file that keeps its name (FOO.ZIP to ZIP) and grows: negative savings.
TEST(Repack, ALargerArchiveShowsNegativeSavings) {
    RepackBoard b;
    b.repack = {
        "REPACKCOMMAND " + b.script("grow", "#!/bin/sh\nhead -c 5000 /dev/zero > \"$1\"\n") + " %s",
        "REPACKEXTENSION ZIP"};
    b.file("FOO.ZIP", 1, "Foo", std::string(1000, 'x').c_str());
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(b.listed(), Names{"FOO.ZIP"});
    const std::string log = b.log();
    EXPECT_TRUE(contains(log, "Orig size:    1000  bytes  New size:    5000  bytes")) << log;
    EXPECT_TRUE(contains(log, "Savings:     -4000  bytes  -400%")) << log;
    EXPECT_EQ(read_file(b.home + "/kavrin.old"), "FOO      ZIP A 1\r\n");
}

// A failed repack trashes the file only where a configured level says so; a command
// that does not fit, an archiver that cannot start or is killed, a success without
// the new file and a new name that is taken never trash it: the file stays listed,
// marked as repacked.
TEST(Repack, FailuresTrashOnlyByConfiguredLevels) {
    struct Case {
        const char* what;
        const char* script;   // the archiver's body; null: a program that does not exist
        const char* command;  // arguments behind the program
        bool trashed;
        const char* logged;
        const char* also = "";  // a second line the log holds
    } cases[] = {
        {"level 3 trashes", "exit 3", "%s", true,
         "Unable to repack \"foo.arj\"! Error no 3: Bad archive."},
        {"level 4 only reports", "exit 4", "%s", false, "Error no 4: Skipped."},
        {"an unknown level trashes", "exit 7", "%s", true, "Error no 7: Unknown error code (7).."},
        {"a program that cannot start", nullptr, "%s", false,
         "Unable to repack \"foo.arj\"! Error no "},
        // A signal is no error number.
        {"an archiver killed by a signal", "kill -KILL $$", "%s", false,
         "Unable to repack \"foo.arj\": ended by signal 9.", "Shell returns errorlevel 137."},
        {"success without the new file", "exit 0", "%s", false,
         "\"foo.zip\" not found after repacking."},
        {"a new name that is taken", "touch \"$KAVRIN/ran\"", "%s", false,
         "\"foo.zip\" exists already."},
        {"a command that does not fit", "exit 3", nullptr, false, "does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RepackBoard b;
        const std::string program =
            c.script ? b.script("repacker", std::string("#!/bin/sh\n") + c.script + "\n")
                     : b.root / "missing/repacker";
        const std::string args = c.command ? c.command : "%s " + std::string(250, 'a');
        b.repack = {"REPACKCOMMAND " + program + " " + args,
                    "REPACKEXTENSION ZIP",
                    "ERRORLEVEL 3",
                    "ERRORMESSAGE Bad archive",
                    "TRASHFILE YES",
                    "ERRORLEVEL 4",
                    "ERRORMESSAGE Skipped",
                    "TRASHFILE NO"};
        b.file("FOO.ARJ", 1, "Foo");
        if (std::string(c.what) == "a new name that is taken") write_file(b.area + "/FOO.ZIP", "z");
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_TRUE(contains(b.log(), c.logged)) << b.log();
        EXPECT_TRUE(contains(b.log(), c.also)) << b.log();
        EXPECT_FALSE(contains(b.log(), "Error no -1")) << b.log();
        EXPECT_FALSE(file_exists(b.home + "/ran"));
        if (c.trashed) {
            EXPECT_TRUE(b.listed().empty());
            EXPECT_EQ(names_in(b.trash), (Names{"FOO.ARJ", "files.bbs"}));
            EXPECT_EQ(read_file(b.home + "/kavrin.old"), "");
        } else {
            EXPECT_EQ(b.listed(), Names{"FOO.ARJ"});
            EXPECT_TRUE(names_in(b.trash).empty());
            EXPECT_EQ(read_file(b.area + "/FOO.ARJ"), "x");
            EXPECT_EQ(read_file(b.home + "/kavrin.old"), "FOO      ARJ A 1\r\n");
        }
    }
}

// The archiver is never handed an archive that is a link (it would unpack what the
// link points at), nor one of two files whose names differ only in case: the warning
// says it was left alone.
TEST(Repack, ALinkOrACaseTwinIsNotRepacked) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link" : "a case twin");
        RepackBoard b;
        b.repack = {
            "REPACKCOMMAND " + b.script("repacker", "#!/bin/sh\ntouch \"$KAVRIN/ran\"\n") + " %s",
            "REPACKEXTENSION ZIP"};
        const std::string outside = b.root / "outside.arj";
        write_file(outside, "outside");
        if (link) {
            b.file("FOO.ARJ", 1, "Foo", nullptr);
            ASSERT_EQ(symlink(outside.c_str(), (b.area + "/FOO.ARJ").c_str()), 0);
        } else {
            b.file("FOO.ARJ", 1, "Foo", "listed");
            b.unlisted("foo.arj", 1, "fresh");
        }
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_FALSE(file_exists(b.home + "/ran"));
        const std::string log = b.log();
        if (link) {
            EXPECT_TRUE(contains(log, "FOO.ARJ\" is a link, left alone.")) << log;
        } else {
            EXPECT_TRUE(contains(log, "Several names in")) << log;
            EXPECT_TRUE(contains(log, "left alone.")) << log;
            EXPECT_EQ(read_file(b.area + "/FOO.ARJ"), "listed");
            EXPECT_EQ(read_file(b.area + "/foo.arj"), "fresh");
        }
        EXPECT_EQ(b.listed(), Names{"FOO.ARJ"});
        EXPECT_EQ(read_file(outside), "outside");
    }
}

// A break while the archiver runs ends the run as soon as it returns: the level that
// would trash the file is never acted on.
TEST(Repack, ABreakDuringTheArchiverTrashesNothing) {
    RepackBoard b;
    b.repack = {
        "REPACKCOMMAND " + b.script("repacker", "#!/bin/sh\nkill -INT $PPID\nexit 3\n") + " %s",
        "REPACKEXTENSION ZIP", "ERRORLEVEL 3", "TRASHFILE YES"};
    b.file("FOO.ARJ", 1, "Foo");
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 5) << r.output;
    EXPECT_EQ(b.on_disk(), Names{"FOO.ARJ"});
    EXPECT_TRUE(names_in(b.trash).empty());
    EXPECT_EQ(b.listed(), Names{"FOO.ARJ"});
}

// An area whose area file the run leaves as it is (SKIPUPDATE, UPDATEAREAFILE NO, an
// area file holding a NUL byte) is not repacked: the area file would go on naming the
// archive under its old name, and the converted one would be added anew on every run.
// The log says so once a run; after each run the area file and the disk agree.
TEST(Repack, AnAreaWhoseAreaFileIsLeftAloneIsNotRepacked) {
    struct Case {
        const char* maint;
        std::string line;  // a second line of the area file
        const char* report;
    } const cases[] = {
        {"SKIPUPDATE \"Utilities\"", "BAR.TXT Bar",
         "Skipping repacking area no 1: its area file is not rewritten (SKIPUPDATE)!"},
        {"UPDATEAREAFILE NO", "BAR.TXT Bar",
         "No area is repacked: the area files are not rewritten (UPDATEAREAFILE NO)."},
        {"UPDATEAREAFILE YES", std::string("BAR.TXT Bar\0x", 13),
         "Skipping repacking area no 1: its area file holds a Ctrl-Z or NUL byte before its "
         "end (line 2) and is not rewritten!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maint);
        RepackBoard b;
        b.maint.push_back(c.maint);
        b.maint.push_back("ADDNEWFILES YES");
        b.maint.push_back("IGNOREFILE files.bbs");
        b.repack = {
            "REPACKCOMMAND " + b.script("rename", "#!/bin/sh\nmv \"$1\" \"${1%.*}.ZIP\"\n") + " %s",
            "REPACKEXTENSION ZIP"};
        b.file("FOO.ARJ", 1, "Foo");
        b.lines.push_back(c.line);
        b.unlisted("BAR.TXT", 1);
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            const size_t before = b.log().size();
            RunResult r = b.go();
            EXPECT_EQ(r.exit_code, 1) << r.output;
            const std::string log = unwrapped(b.log().substr(before));
            EXPECT_EQ(testutil::count_of(log, c.report), 1u) << log;
            EXPECT_FALSE(contains(log, "File added")) << log;
            EXPECT_EQ(b.on_disk(), (Names{"BAR.TXT", "FOO.ARJ"}));
            EXPECT_EQ(b.listed(), (Names{"FOO.ARJ", "BAR.TXT"}));
        }
    }
}

// A repack whose area file is then not written is taken back: the original archive
// comes back under its name, the new one goes, and the old files list records the
// original as not repacked. A run killed at any step from keeping the original aside
// to putting the area file in place leaves what the next run finishes or takes back
// by what the area file names. After every run the area file names what is on disk,
// and the next run converts the archive once at most, adds nothing as an upload and
// keeps its description.
TEST(Repack, AnAreaFileThatIsNotWrittenLeavesTheOriginalInPlace) {
    const std::string killed_by_archiver = std::string(kToZip) + "kill -KILL $PPID\n";
    constexpr int kKilled = 128 + 9;  // the exit level of a run killed by SIGKILL
    const char* const kTakenBack =
        "Repack of \"foo.arj\" to \"foo.zip\" taken back: the area file was not written. (Area "
        "no 1)";
    const char* const kLaterTakenBack =
        "Repack of \"foo.arj\" to \"foo.zip\", left open by an earlier run, taken back. (Area no 1)";
    const char* const kLaterFinished =
        "Repack of \"foo.arj\" to \"foo.zip\", left open by an earlier run, finished. (Area no 1)";
    struct Case {
        const char* what;
        std::string faults;        // KAVRIN_FAULT of the first run
        std::string script;        // the archiver of the first run
        int level;                 // the first run's exit level
        const char* listed;        // the area file after the first run
        const char* old_list;      // kavrin.old after the first run
        bool repacked_next;        // the next run converts the archive
        const char* told;          // what became of the repack, in the log of either run
    } const cases[] = {
        {"the area file cannot be opened for writing", "open@files.bbs:2:EACCES", kToZip, 2,
         "FOO.ARJ A foo tool\r\n", "FOO      ARJ AR 1\r\n", true, kTakenBack},
        {"the disk is full", "write@files.bbs:1:ENOSPC", kToZip, 2, "FOO.ARJ A foo tool\r\n", "",
         true, kTakenBack},
        {"killed as the repack is noted", "write@.kavrin-repack:1:KILL", kToZip, kKilled,
         "FOO.ARJ A foo tool\r\n", "", true, ""},
        {"killed as the archiver ends", "", killed_by_archiver, kKilled, "FOO.ARJ A foo tool\r\n", "",
         true, kLaterTakenBack},
        {"killed as the area file is put in place", "rename@files.bbs:1:KILL", kToZip, kKilled,
         "FOO.ARJ A foo tool\r\n", "", true, kLaterTakenBack},
        // (The copy's name is removed once before the copy is made.)
        {"killed once the area file is in place", "remove@.kavrin-keep.FOO.ARJ:2:KILL", kToZip,
         kKilled, "FOO.ZIP      A foo tool\r\n", "", false, kLaterFinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RepackBoard b;
        b.maint.push_back("ADDNEWFILES YES");
        b.maint.push_back("IGNOREFILE files.bbs");
        b.repack = {"REPACKCOMMAND " + b.script("tozip", c.script) + " %s", "REPACKEXTENSION ZIP"};
        b.archive("FOO.ARJ", "readme.txt", "the readme\n");
        b.lines.push_back("FOO.ARJ A foo tool");
        b.env = {"KAVRIN_FAULT=" + c.faults};
        RunResult first = b.go();
        EXPECT_EQ(first.exit_code, c.level) << first.output << b.log();
        EXPECT_EQ(read_file(b.area + "/FILES.BBS"), c.listed);
        EXPECT_EQ(read_file(b.home + "/kavrin.old"), c.old_list);
        // A run that ends by itself leaves the area file naming what is on disk, and
        // nothing else there; a killed one leaves that to the next run.
        if (c.level != kKilled) {
            Names on_disk = b.on_disk();
            for (std::string& name : on_disk) {
                for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            }
            EXPECT_EQ(on_disk, b.listed()) << b.log();
        }

        b.keep_area_file = true;
        b.env.clear();
        b.script("tozip", kToZip);
        const size_t logged = b.log().size();
        RunResult next = b.go();
        EXPECT_EQ(next.exit_code, 1) << next.output;
        const std::string log = b.log().substr(logged);
        EXPECT_EQ(contains(log, "Repacking \"foo.arj\""), c.repacked_next) << log;
        EXPECT_FALSE(contains(log, "File added")) << log;
        EXPECT_EQ(read_file(b.area + "/FILES.BBS"), "FOO.ZIP      A foo tool\r\n") << log;
        EXPECT_EQ(names_in(b.area), (Names{"FILES.BBS", "FOO.zip"}));
        EXPECT_EQ(read_file(b.home + "/kavrin.old"), "FOO      ZIP A 1\r\n");
        EXPECT_TRUE(contains(unwrapped(b.log()), c.told)) << b.log();
    }
}
