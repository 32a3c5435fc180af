// Whole runs that complete descriptions: from archives made here with Debian's zip and
// arj and unpacked by them, from DESCRIPT.ION, the comment list and picture headers;
// files added from the area's directory; what the area file, DESCRIPT.ION and the log
// hold afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::count_of;
using testutil::dos_text;
using testutil::file_exists;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

// A QuickBBS board with one area "Utilities" in the directory `dir` below the root
// (mapped as drive D:), its area file FILES.BBS beside the files. The run's temporary
// directory has a blank in its name.
class Board {
  public:
    explicit Board(std::string dir = "files") : dir_(std::move(dir)) {
        testutil::make_dirs(home());
        testutil::make_dirs(root_ / "work dir");
        testutil::make_dirs(root_ / "board");
        testutil::make_dirs(area_dir());
        maint("UPDATEAREAFILE YES");
        maint("BACKUPAREAFILE NO");
    }
    Board& maint(const std::string& line) {
        maint_.push_back(line);
        return *this;
    }
    Board& system(const std::string& line) {
        system_.push_back(line);
        return *this;
    }
    // A line of [FILELIST]; without any, no list is made.
    Board& filelist(const std::string& line) {
        filelist_.push_back(line);
        return *this;
    }
    std::string home() const { return root_ / "home"; }
    std::string area_dir() const { return root_ / dir_; }
    std::string area_path(const std::string& name) const { return area_dir() + "/" + name; }
    void area_file(const std::vector<std::string>& lines) {
        write_file(area_path("FILES.BBS"), dos_text(lines));
    }
    std::string area_file() const { return read_file(area_path("FILES.BBS")); }
    std::string log() const { return read_file(home() + "/kavrin.log"); }
    std::string work_root() const { return root_ / "work dir"; }

    // An archive in the area made by `program` ("zip" or "arj") of the files given
    // as name and contents.
    void archive(const std::string& program, const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& members) {
        const std::string src = root_ / "src";
        testutil::make_dirs(src);
        const std::string found = testutil::find_on_path(program);
        ASSERT_FALSE(found.empty()) << program << " is needed";
        std::vector<std::string> argv;
        if (program == "zip") {
            argv = {found, "-q", "-y", area_path(name)};
        } else {
            argv = {found, "a", "-y", area_path(name)};
        }
        for (const auto& [member, contents] : members) {
            if (contents.rfind("->", 0) == 0) {
                ASSERT_EQ(symlink(contents.substr(2).c_str(), (src + "/" + member).c_str()), 0);
            } else {
                write_file(src + "/" + member, contents);
            }
            argv.push_back(member);
        }
        RunResult made = testutil::run_program(argv, {}, src);
        ASSERT_EQ(made.exit_code, 0) << made.output;
        for (const auto& member : members) unlink((src + "/" + member.first).c_str());
    }

    // A run with the failures `faults` armed (KAVRIN_FAULT), none when empty.
    RunResult run(const std::string& faults = "") {
        std::string cfg = "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE QBBS\nAREALISTPATH d:\\board\n";
        for (const std::string& line : system_) cfg += line + "\n";
        cfg += "[MAINTENANCE]\n";
        for (const std::string& line : maint_) cfg += line + "\n";
        cfg += "[ANNOUNCE]\nCREATEMESSAGE NO\nUPDATELIST NO\n[FILELIST]\n";
        if (filelist_.empty()) cfg += "CREATEFILELIST NO\n";
        for (const std::string& line : filelist_) cfg += line + "\n";
        write_file(home() + "/kavrin.cfg", cfg);
        std::string dos_dir = "D:\\" + dir_;
        for (char& c : dos_dir) c = c == '/' ? '\\' : c;
        write_file(root_ / "board/flsearch.ctl", dos_dir + " 10 Utilities\r\n");
        return testutil::run_program(
            {KAVRIN_EXE},
            {"KAVRIN=" + home(), "TMP=" + root_ / "work dir", "TEMP", "TMPDIR", "TZ=UTC",
             "LC_ALL=C", "TERM=dumb", "SBBS", "QBBS", "PB", "RA", "KAVRIN_DRIVE_D=" + root_.path(),
             testutil::kRunNow, testutil::kRunClockFrozen, "ASAN_OPTIONS=exitcode=99",
             "UBSAN_OPTIONS=exitcode=99:halt_on_error=1",
             faults.empty() ? "KAVRIN_FAULT" : "KAVRIN_FAULT=" + faults},
            root_.path());
    }

