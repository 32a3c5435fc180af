// Whole runs on a board whose configuration names DOS paths on a mapped drive: every
// report that quotes a DOS path, on the screen and in the log, shows the host path
// that was tried beside it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::read_file;
using testutil::RunResult;
using testutil::squeezed;
using testutil::write_file;

namespace {

// A QuickBBS board on drive D: of one area, whose extra area file is its area file,
// announcing into a *.MSG directory, a Hudson base made by its first posting and a
// Squish area, with its old files list and posting record on D: too.
struct Board : testutil::ProgramHome {
    Board() {
        testutil::make_dirs(root / "files/util");
        testutil::make_dirs(root / "lists");
        testutil::make_dirs(root / "netmail");
        testutil::make_dirs(root / "hudson");
        write_file(root / "board/flsearch.ctl", "D:\\FILES\\UTIL 10 Utilities\r\n");
        write_file(home + "/msghead.txt", "NEW FILES\r\n");
        write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
        upload("OLD.ZIP", "Was here before");
    }
    void upload(const std::string& name, const std::string& descr) {
        write_file(root / "files/util" + "/" + name, std::string(1000, 'x'));
        area_file += name + " " + descr + "\r\n";
        write_file(root / "files/util/FILES.BBS", area_file);
    }
    RunResult go(const std::string& types, const std::string& faults = "") {
        write_file(home + "/kavrin.cfg",
                   "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE QBBS\nAREALISTPATH d:\\board\n"
                   "TEXTWINDOW NO\nBBSADDRESS 2:240/5\n"
                   "[MAINTENANCE]\nUPDATEAREAFILE YES\nEXTRAAREAFILETYPE QBBS\n"
                   "[ANNOUNCE]\nMINFILES 1\nLISTFILE d:\\lists\\kavrin.old\nMSGTYPE " +
                       types +
                       "\nECHOPATH d:\\hudson\n"
                       "[NETMAIL]\nNETPATH d:\\netmail\n"
                       "[ECHOMAIL]\nBOARD 3\n"
                       "[SQUISH]\nSQUISHPATH d:\\squ\n");
        std::vector<std::string> env{"TMPDIR",
                                     "SBBS",
                                     "QBBS",
                                     "PB",
                                     "RA",
                                     "KAVRIN_DRIVE_D=" + root.path(),
                                     "ASAN_OPTIONS=exitcode=99",
                                     "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"};
        if (!faults.empty()) env.push_back("KAVRIN_FAULT=" + faults);
        return run(KAVRIN_EXE, {}, env);
    }
    std::string area_file;
};

// The DOS paths (a quoted text that starts with a drive letter and a colon) quoted in
// `text` without the host path beside them: the board's drive maps to `root`, so each
// is to be followed by " (" and a path below it. The screen and the log wrap long
// lines, so the text is looked at without its blanks and line ends.
std::vector<std::string> paths_without_host_path(const std::string& text, const std::string& root,
                                                 unsigned& quoted) {
    const std::string s = squeezed(text);
    const std::string note = "(" + squeezed(root) + "/";
    std::vector<std::string> bare;
    for (size_t at = s.find('"'); at != std::string::npos; at = s.find('"', at + 1)) {
        if (at + 2 >= s.size() || !std::isalpha(static_cast<unsigned char>(s[at + 1])) ||
            s[at + 2] != ':')
            continue;
        const size_t end = s.find('"', at + 1);
        if (end == std::string::npos) break;
        ++quoted;
        if (s.compare(end + 1, note.size(), note) != 0) bare.push_back(s.substr(at, end + 1 - at));
        at = end;
    }
    return bare;
}

}  // namespace

// The first run records the board; the second announces an upload into all three bases
// and makes the Hudson base, but its netmail and Squish postings fail, so each owes the
// announcement; the third no longer posts netmail: the Squish area gets what it is
// owed, the netmail directory's posting is dropped. The reports that name a path on the
// way (the area list, the extra area file that is the area file, the directory a
// message is written to, the new Hudson base, the owed postings and the one dropped)
// each show their host path, and so does every other report of the runs that quotes a
// DOS path.
TEST(PathReports, EveryQuotedDosPathShowsItsHostPath) {
    Board board;
    std::vector<RunResult> runs;
    runs.push_back(board.go("FIDO,ECHO,SQUISH"));
    EXPECT_EQ(runs.back().exit_code, 1) << runs.back().output;
    board.upload("NEW.ZIP", "A new tool");
    runs.push_back(board.go("FIDO,ECHO,SQUISH", "write@netmail:1:ENOSPC,write@squ.sqd:1:ENOSPC"));
    EXPECT_EQ(runs.back().exit_code, 2) << runs.back().output;
    // The dropped posting is an announcement not posted where it was owed: level 2.
    runs.push_back(board.go("ECHO,SQUISH"));
    EXPECT_EQ(runs.back().exit_code, 2) << runs.back().output;

    std::string shown;
    for (const RunResult& r : runs) shown += r.output;
    const std::string log = read_file(board.home + "/kavrin.log");
    const std::string reports[] = {
        "Using listfile \"d:\\board\\flsearch.ctl\"",
        "The extra area file \"d:\\files\\util\\files.bbs\"",
        "Writing \"d:\\netmail\"",
        "Created new message base files in path \"d:\\hudson\\\"",
        "Posting the announcement of an earlier run that \"d:\\squ\"",
        "Announcement owed to \"d:\\netmail\"",
    };
    for (const std::string& report : reports) {
        EXPECT_TRUE(testutil::holds_report(shown + log, report)) << report << "\n" << shown << log;
    }
    for (const auto& [what, text] : {std::pair{"screen", shown}, std::pair{"log", log}}) {
        SCOPED_TRACE(what);
        unsigned quoted = 0;
        EXPECT_EQ(paths_without_host_path(text, board.root.path(), quoted),
                  std::vector<std::string>{})
            << text;
        EXPECT_GE(quoted, 5u) << text;
    }
}
