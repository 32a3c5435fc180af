// Whole runs that kill and trash files by age, downloads, the rule lists and MAXCOUNT,
// drop missing files, and repack new archives with an archiver made of Debian's zip,
// unzip and arj: the area file, the area directory, the trash directory with its
// "files.bbs", DESCRIPT.ION and the old files list as the runs leave them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <map>
#include <string>
#include <vector>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::file_exists;
using testutil::names_in;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

constexpr int64_t kNow = 734011509;  // the runs' clock: 1993-04-05 12:05:09 UTC
constexpr int64_t kDay = 86400;

using Names = std::vector<std::string>;

std::string dos_text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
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
        if (contents == nullptr) return;
        const std::string path = area + "/" + name;
        write_file(path, contents);
        const int64_t time = kNow - days * kDay;
        struct utimbuf t {
            time, time
        };
        utime(path.c_str(), &t);
    }
    void rule(const std::string& name, const std::string& text) {
        write_file(home + "/" + name, text);
    }
    RunResult go() {
        write_file(area + "/FILES.BBS", dos_text(lines));
        write_file(root / "board/flsearch.ctl", area + " 10 Utilities\r\n");
        std::string cfg = "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE QBBS\nAREALISTPATH " + root.path() +
                          "/board\nTEXTWINDOW NO\n[MAINTENANCE]\nUPDATEAREAFILE YES\n"
                          "BACKUPAREAFILE NO\n";
        for (const std::string& line : maint) cfg += line + "\n";
        cfg += "[REPACK]\n";
        for (const std::string& line : repack) cfg += line + "\n";
        cfg += "[ANNOUNCE]\nCREATEMESSAGE NO\nUPDATELIST NO\n[FILELIST]\nCREATEFILELIST NO\n";
        write_file(home + "/kavrin.cfg", cfg);
        return run(
            KAVRIN_EXE, {},
            {"TMPDIR", "ASAN_OPTIONS=exitcode=99", "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"});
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
        Names trashed;  // in the trash directory, sorted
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
         {"files.bbs", "old.zip"},
         {"NEW.ZIP"},
         "Trashed \"old.zip\". (Area no 1)"},
        {"a trashall line's DAYS applies to its files only",
         {},
         {{"trashall.lst", "*.ARJ, DAYS 30\r\n"}},
         {{"A.ARJ", 40, "a"}, {"B.ARJ", 10, "b"}, {"C.ZIP", 40, "c"}},
         {"B.ARJ", "C.ZIP"},
         {"a.arj", "files.bbs"},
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
         {"files.bbs", "log1.zip", "log3.zip"},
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
    EXPECT_EQ(read_file(b.trash + "/files.bbs"),
              "EARLIER.ZIP  trashed before\r\n-\r\n- Trashed 05-04-93/12:05:09 PM from area no 1. "
              "(\"Utilities\")\r\n- Reason: File older than 30 days.\r\n-\r\n"
              "OLD.ZIP      [3] An old tool\r\n");
    EXPECT_EQ(read_file(b.area + "/descript.ion"), "NEW.ZIP A new tool\r\n");
    EXPECT_EQ(read_file(b.trash + "/old.zip"), "x");
    EXPECT_EQ(b.listed(), Names{"NEW.ZIP"});
}

// A link in the trash directory under the file's name is left alone: the move fails
// and says so, the file stays in the area, its entry goes. A "files.bbs" that is a
// link ends the run before anything is moved.
TEST(KillTrash, LinksInTheTrashDirectoryAreLeftAlone) {
    {
        Board b;
        b.maint.push_back("TRASHFILE DAYS 30");
        const std::string elsewhere = b.root / "elsewhere.txt";
        write_file(elsewhere, "mine");
        ASSERT_EQ(symlink(elsewhere.c_str(), (b.trash + "/old.zip").c_str()), 0);
        b.file("OLD.ZIP", 40, "old");
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_TRUE(contains(b.log(), "trash\\old.zip\" is a link, left alone.")) << b.log();
        EXPECT_EQ(read_file(elsewhere), "mine");
        EXPECT_EQ(b.on_disk(), Names{"OLD.ZIP"});
        EXPECT_TRUE(b.listed().empty());
        EXPECT_TRUE(contains(read_file(b.trash + "/files.bbs"), "OLD.ZIP      old\r\n"));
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
        EXPECT_TRUE(contains(b.log(), "trash\\files.bbs\" is a link, left alone.")) << b.log();
        EXPECT_EQ(read_file(elsewhere), "mine");
        EXPECT_EQ(b.on_disk(), Names{"OLD.ZIP"});
        EXPECT_EQ(names_in(b.trash), Names{"files.bbs"});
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