  private:
    testutil::TempDir root_;
    std::string dir_;
    std::vector<std::string> system_;
    std::vector<std::string> maint_;
    std::vector<std::string> filelist_;
};

const char kUnzipAll[] = "UNPACKCOMMAND zip,unzip -C -j -o -qq %archive% -d %temppath%";
const char kUnzipNamed[] =
    "UNPACKCOMMAND zip,unzip -C -j -o -qq %archive% %descrfiles% -d %temppath%";
const char kArjAll[] = "UNPACKCOMMAND arj,arj e -y %archive% %temppath%";

// No work directory of an archive lookup stays behind.
void expect_no_work_left(const Board& board) {
    EXPECT_TRUE(testutil::names_in(board.work_root()).empty());
}

}  // namespace

// A ZIP and an ARJ give the descriptions of a listed file and of an added one; the
// area file gets them and the log names where they came from. The work directory's
// path holds a blank: every path stays one argument.
TEST(Descriptions, ArchivesGiveTheirDescriptionFiles) {
    Board board;
    board.maint(kUnzipAll).maint(kArjAll);
    board.maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz, desc.sdi");
    board.maint("ADDNEWFILES YES").maint("IGNOREFILE files.bbs").maint("AUTOWRAP NONE");
    board.archive("zip", "FOO.ZIP",
                  {{"FILE_ID.DIZ", "Foo tool from the zip\r\nline two\r\n"}, {"foo.exe", "MZ"}});
    board.archive("arj", "bar.arj", {{"file_id.diz", "Bar tool from the arj\r\n"}});
    board.area_file({"FOO.ZIP"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.area_file(),
              dos_text({"FOO.ZIP      Foo tool from the zip", std::string(34, ' ') + "line two",
                        "BAR.ARJ      Bar tool from the arj"}))
        << board.log();
    const std::string log = board.log();
    EXPECT_TRUE(contains(log, "Description (\"file_id.diz\") added to \"foo.zip\": Foo tool"));
    EXPECT_TRUE(contains(log, "File added: \"bar.arj\". (Area no 1)"));
    EXPECT_TRUE(contains(log, "Description (\"file_id.diz\") added to \"bar.arj\": Bar tool"));
    EXPECT_TRUE(contains(log, "Shell returns errorlevel 0."));
    EXPECT_TRUE(contains(log, "Files added:     1         Total:          1")) << log;
    expect_no_work_left(board);
}

// An unpacker that fails (unzip ends with 11 when a named file is missing from the
// archive) or cannot be started gives no description: MISSINGDESCR, and the log and
// the notify log say which file's unpacker failed and how, at every LOGLEVEL.
TEST(Descriptions, AFailedUnpackGivesMissingDescr) {
    struct Case {
        std::string command;
        const char* why;
    } const cases[] = {
        {kUnzipNamed, "errorlevel 11"},
        {"UNPACKCOMMAND zip,/nonexistent/unzip %archive% -d %temppath%",
         "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Board board;
        board.maint(c.command).maint("USEFILE_ID MISSING");
        board.maint("DESCRFILENAME file_id.diz,desc.sdi").maint("MISSINGDESCR Nothing found");
        board.system("LOGLEVEL NORMAL").system("NOTIFYMSGTYPE TEXT");
        board.system("NOTIFYMSGAREA " + board.home() + "/notify.txt");
        board.archive("zip", "FOO.ZIP", {{"FILE_ID.DIZ", "From the zip\r\n"}});
        board.area_file({"FOO.ZIP"});
        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(board.area_file(), dos_text({"FOO.ZIP      Nothing found"}));
        const std::string report =
            "Unable to unpack \"foo.zip\". (Area no 1): " + std::string(c.why) + ".";
        EXPECT_TRUE(contains(board.log(), report)) << board.log();
        EXPECT_FALSE(contains(board.log(), "Shell returns errorlevel")) << board.log();
        EXPECT_TRUE(contains(read_file(board.home() + "/notify.txt"), report + "\r\n"));
        expect_no_work_left(board);
    }
}

// An archive is unpacked once a run: the pass of a further file list takes what the
// main pass found, a description or a failure, though the area file, left as it is,
// still lacks it. The failure is reported once.
TEST(Descriptions, AnArchiveIsUnpackedOnceARun) {
    Board board;
    board.maint(kUnzipAll).maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz");
    board.maint("UPDATEAREAFILE NO");
    for (const char* line :
         {"CREATEFILELIST YES", "ALLFILESLIST all1.txt", "NEWFILESLIST", "INFOFILE", "LISTHEADER",
          "LISTFOOTER", "LISTNO 2", "ALLFILESLIST all2.txt"})
        board.filelist(line);
    board.archive("zip", "FOO.ZIP", {{"FILE_ID.DIZ", "Foo from the zip\r\n"}});
    write_file(board.area_path("BAD.ZIP"), "not a zip");
    board.area_file({"FOO.ZIP", "BAD.ZIP"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    const std::string log = board.log();
    EXPECT_EQ(count_of(log, "Executing"), 2u) << log;
    EXPECT_EQ(count_of(log, "Unable to unpack \"bad.zip\""), 1u) << log;
    EXPECT_EQ(count_of(log, "Description (\"file_id.diz\") added to \"foo.zip\""), 1u) << log;
    for (const char* list : {"all1.txt", "all2.txt"}) {
        const std::string text = read_file(board.home() + "/" + list);
        EXPECT_TRUE(contains(text, "Foo from the zip")) << list << "\n" << text;
    }
    EXPECT_EQ(board.area_file(), dos_text({"FOO.ZIP", "BAD.ZIP"}));
    expect_no_work_left(board);
}

// USEFILE_ID ALWAYS takes the archive's text over the area file's for a file that the
// old files list does not know.
TEST(Descriptions, UseFileIdAlwaysPrefersTheArchive) {
    Board board;
    board.maint(kUnzipAll).maint("USEFILE_ID ALWAYS").maint("DESCRFILENAME file_id.diz");
    board.archive("zip", "FOO.ZIP", {{"file_id.diz", "New text\r\n"}});
    board.area_file({"FOO.ZIP      Old text"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.area_file(), dos_text({"FOO.ZIP      New text"}));

    // Once the old files list holds the file, its own description stays; a missing
    // one is still taken from the archive.
    write_file(board.home() + "/kavrin.old", "FOO      ZIP  1\r\nBAR      ZIP  1\r\n");
    board.archive("zip", "BAR.ZIP", {{"file_id.diz", "Bar text\r\n"}});
    board.area_file({"FOO.ZIP      Old text", "BAR.ZIP"});
    r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.area_file(), dos_text({"FOO.ZIP      Old text", "BAR.ZIP      Bar text"}));
}

// A description file that the archive holds as a link is never read: the text it
// points at stays out of the area file, and the link goes with the work directory.
TEST(Descriptions, ALinkedDescriptionFileIsNotRead) {
    Board board;
    const std::string secret = board.home() + "/secret.txt";
    write_file(secret, "SECRET\r\n");
    board.maint(kUnzipAll).maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz");
    board.archive("zip", "FOO.ZIP", {{"file_id.diz", "->" + secret}});
    board.area_file({"FOO.ZIP"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.area_file(), dos_text({"FOO.ZIP      No description available"}));
    EXPECT_FALSE(contains(board.area_file(), "SECRET"));
    EXPECT_EQ(read_file(secret), "SECRET\r\n");
    expect_no_work_left(board);
}

// The archive that is unpacked is the file the entry was judged by: of GOOD.ZIP
// (listed) and good.zip (a fresh upload) the listed one. A data file that is a link
// is never unpacked: what it points at lies outside the board.
TEST(Descriptions, TheUnpackedFileIsTheListedOneAndNeverALink) {
    {
        Board board;
        board.maint(kUnzipAll).maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz");
        board.archive("zip", "GOOD.ZIP", {{"file_id.diz", "The listed one\r\n"}});
        board.archive("zip", "good.zip", {{"file_id.diz", "The fresh one\r\n"}});
        board.area_file({"GOOD.ZIP"});
        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(board.area_file(), dos_text({"GOOD.ZIP     The listed one"})) << board.log();
    }
    {
        Board board;
        board.maint(kUnzipAll).maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz");
        board.archive("zip", "OUT.ZIP", {{"file_id.diz", "From outside\r\n"}});
        const std::string outside = board.home() + "/out.zip";
        ASSERT_EQ(rename(board.area_path("OUT.ZIP").c_str(), outside.c_str()), 0);
        ASSERT_EQ(symlink(outside.c_str(), board.area_path("FOO.ZIP").c_str()), 0);
        board.area_file({"FOO.ZIP"});
        RunResult r = board.run();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(board.area_file(), dos_text({"FOO.ZIP      No description available"}))
            << board.log();
        EXPECT_FALSE(contains(board.log(), "Executing")) << board.log();
        EXPECT_TRUE(file_exists(outside));
    }
}

// An unpacker ended by a signal is logged with the level a shell gives it, 128 and
// the signal's number, then reported once as the unpack that failed, with the signal.
TEST(Descriptions, AnUnpackerEndedByASignal) {
    Board board;
    const std::string unpacker = board.home() + "/unpacker";
    write_file(unpacker, "#!/bin/sh\nkill -KILL $$\n");
    chmod(unpacker.c_str(), 0755);
    board.maint("UNPACKCOMMAND zip," + unpacker + " %archive% %temppath%");
    board.maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz");
    board.archive("zip", "FOO.ZIP", {{"file_id.diz", "From the zip\r\n"}});
    board.area_file({"FOO.ZIP"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    // Long lines are wrapped in the log.
    const std::string log = testutil::squeezed(board.log());
    const size_t level = log.find("Shellreturnserrorlevel137.");
    EXPECT_NE(level, std::string::npos) << log;
    EXPECT_LT(level, log.find("Unabletounpack\"foo.zip\".(Areano1):endedbysignal9.")) << log;
    EXPECT_EQ(testutil::count_of(log, "signal9"), 1u) << log;
    expect_no_work_left(board);
}

// An unpacked file that cannot be removed is reported once, with its error; the
// unpacker's directory it keeps is no failure of its own. The run's end removes both.
TEST(Descriptions, AnUnpackedFileThatCannotBeRemovedIsReportedOnce) {
    Board board;
    board.maint(kUnzipAll).maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz");
    board.archive("zip", "FOO.ZIP", {{"file_id.diz", "From the zip\r\n"}});
    board.area_file({"FOO.ZIP"});
    RunResult r = board.run("remove@file_id.diz:1:EIO");
    EXPECT_EQ(board.area_file(), dos_text({"FOO.ZIP      From the zip"})) << r.output;
    // Long lines are wrapped in the log.
    const std::string log = testutil::squeezed(board.log());
    EXPECT_EQ(testutil::count_of(log, "Unabletoremove"), 1u) << log;
    EXPECT_TRUE(contains(log, "file_id.diz\"!Errorno19:Input/outputerror.")) << log;
    expect_no_work_left(board);
}

// DESCRIPT.ION gives descriptions (a pattern line too), takes the lines of the others,
// and is never added as a file; the comment list with its ";" comments comes next;
// IGNOREFILE keeps files out; the counters are summed into the area and the run.
TEST(Descriptions, DescriptIonCommentListAndAddedFiles) {
    Board board;
    board.maint("USE4DOSDESCR YES").maint("UPDATE4DOSDESCR ALL").maint("ADDNEWFILES YES");
    board.maint("IGNOREFILE *.bak, files.bbs").maint("AUTOWRAP NONE");
    write_file(board.area_path("descript.ion"), "foo.zip Foo from 4DOS\r\nq*.zip Q files\r\n");
    write_file(board.home() + "/comment.lst", "bar.zip Bar; a comment\r\n");
    for (const char* name : {"FOO.ZIP", "BAR.ZIP", "QUX.ZIP", "NEW.ZIP", "OLD.BAK", "-DASH.ZIP"})
        write_file(board.area_path(name), "x");
    board.area_file({"FOO.ZIP", "BAR.ZIP      [3] ", "QUX.ZIP      [4] Qux"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.area_file(),
              dos_text({"FOO.ZIP      Foo from 4DOS", "BAR.ZIP      [3] Bar",
                        "QUX.ZIP      [4] Qux", "NEW.ZIP      No description available"}));
    EXPECT_EQ(read_file(board.area_path("descript.ion")),
              "foo.zip Foo from 4DOS\r\nq*.zip Q files\r\nbar.zip Bar\r\nqux.zip Qux\r\n");
    const std::string log = board.log();
    EXPECT_TRUE(testutil::holds_report(log, "-DASH.ZIP) in area no 1 passed over: a name starting "
                                            "with \"-\" reads back as a comment."))
        << log;
    EXPECT_TRUE(contains(log, "Downloads:       7         Total:          7")) << log;
    EXPECT_TRUE(contains(log, "Files added:     1         Total:          1")) << log;

    // The second run finds nothing to add or append.
    r = board.run();
    EXPECT_EQ(read_file(board.area_path("descript.ion")),
              "foo.zip Foo from 4DOS\r\nq*.zip Q files\r\nbar.zip Bar\r\nqux.zip Qux\r\n");
}

// With UPDATE4DOSDESCR NEW a missing DESCRIPT.ION is created hidden; a final Ctrl-Z of
// an existing one is dropped before lines are appended, so they are read next time.
TEST(Descriptions, DescriptIonCreatedAndAppendedBehindItsCtrlZ) {
    Board board;
    board.maint("UPDATE4DOSDESCR NEW").maint("ADDNEWFILES YES").maint("IGNOREFILE files.bbs");
    write_file(board.area_path("FOO.ZIP"), "x");
    board.area_file({"FOO.ZIP      Foo"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(contains(board.log(), "Created \"descript.ion\" for area no 1.")) << board.log();
    EXPECT_EQ(board.area_file(), dos_text({"FOO.ZIP      Foo"}));  // not added as a file

    Board ctrl_z;
    ctrl_z.maint("USE4DOSDESCR YES").maint("UPDATE4DOSDESCR ALL");
    write_file(ctrl_z.area_path("FOO.ZIP"), "x");
    write_file(ctrl_z.area_path("BAR.ZIP"), "x");
    write_file(ctrl_z.area_path("descript.ion"), "bar.zip Bar\r\n\x1a");
    ctrl_z.area_file({"FOO.ZIP      Foo", "BAR.ZIP"});
    ctrl_z.run();
    ctrl_z.run();
    EXPECT_EQ(read_file(ctrl_z.area_path("descript.ion")), "bar.zip Bar\r\nfoo.zip Foo\r\n");
    EXPECT_EQ(ctrl_z.area_file(), dos_text({"FOO.ZIP      Foo", "BAR.ZIP      Bar"}));
}

// Picture headers give the info text in front of the description.
TEST(Descriptions, GraphicsInfoFromGifAndPcxHeaders) {
    Board board;
    board.maint("ADDGRAPHINFO YES").maint("AUTOWRAP NONE");
    std::string gif = "GIF89a";
    gif += std::string("\x80\x02\xe0\x01\x07", 5) + std::string(59, '\0');
    write_file(board.area_path("PIC.GIF"), gif);
    std::string pcx(128, '\0');
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[8] = char(0x1f), pcx[9] = 3;    // x max 799
    pcx[10] = char(0x57), pcx[11] = 2;  // y max 599
    write_file(board.area_path("PIC.PCX"), pcx);
    board.area_file({"PIC.GIF      A picture", "PIC.PCX"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(board.area_file(), dos_text({"PIC.GIF      GIF 89a, (640*480*256) A picture",
                                           "PIC.PCX      PCX V3.0, (800*600*256) VGA"}));
}

// Descriptions too long for the area file, from the area file itself, from an archive
// and from DESCRIPT.ION (whose lines hold 254 characters as read), are cut as the area
// file is rewritten: each is named in the log and the
// notify log, and the run's summary counts them as a warning that leaves the exit
// level as it is. What was written fits, and the next run has nothing to report.
TEST(Descriptions, DescriptionsCutToFitTheAreaFileAreReported) {
    Board board;
    board.system("NOTIFYMSGTYPE TEXT").system("NOTIFYMSGAREA d:\\home\\notify.txt");
    board.maint(kUnzipAll).maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz");
    board.maint("USE4DOSDESCR YES");
    std::string words;
    while (words.size() < 1100) words += "abcdefgh ";
    std::string diz;
    for (int i = 0; i < 60; ++i) diz += "line " + std::to_string(i + 10) + " of a long text\r\n";
    board.archive("zip", "BAR.ZIP", {{"file_id.diz", diz}});
    write_file(board.area_path("FOO.ZIP"), "x");
    write_file(board.area_path("QUX.ZIP"), "x");
    write_file(board.area_path("BAZ.ZIP"), "x");
    write_file(board.area_path("descript.ion"), "baz.zip " + words.substr(0, 300) + "\r\n");
    board.area_file({"FOO.ZIP " + words, "BAR.ZIP", "QUX.ZIP Fits", "BAZ.ZIP"});
    RunResult r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    const std::string summary =
        "* 3 description(s) or comment line(s) cut to fit the area file, named in the log.";
    const std::string log = board.log();
    EXPECT_TRUE(contains(log, summary)) << log;
    EXPECT_TRUE(contains(r.output, "No errors, no message(s) created.")) << r.output;
    const std::string notify = read_file(board.home() + "/notify.txt");
    for (const char* name : {"foo.zip", "bar.zip", "baz.zip"}) {
        SCOPED_TRACE(name);
        // The log wraps the report behind "area file".
        const std::string report = std::string("File \"") + name +
                                   "\" in area no 1: Description too long for the area file - cut.";
        EXPECT_TRUE(contains(log, report.substr(0, report.size() - 6))) << log;
        EXPECT_EQ(notify.find(report), notify.rfind(report)) << notify;
        EXPECT_NE(notify.find(report), std::string::npos) << notify;
    }
    EXPECT_FALSE(contains(notify, "qux.zip")) << notify;

    const std::string written = board.area_file();
    r = board.run();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_FALSE(contains(r.output, "cut to fit")) << r.output;
    EXPECT_EQ(board.area_file(), written);
}

namespace {

// Where each of `reports` stands in `text` (npos for one it lacks), found wherever the
// log wrapped it.
std::vector<size_t> places_of(const std::string& text, const std::vector<std::string>& reports) {
    const std::string squeezed_text = testutil::squeezed(text);
    std::vector<size_t> places;
    for (const std::string& report : reports)
        places.push_back(squeezed_text.find(testutil::squeezed(report)));
    return places;
}

// Two uploads: A.ZIP, described by its FILE_ID.DIZ, and B.GIF, described by
// DESCRIPT.ION and given its picture's info; GONE.ZIP is listed, on disk and in the
// kill list. The notify message is a text file.
Board& uploads_board(Board& board) {
    board.maint("ADDNEWFILES YES").maint("IGNOREFILE files.bbs").maint("ADDGRAPHINFO YES");
    board.maint("USEFILE_ID MISSING").maint("DESCRFILENAME file_id.diz").maint(kUnzipAll);
    board.maint("AUTOWRAP NONE");
    board.system("NOTIFYMSGTYPE TEXT").system("NOTIFYMSGAREA " + board.home() + "/notify.txt");
    board.archive("zip", "A.ZIP", {{"FILE_ID.DIZ", "From its archive\r\n"}});
    std::string gif = "GIF89a";
    gif += std::string("\x80\x02\xe0\x01\x07", 5) + std::string(59, '\0');
    write_file(board.area_path("B.GIF"), gif);
    write_file(board.area_path("GONE.ZIP"), "x");
    write_file(board.area_path("descript.ion"), "b.gif A picture\r\ngone.zip Gone\r\n");
    write_file(board.home() + "/killall.lst", "GONE.ZIP\r\n");
    board.area_file({"GONE.ZIP     Gone"});
    return board;
}

}  // namespace

// Each added file's lines come together, its "File added" line first and the lines of
// its description behind it, in the log and in the notify message. An area passed over
// once files were added, for its DESCRIPT.ION failing to read as the first description
// is appended to it or as a killed file's line is taken out of it, reports none of
// them: no file was added, no description taken.
TEST(Descriptions, AddedFilesAreReportedWithTheirDescriptionsOnceTheyStand) {
    const std::vector<std::string> reports = {
        "File added: \"a.zip\". (Area no 1)",
        "Description (\"file_id.diz\") added to \"a.zip\": From its archive",
        "File added: \"b.gif\". (Area no 1)",
        "Description (\"descript.ion\") added to \"b.gif\": A picture",
        "Graphics format info added to \"b.gif\": GIF 89a, (640*480*256) . (Area no 1)",
    };
    {
        SCOPED_TRACE("the additions stand");
        Board board;
        uploads_board(board).maint("USE4DOSDESCR YES").maint("REMOVE4DOSDESCR YES");
        const RunResult r = board.run();
        ASSERT_EQ(r.exit_code, 1) << r.output;
        for (const std::string& text : {board.log(), read_file(board.home() + "/notify.txt")}) {
            const std::vector<size_t> places = places_of(text, reports);
            for (size_t i = 0; i < places.size(); ++i) {
                ASSERT_NE(places[i], std::string::npos) << reports[i] << " in " << text;
                if (i > 0) {
                    EXPECT_LT(places[i - 1], places[i]) << reports[i] << " in " << text;
                }
            }
        }
    }
    struct Case {
        const char* what;
        std::vector<std::string> maintenance;
        const char* faults;
        bool gone_on_disk;
    } cases[] = {
        // DESCRIPT.ION is first read to append A.ZIP's description from its archive
        // (GONE.ZIP, missing, has no line appended).
        {"appending", {"UPDATE4DOSDESCR ALL"}, "read@descript.ion:1:EIO:999", false},
        // DESCRIPT.ION was read for A.ZIP's description (twice: the data, then its
        // end); reading it again to take GONE.ZIP's line out fails.
        {"killing",
         {"USE4DOSDESCR YES", "REMOVE4DOSDESCR YES"},
         "read@descript.ion:3:EIO:999",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        uploads_board(board);
        for (const std::string& line : c.maintenance) board.maint(line);
        if (!c.gone_on_disk) {
            ASSERT_EQ(unlink(board.area_path("GONE.ZIP").c_str()), 0);
        }
        const std::string area_file = board.area_file();
        const RunResult r = board.run(c.faults);
        ASSERT_EQ(r.exit_code, 2) << r.output;
        const std::string log = board.log();
        EXPECT_TRUE(testutil::holds_report(log, "descript.ion)! Error no 19: Input/output error."))
            << log;
        EXPECT_TRUE(testutil::holds_report(log, "Error: Skipping area no 1.")) << log;
        EXPECT_EQ(board.area_file(), area_file);
        for (const std::string& text : {log, read_file(board.home() + "/notify.txt")}) {
            for (const char* report : {"File added", "Description (", "Graphics format info"})
                EXPECT_FALSE(contains(text, report)) << report << " in " << text;
        }
    }
}
