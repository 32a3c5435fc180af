// Whole runs in which a write, an fsync, a rename, a link or a copy of a file the run
// replaces fails (KAVRIN_FAULT): the area file, its backup, the extra area file, the
// area-directory list and the last-run marker. The file stays as it was byte for
// byte, no temporary file stays beside it, and the run reports the failure with its
// text and exit level. Device errors are repeated by the critical-error series. Runs
// in which a posting into a message base fails by a write, an fsync, a link or a read.
// And runs in which the read of each kind of file a run reads fails part-way: it is
// reported as a failure, never taken for the end of the file.
#include <gtest/gtest.h>
#include <utime.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/boardbuild.h"
#include "support/hudsonread.h"
#include "support/msgread.h"
#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::dos_text;
using testutil::read_file;
using testutil::RunResult;
using testutil::squeezed;
using testutil::write_file;

namespace {

constexpr int64_t kFileTime = 730944000;  // 1993-03-01 00:00:00 UTC
constexpr int64_t kLastRunTime = kFileTime - 86400;

// Entries enough that the area file, old and rewritten, takes several 64 KB blocks.
constexpr int kEntries = 400;

const std::string kLevel1 = "No errors, no message(s) created. Exiting with errorlevel=1.";
const std::string kLevel2 = "Error! Exiting with errorlevel=2.";

using testutil::set_mtime;

// A run on a board whose root is drive D:, with the failures `faults` armed.
std::vector<std::string> fault_environment(const testutil::ProgramHome& board,
                                           const std::string& faults) {
    return {"TMPDIR",
            "SBBS",
            "QBBS",
            "PB",
            "RA",
            "KAVRIN_DRIVE_D=" + board.root.path(),
            "KAVRIN_FAULT=" + faults,
            "ASAN_OPTIONS=exitcode=99",
            "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"};
}

RunResult run_with_faults(const testutil::ProgramHome& board, const std::string& faults) {
    return board.run(KAVRIN_EXE, {}, fault_environment(board, faults));
}

// A QuickBBS board on drive D: with one area whose area file is rewritten (it changed
// since the last run), kept as filesbbs.bak, listed once more as a Remote Access
// extra area file in d:\lists, and named in the area-directory list d:\out\dirs.lst.
// Each of these files, and the last-run marker, is there from an earlier run.
struct Board : testutil::ProgramHome {
    Board() {
        write_file(home + "/kavrin.cfg",
                   "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE QBBS\nAREALISTPATH d:\\board\n"
                   "AREASDIRLIST d:\\out\\dirs.lst\n"
                   "[MAINTENANCE]\nUPDATEAREAFILE YES\nBACKUPAREAFILE YES\n"
                   "EXTRAAREAFILETYPE RA\nEXTRAFILESPECNAME YES\nEXTRALISTPATH d:\\lists\n"
                   "[ANNOUNCE]\nCREATEMESSAGE NO\nUPDATELIST NO\n"
                   "[FILELIST]\nCREATEFILELIST NO\n");
        write_file(root / "board/FLSEARCH.CTL", "D:\\FILES\\UTIL 10 Utilities\r\n");
        write_file(root / "files/util/Foo.Zip", std::string(2048, 'x'));
        std::vector<std::string> lines = {"FOO.ZIP Foo tool"};
        for (int n = 1; n < kEntries; ++n) {
            lines.push_back("F" + std::to_string(1000 + n) +
                            ".ZIP A file with a description long enough to be wrapped onto "
                            "further lines of the area file it stands in, so that the file is "
                            "longer than a block of the copy");
        }
        write_file(root / kAreaFile, dos_text(lines));
        set_mtime(root / kAreaFile, kFileTime);
        write_file(root / kBackup, "backup of an earlier run\r\n");
        write_file(root / kExtraFile, "extra area file of an earlier run\r\n");
        write_file(root / kDirList, "d:\\files\\earlier\\\r\n");
        write_file(home + "/lastrun.kvr", "marker of an earlier run");
        set_mtime(home + "/lastrun.kvr", kLastRunTime);
    }

    RunResult run(const std::string& faults) const { return run_with_faults(*this, faults); }

    // A run under a file-size limit of `blocks` (ulimit -f) set by the shell that
    // starts it.
    RunResult run_limited(int blocks) const {
        return ProgramHome::run(
            "/bin/sh",
            {"-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\"", KAVRIN_EXE},
            fault_environment(*this, ""));
    }

    // The files of the board and the home directory that a run replaces, with their
    // contents.
    std::vector<std::pair<std::string, std::string>> replaced_files() const {
        std::vector<std::pair<std::string, std::string>> files;
        for (const char* relative : {kAreaFile, kBackup, kExtraFile, kDirList, kLastRun})
            files.emplace_back(relative, read_file(root / relative));
        return files;
    }

    // Temporary files of the run anywhere below the root; the run's work directory.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".kvr", 0) == 0 || name.rfind("temp.", 0) == 0)
                found.push_back(entry.path().string());
        }
        return found;
    }

    static constexpr const char* kAreaFile = "files/util/FILES.BBS";
    static constexpr const char* kBackup = "files/util/filesbbs.bak";
    static constexpr const char* kExtraFile = "lists/files.1";
    static constexpr const char* kDirList = "out/dirs.lst";
    static constexpr const char* kLastRun = "home/lastrun.kvr";
};

// Whether `text` holds the pieces of `pattern` between its "*" in their order.
bool matches(const std::string& text, const std::string& pattern) {
    size_t at = 0, from = 0;
    for (;;) {
        const size_t star = pattern.find('*', from);
        const std::string piece = pattern.substr(from, star - from);
        at = text.find(piece, at);
        if (at == std::string::npos) return false;
        at += piece.size();
        if (star == std::string::npos) return true;
        from = star + 1;
    }
}

}  // namespace

TEST(Faults, AFailedStepOfAReplacementKeepsTheOldFileAndIsReported) {
    // The contents every replaced file has after a run without failures.
    Board clean;
    RunResult first = clean.run("");
    ASSERT_EQ(first.exit_code, 1) << first.output;
    const auto renewed = clean.replaced_files();
    for (size_t k = 0; k < renewed.size(); ++k) {
        EXPECT_NE(renewed[k].second, Board().replaced_files()[k].second) << renewed[k].first;
    }

    // A DOS path is named with the host path tried beside it.
    const std::string area_file =
        "\"d:\\files\\util\\files.bbs\" (*/files/util/FILES.BBS)! Error no ";
    const std::string backup =
        "\"d:\\files\\util\\filesbbs.bak\" (*/files/util/filesbbs.bak)! Error no ";
    const std::string extra_file = "\"d:\\lists\\files.1\" (*/lists/files.1)! Error no ";
    // The list in the work directory, named with the process number.
    const std::string dir_list = "\"*/tmp/temp.000/dir*.lst\"! Error no ";
    // DOS has no numbers for a full disk and an I/O error: the host's texts show.
    const std::string full = "19: No space left on device.";
    const std::string io_error = "19: Input/output error.";
    const std::string denied = "5: Permission denied.";
    const std::string no_backup = "*1 area file(s) rewritten without a backup.";
    struct Case {
        const char* faults;
        const char* kept;    // the replaced file that keeps its old bytes
        int level;           // the run's exit level
        std::string report;  // in the output and the log, "*" for any text; empty: none
        bool logged = true;  // the report is in the log (not before the log is open)
    } cases[] = {
        // The area file: its first block, a block after others went out, the fsync,
        // the rename. The run ends.
        {"write@files.bbs:1:ENOSPC", Board::kAreaFile, 2, "Can't write " + area_file + full},
        {"write@files.bbs:2:ENOSPC", Board::kAreaFile, 2, "Can't write " + area_file + full},
        {"fsync@files.bbs:1:EIO", Board::kAreaFile, 2, "Can't write " + area_file + io_error},
        {"rename@files.bbs:1:EACCES", Board::kAreaFile, 2, "Can't write " + area_file + denied},
        // The area file cannot be opened: for reading the area is passed over, for its
        // rewrite the area goes on without it. Either way the run ends with level 2.
        {"open@files.bbs:1:EACCES", Board::kAreaFile, 2, "Can't open " + area_file + denied},
        {"open@files.bbs:2:EACCES", Board::kAreaFile, 2, "Can't open " + area_file + denied},
        // Its backup: the link, the copy where no link can be made, the rename over the
        // older backup. Reported against the backup; the run goes on. A directory that
        // takes no backup (read-only, as a CD-ROM) is only logged; a full disk or a
        // failing one ends the run as a failed one.
        {"link@filesbbs.bak:1:EACCES", Board::kBackup, 1, "Unable to move " + backup + denied},
        {"link@filesbbs.bak:1:EROFS", Board::kBackup, 1,
         "Unable to move " + backup + "19: Read-only file system."},
        {"rename@filesbbs.bak:1:EACCES", Board::kBackup, 1, "Unable to move " + backup + denied},
        {"link@filesbbs.bak:1:EIO", Board::kBackup, 2,
         "Unable to move " + backup + io_error + no_backup},
        {"rename@filesbbs.bak:1:EIO", Board::kBackup, 2,
         "Unable to move " + backup + io_error + no_backup},
        {"link@filesbbs.bak:1:EXDEV,write@filesbbs.bak:2:ENOSPC", Board::kBackup, 2,
         "Unable to move " + backup + full + no_backup},
        {"link@filesbbs.bak:1:EXDEV,fsync@filesbbs.bak:1:EIO", Board::kBackup, 2,
         "Unable to move " + backup + io_error + no_backup},
        // The extra area file.
        {"write@files.1:1:ENOSPC", Board::kExtraFile, 2, "Can't write " + extra_file + full},
        {"write@files.1:2:ENOSPC", Board::kExtraFile, 2, "Can't write " + extra_file + full},
        {"fsync@files.1:1:EIO", Board::kExtraFile, 2, "Can't write " + extra_file + io_error},
        {"rename@files.1:1:EACCES", Board::kExtraFile, 2, "Can't write " + extra_file + denied},
        // The area-directory list is moved from the work directory over the older one:
        // copied beside it and renamed. The run goes on.
        {"write@out:1:ENOSPC", Board::kDirList, 1, "Unable to move " + dir_list + full},
        {"fsync@out:1:EIO", Board::kDirList, 1, "Unable to move " + dir_list + io_error},
        {"rename@dirs.lst:2:EACCES", Board::kDirList, 1, "Unable to move " + dir_list + denied},
        // A read that fails is no end of the file: the area file read from its second
        // block on is not rewritten and its area is passed over; the area list and the
        // configuration end the run.
        {"read@files.bbs:2:EIO:999", Board::kAreaFile, 2, "Can't read " + area_file + io_error},
        {"read@flsearch.ctl:1:EIO:999", Board::kAreaFile, 2,
         "Can't read \"d:\\board\\flsearch.ctl\" (*)! Error no " + io_error},
        {"read@kavrin.cfg:1:EIO:999", Board::kAreaFile, 2,
         "Can't read \"*kavrin.cfg\"! Error no " + io_error, false},
        // The last-run marker is renewed silently or not at all.
        {"write@lastrun.kvr:1:ENOSPC", Board::kLastRun, 1, ""},
        {"fsync@lastrun.kvr:1:EIO", Board::kLastRun, 1, ""},
        {"rename@lastrun.kvr:1:EACCES", Board::kLastRun, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Board board;
        const auto old_files = board.replaced_files();
        RunResult r = board.run(c.faults);
        EXPECT_EQ(r.exit_code, c.level) << r.output;
        EXPECT_TRUE(contains(r.output, c.level == 1 ? kLevel1 : kLevel2)) << r.output;
        if (!c.report.empty()) {
            EXPECT_TRUE(matches(squeezed(r.output), squeezed(c.report))) << r.output;
        }
        if (!c.report.empty() && c.logged) {
            EXPECT_TRUE(
                matches(squeezed(read_file(board.home + "/kavrin.log")), squeezed(c.report)));
        }
        if (c.level == 1) {
            EXPECT_FALSE(contains(r.output, "Can't")) << r.output;
        }
        EXPECT_EQ(board.leftovers(), std::vector<std::string>{});
        // The file the failure hit is the old one; the others are the old or the
        // renewed ones, never anything else.
        const auto files = board.replaced_files();
        for (size_t k = 0; k < files.size(); ++k) {
            const std::string& name = files[k].first;
            const bool old = files[k].second == old_files[k].second;
            if (name == c.kept) {
                EXPECT_TRUE(old) << name << " changed";
            } else {
                EXPECT_TRUE(old || files[k].second == renewed[k].second) << name;
            }
        }
    }
}

// A file-size limit fails the write that passes it, which is reported as a full disk
// is: the run does not die of the limit's signal, and the old area file stays.
TEST(Faults, AFileSizeLimitFailsTheWriteAndIsReported) {
    Board board;
    const std::string old_area_file = read_file(board.root / Board::kAreaFile);
    ASSERT_GT(old_area_file.size(), 32u * 1024);
    RunResult r = board.run_limited(32);
    EXPECT_EQ(r.exit_code, 2) << r.output;
    const std::string report = "Can't write \"d:\\files\\util\\files.bbs\" (" +
                               board.root / Board::kAreaFile + ")! Error no 19: File too large.";
    EXPECT_TRUE(testutil::holds_report(r.output, report)) << r.output;
    EXPECT_TRUE(contains(r.output, kLevel2)) << r.output;
    EXPECT_EQ(read_file(board.root / Board::kAreaFile), old_area_file);
    EXPECT_EQ(board.leftovers(), std::vector<std::string>{});
}

// A device error that goes away within the four repeats of the critical-error series
// is not seen; one that stays fails the write as a full disk would.
TEST(Faults, DeviceErrorsOfAReplacementAreRepeated) {
    Board clean;
    ASSERT_EQ(clean.run("").exit_code, 1);
    const std::string renewed = read_file(clean.root / Board::kAreaFile);
    struct Case {
        const char* faults;
        int level;
    } cases[] = {
        {"write@files.bbs:2:EIO:4", 1},
        {"write@files.bbs:2:EIO:5", 2},
        {"link@filesbbs.bak:1:EXDEV,write@filesbbs.bak:1:EIO:4", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        Board board;
        const std::string old = read_file(board.root / Board::kAreaFile);
        RunResult r = board.run(c.faults);
        EXPECT_EQ(r.exit_code, c.level) << r.output;
        EXPECT_TRUE(read_file(board.root / Board::kAreaFile) == (c.level == 1 ? renewed : old));
        EXPECT_EQ(contains(r.output, "Can't write"), c.level == 2) << r.output;
        EXPECT_FALSE(contains(r.output, "Unable to move")) << r.output;
        EXPECT_EQ(board.leftovers(), std::vector<std::string>{});
    }
}

namespace {

// A board whose runs post into all three kinds of message base at once: the *.MSG
// directory d:\netmail, the Squish area d:\squish\files (its Origin text from
// files.sqo) and the Hudson base in d:\hudson, each holding the message of an
// earlier run.
struct PostingBoard : testutil::ProgramHome {
    PostingBoard() {
        write_file(home + "/kavrin.cfg",
                   "[SYSTEM]\nBBSTYPE QBBS\nAREALISTPATH d:\\board\nTEXTWINDOW NO\n"
                   "BBSADDRESS 2:240/5\n"
                   "[MAINTENANCE]\nUPDATEAREAFILE NO\n"
                   "[ANNOUNCE]\nMINFILES 1\nMSGTYPE FIDO,ECHO,SQUISH\nECHOPATH d:\\hudson\n"
                   "[NETMAIL]\nNETPATH d:\\netmail\n"
                   "[ECHOMAIL]\nBOARD 3\n"
                   "[SQUISH]\nSQUISHPATH d:\\squish\\files\nORIGIN\n"
                   "[FILELIST]\nCREATEFILELIST NO\n");
        write_file(root / "board/FLSEARCH.CTL", "D:\\FILES\\UTIL 10 Utilities\r\n");
        for (const char* dir : kBases) testutil::make_dirs(root / dir);
        testutil::make_dirs(root / "outside");
        write_file(root / "squish/files.sqo", "Joe's origin\r\n");
        write_file(home + "/msghead.txt", "NEW FILES\r\n");
        write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
    }
    void upload(const std::string& name) {
        write_file(root / ("files/util/" + name), std::string(1000, 'x'));
        set_mtime(root / ("files/util/" + name), kRunDay);
        area_file += name + " A new file\r\n";
        write_file(root / "files/util/FILES.BBS", area_file);
    }
    RunResult run(const std::string& faults) const { return run_with_faults(*this, faults); }
    // The files of one base's directory with their contents.
    std::map<std::string, std::string> files_of(const std::string& dir) const {
        std::map<std::string, std::string> files;
        for (const std::string& name : testutil::names_in(root / dir))
            files[name] = testutil::is_symlink(root / (dir + "/" + name))
                              ? "link"
                              : read_file(root / (dir + "/" + name));
        return files;
    }
    // The messages each base holds.
    std::vector<size_t> messages() const {
        return {msgread::read_msg_dir(root / "netmail").messages.size(),
                testutil::read_hudson_base(root / "hudson").messages.size(),
                msgread::read_squish(root / "squish/files").messages.size()};
    }

    static constexpr const char* kBases[] = {"netmail", "hudson", "squish"};
    static constexpr int64_t kRunDay = 733968000;  // 1993-04-05, the day of the runs
    std::string area_file;
};

}  // namespace

// A write or an fsync of a message base that fails, or a file of a base that is a
// symbolic link, fails that posting: it is reported, the base keeps every byte (the
// file a link points to too), and the other bases get their messages.
TEST(Faults, AFailedPostingLeavesItsBaseAsItWas) {
    PostingBoard prepared;
    prepared.upload("OLD.ZIP");
    RunResult recording = prepared.run("");
    ASSERT_EQ(recording.exit_code, 1) << recording.output;
    prepared.upload("FIRST.ZIP");
    RunResult first = prepared.run("");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_EQ(prepared.messages(), (std::vector<size_t>{1, 1, 1}));

    // Each DOS path is named with the host path tried beside it.
    const std::string squish = "\"d:\\squish\\files\" (*)! Error no ";
    const std::string netmail = "\"d:\\netmail\" (*)! Error no ";
    struct Case {
        const char* faults;
        const char* link;  // a file of a base made a link to d:\outside\target
        bool dangling;     // no target there; and the base is new
        size_t base;       // the base that fails, in kBases
        std::string report;
    } cases[] = {
        {"write@netmail:1:ENOSPC", "", false, 0, "Can't write " + netmail},
        {"fsync@netmail:1:EIO", "", false, 0, "Can't write " + netmail},
        {"write@msgtxt.bbs:1:ENOSPC", "", false, 1, "Can't write \"d:\\hudson\\msgtxt.bbs\" (*)!"},
        {"fsync@msgtxt.bbs:1:EIO", "", false, 1, "Can't write \"d:\\hudson\\msgtxt.bbs\" (*)!"},
        {"fsync@msginfo.bbs:1:EIO", "", false, 1, "Can't write \"d:\\hudson\\msginfo.bbs\" (*)!"},
        {"write@files.sqd:1:ENOSPC", "", false, 2, "Can't write " + squish},
        {"fsync@files.sqd:1:EIO", "", false, 2, "Can't write " + squish},
        {"fsync@files.sqi:1:EIO", "", false, 2, "Can't write " + squish},
        {"", "hudson/msghdr.bbs", false, 1,
         "\"d:\\hudson\\msghdr.bbs\" (*) is a link, left alone."},
        {"", "hudson/msgtxt.bbs", true, 1, "\"d:\\hudson\\msgtxt.bbs\" (*) is a link, left alone."},
        {"", "squish/files.sqi", false, 2, "\"d:\\squish\\files.sqi\" (*) is a link, left alone."},
        {"", "squish/files.sqi", true, 2, "\"d:\\squish\\files.sqi\" (*) is a link, left alone."},
        {"", "squish/files.sqd", false, 2, "\"d:\\squish\\files.sqd\" (*) is a link, left alone."},
        {"", "squish/files.sqo", false, 2, "\"d:\\squish\\files.SQO\" (*) is a link, left alone."},
        // A file of a base that cannot be read is no empty one.
        {"read@files.sqo:1:EIO:999", "", false, 2, "Can't read \"d:\\squish\\files.SQO\" (*)!"},
        {"read@files.sqd:1:EIO:999", "", false, 2, "Can't read " + squish},
        {"read@msginfo.bbs:1:EIO:999", "", false, 1, "Can't read \"d:\\hudson\\msginfo.bbs\" (*)!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.faults) + c.link + (c.dangling ? " to nowhere" : ""));
        PostingBoard board;
        std::filesystem::copy(prepared.root.path(), board.root.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        board.area_file = prepared.area_file;
        board.upload("SECOND.ZIP");
        const std::string base = PostingBoard::kBases[c.base];
        const std::string target = board.root / "outside/target";
        if (c.dangling) {
            for (const std::string& name : testutil::names_in(board.root / base))
                std::filesystem::remove(board.root / (base + "/" + name));
        }
        if (*c.link) {
            if (!c.dangling)
                write_file(target, "outside the board\r\n" + read_file(board.root / c.link));
            std::filesystem::remove(board.root / c.link);
            std::filesystem::create_symlink(target, board.root / c.link);
        }
        const auto before = board.files_of(base);
        const std::string target_before = c.dangling ? "" : read_file(target);
        std::vector<size_t> expected = board.messages();
        for (size_t k = 0; k < expected.size(); ++k) {
            if (k != c.base) ++expected[k];
        }

        RunResult r = board.run(c.faults);
        EXPECT_TRUE(matches(squeezed(r.output), squeezed(c.report))) << r.output;
        EXPECT_TRUE(matches(squeezed(read_file(board.home + "/kavrin.log")), squeezed(c.report)));
        // The other bases got their messages, yet the run ends as a failed one.
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, "1 message(s) not posted.")) << r.output;
        // A new base keeps the files it made before the link was refused: empty, they
        // are a new base to the next run.
        auto after = board.files_of(base);
        std::erase_if(after, [&before](const auto& file) {
            return file.second.empty() && !before.count(file.first);
        });
        EXPECT_EQ(after, before);
        if (*c.link) {
            EXPECT_EQ(testutil::file_exists(target), !c.dangling);
            if (!c.dangling) {
                EXPECT_EQ(read_file(target), target_before);
            }
        }
        if (!c.dangling) {
            EXPECT_EQ(board.messages(), expected) << r.output;
        }
    }
}

namespace {

// A QuickBBS board on drive D: whose run reads each kind of file a run reads: the area
// file with a DESCRIPT.ION of some 150 KB beside it (its lines give BARE.ZIP and
// PIC.GIF their descriptions), the kill list (it kills GONE.ZIP, whose DESCRIPT.ION
// line then goes), the comment list (it describes NOTES.TXT), the area template, the
// old files list and the message header; the upload DIZ.ZIP takes its description
// from its FILE_ID.DIZ (unpacked by unzip) and PIC.GIF its size from its header. A
// run without failures posts one netmail message of the new files.
struct ReadBoard : testutil::ProgramHome {
    ReadBoard() {
        write_file(root / "board/FLSEARCH.CTL", "D:\\FILES\\UTIL 10 Utilities\r\n");
        testutil::make_dirs(root / "netmail");
        write_file(root / kAreaFile, dos_text({"FOO.ZIP Foo tool", "GONE.ZIP Gone", "BARE.ZIP"}));
        set_mtime(root / kAreaFile, kFileTime);
        std::vector<std::string> descriptions = {"bare.zip Bare from DESCRIPT.ION", "gone.zip Gone",
                                                 "pic.gif A picture"};
        for (int n = 1; n <= kDescriptLines; ++n) {
            descriptions.push_back("f" + std::to_string(10000 + n) +
                                   ".zip A description of a file that is not there any more");
        }
        write_file(root / kDescriptIon, dos_text(descriptions));
        for (const char* name : {"FOO.ZIP", "GONE.ZIP", "BARE.ZIP", "NOTES.TXT"}) {
            write_file(root / ("files/util/" + std::string(name)), std::string(1000, 'x'));
        }
        std::string gif = "GIF89a";
        gif += std::string("\x80\x02\xe0\x01\x07", 5) + std::string(59, '\0');
        write_file(root / "files/util/PIC.GIF", gif);
        write_file(root / "src/FILE_ID.DIZ", "Described in its archive\r\n");
        const RunResult zipped = testutil::run_program(
            {testutil::find_on_path("zip"), "-q", root / "files/util/DIZ.ZIP", "FILE_ID.DIZ"}, {},
            root / "src");
        EXPECT_EQ(zipped.exit_code, 0) << zipped.output;
        for (const std::string& name : testutil::names_in(root / "files/util"))
            set_mtime(root / ("files/util/" + name), kFileTime);
        write_file(home + "/killall.lst", "GONE.ZIP\r\n");
        write_file(home + "/comment.lst", "*.TXT Notes from the comment list\r\n");
        write_file(home + "/filearea.txt", "HEADSTART\r\n~!\r\nHEADEND\r\n");
        write_file(home + "/msghead.txt", "NEW FILES\r\n");
        write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
        write_file(home + "/kavrin.old", "FOO      ZIP  1\r\n");
        write_file(home + "/lastrun.kvr", "marker of an earlier run");
        set_mtime(home + "/lastrun.kvr", kLastRunTime);
    }

    RunResult run(const std::string& faults) const {
        write_file(
            home + "/kavrin.cfg",
            "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE " + bbs_type +
                "\nAREALISTPATH d:\\board\nTEXTWINDOW NO\nBBSADDRESS 2:240/5\n"
                "[MAINTENANCE]\nUPDATEAREAFILE YES\nBACKUPAREAFILE NO\nREMOVE4DOSDESCR YES\n"
                "ADDNEWFILES YES\nIGNOREFILE files.bbs\nADDGRAPHINFO YES\nUSEFILE_ID MISSING\n"
                "DESCRFILENAME file_id.diz\n"
                "UNPACKCOMMAND zip,unzip -C -j -o -qq %archive% %descrfiles% -d %temppath%\n"
                "AREAHEADER filearea.txt\n" +
                maintenance +
                "[ANNOUNCE]\nMINFILES 1\nMSGTYPE FIDO\nMSGHEADER msghead.txt\n"
                "[NETMAIL]\nNETPATH d:\\netmail\n[FILELIST]\nCREATEFILELIST NO\n");
        return run_with_faults(*this, faults);
    }

    // The board as WME keeps it: the area list d:\board\filearea.bbs, the area file
    // d:\board\filearea.1 of WME records.
    void make_wme() {
        bbs_type = "WME";
        write_file(root / "board/FILEAREA.BBS",
                   boardbuild::wme("Utilities", "D:\\FILES\\UTIL", 10));
        write_file(root / "board/FILEAREA.1", boardbuild::wme_file("FOO.ZIP", "Foo tool") +
                                                  boardbuild::wme_file("BARE.ZIP", ""));
    }
    // The board as WC3.x keeps it: the area list d:\board\filearea.dat with the data
    // path in makewild.dat, the file database d:\wc\data\allfiles.dat.
    void make_wc3() {
        bbs_type = "WC3X";
        write_file(root / "board/FILEAREA.DAT", boardbuild::wc3("Utilities", "D:\\FILES\\UTIL"));
        write_file(root / "board/MAKEWILD.DAT", boardbuild::makewild("D:\\WC\\DATA\\"));
        write_file(root / "wc/data/ALLFILES.DAT",
                   boardbuild::allfiles(1, "FOO.ZIP", 3, "Foo tool") +
                       boardbuild::allfiles(1, "BARE.ZIP", 0, ""));
    }

    // The files of the board with their contents, and the netmail messages.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
            if (!entry.is_regular_file()) continue;
            const std::string path = entry.path().string().substr(root.path().size() + 1);
            if (path.rfind("tmp/", 0) == 0 || path.rfind("src/", 0) == 0) continue;
            found[path] = read_file(entry.path().string());
        }
        return found;
    }
    size_t messages() const { return msgread::read_msg_dir(root / "netmail").messages.size(); }

    static constexpr int kDescriptLines = 2000;
    static constexpr const char* kAreaFile = "files/util/FILES.BBS";
    static constexpr const char* kDescriptIon = "files/util/descript.ion";
    static constexpr const char* kOldList = "home/kavrin.old";
    std::string bbs_type = "QBBS";
    std::string maintenance;
};

// Lower case, without blanks and line ends: report texts as the output wraps them.
std::string folded(const std::string& text) {
    std::string out = squeezed(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// A read that fails in the middle of a file is never taken for its end. A file of an
// area passes the area over as a missing one does: nothing is rewritten from what was
// read, the area's new files wait. A description source of a file (its archive, the
// description file unpacked from it, a picture) that cannot be opened or read gives
// nothing, and the area goes on without it. A file the whole run depends on (a rule list, a
// template, the message header, the configuration) ends the run; the old files list
// keeps the run from making messages and from writing the list again, while the areas
// are kept. Each failure is reported with its file and the host's text and ends the
// run with level 2; no file loses a byte it had.
TEST(Faults, AFailedReadIsAFailureNeverTheEndOfTheFile) {
    ReadBoard clean;
    clean.maintenance = "USE4DOSDESCR YES\n";
    RunResult first = clean.run("");
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_EQ(clean.messages(), 1u);
    ASSERT_FALSE(testutil::file_exists(clean.root / "files/util/GONE.ZIP"));
    const std::string renewed_area_file = read_file(clean.root / ReadBoard::kAreaFile);
    ASSERT_TRUE(contains(renewed_area_file, "Described in its archive")) << renewed_area_file;
    ASSERT_TRUE(contains(renewed_area_file, "Notes from the comment list")) << renewed_area_file;
    ASSERT_TRUE(contains(renewed_area_file, "(640*480*256)")) << renewed_area_file;

    // A report of a DOS path shows the host path tried behind it.
    const std::string io_error = "*! Error no 19: Input/output error.";
    const std::string skipped = "*Error: Skipping area no 1.";
    const std::string access_error = "*! Error no 5: Permission denied.";
    const std::string source_unread =
        "*1 description source(s) could not be read, their files described without them.";
    enum Board { qbbs, wme, wc3 };
    struct Case {
        const char* faults;
        const char* maintenance;  // more [MAINTENANCE] lines
        Board board;
        std::vector<std::string> kept;             // files that keep every byte
        std::string report;                        // "*" for any text
        size_t messages;                           // netmail messages after the run
        bool area_renewed;                         // the area file is the clean run's
        std::vector<std::string> area_lines = {};  // the area file's lines, if not the board's
        std::string area_holds = {};               // a text the area file holds after the run
        std::string descript_holds = {};           // a text DESCRIPT.ION holds after the run
    } cases[] = {
        // DESCRIPT.ION read from its second block on, for descriptions; and for the
        // removal of a killed file's line, where the old file was rewritten from the
        // lines read before the failure.
        {"read@descript.ion:2:EIO:999",
         "USE4DOSDESCR YES\n",
         qbbs,
         {ReadBoard::kAreaFile, ReadBoard::kDescriptIon},
         "Can't read \"*descript.ion\"" + io_error + skipped,
         0,
         false},
        {"read@descript.ion:2:EIO:999",
         "",
         qbbs,
         {ReadBoard::kAreaFile, ReadBoard::kDescriptIon},
         "Can't read \"*descript.ion\"" + io_error + skipped,
         0,
         false},
        // A description source of an upload (its archive, the description file the
        // unpacker left, a picture's header) that cannot be opened or read gives
        // nothing, never a part of what was read: the next source is tried, the area
        // is kept and its files are announced.
        {"read@file_id.diz:1:EIO:999",
         "USE4DOSDESCR YES\n",
         qbbs,
         {},
         "Can't read \"*file_id.diz\"" + io_error + source_unread,
         1,
         false,
         {},
         "DIZ.ZIP      No description available\r\n"},
        {"open@file_id.diz:1:EACCES",
         "USE4DOSDESCR YES\n",
         qbbs,
         {},
         "Can't open \"*file_id.diz\"" + access_error + source_unread,
         1,
         false,
         {},
         "DIZ.ZIP      No description available\r\n"},
        {"open@diz.zip:1:EACCES",
         "USE4DOSDESCR YES\n",
         qbbs,
         {},
         "Can't open \"*diz.zip\"" + access_error + source_unread,
         1,
         false,
         {},
         "DIZ.ZIP      No description available\r\n"},
        // Read for a listed file first: its old text stands, and is appended to
        // DESCRIPT.ION as the text of a listed file is; nothing of what was read.
        {"read@file_id.diz:1:EIO:999",
         "USEFILE_ID ALWAYS\nUPDATE4DOSDESCR ALL\n",
         qbbs,
         {},
         "Can't read \"*file_id.diz\"" + io_error + source_unread,
         1,
         false,
         {"DIZ.ZIP Old text", "FOO.ZIP Foo tool"},
         "DIZ.ZIP      Old text\r\n",
         "DIZ.ZIP Old text"},
        {"read@pic.gif:1:EIO:999",
         "USE4DOSDESCR YES\n",
         qbbs,
         {},
         "Can't read \"*pic.gif\"" + io_error + source_unread,
         1,
         false,
         {},
         "PIC.GIF      A picture\r\n"},
        {"open@pic.gif:1:EIO",
         "USE4DOSDESCR YES\n",
         qbbs,
         {},
         "Can't read \"*pic.gif\"" + io_error + source_unread,
         1,
         false,
         {},
         "PIC.GIF      A picture\r\n"},
        // The two binary area-file forms.
        {"read@filearea.1:1:EIO:999",
         "",
         wme,
         {"board/FILEAREA.1"},
         "Can't read \"*filearea.1\"" + io_error + skipped,
         0,
         false},
        {"read@allfiles.dat:1:EIO:999",
         "",
         wc3,
         {"wc/data/ALLFILES.DAT"},
         "Can't read \"*allfiles.dat\"" + io_error + skipped,
         0,
         false},
        // The rule lists and the area template end the run before anything is
        // rewritten from them; the message header before any message is posted.
        {"read@killall.lst:1:EIO:999",
         "USE4DOSDESCR YES\n",
         qbbs,
         {ReadBoard::kAreaFile, ReadBoard::kDescriptIon, ReadBoard::kOldList,
          "files/util/GONE.ZIP"},
         "Can't read \"*killall.lst\"" + io_error,
         0,
         false},
        {"read@comment.lst:1:EIO:999",
         "USE4DOSDESCR YES\n",
         qbbs,
         {ReadBoard::kAreaFile, ReadBoard::kDescriptIon, ReadBoard::kOldList},
         "Can't read \"*comment.lst\"" + io_error,
         0,
         false},
        {"read@filearea.txt:1:EIO:999",
         "USE4DOSDESCR YES\n",
         qbbs,
         {ReadBoard::kAreaFile, ReadBoard::kOldList},
         "Can't read \"*filearea.txt\"" + io_error,
         0,
         false},
        {"read@msghead.txt:1:EIO:999",
         "USE4DOSDESCR YES\n",
         qbbs,
         {ReadBoard::kOldList},
         "Can't read \"*msghead.txt\"" + io_error,
         0,
         true},
        // The old files list: the area is kept, no message is made and the list stays.
        {"read@kavrin.old:1:EIO:999",
         "USE4DOSDESCR YES\n",
         qbbs,
         {ReadBoard::kOldList},
         "Can't read \"*kavrin.old\"" + io_error + "*A file of the run could not be read",
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.faults) + " " + c.maintenance);
        ReadBoard board;
        board.maintenance = c.maintenance;
        if (c.board == wme) board.make_wme();
        if (c.board == wc3) board.make_wc3();
        if (!c.area_lines.empty()) {
            write_file(board.root / ReadBoard::kAreaFile, dos_text(c.area_lines));
            set_mtime(board.root / ReadBoard::kAreaFile, kFileTime);
        }
        const auto before = board.files();
        RunResult r = board.run(c.faults);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, kLevel2)) << r.output;
        EXPECT_TRUE(matches(folded(r.output), folded(c.report))) << r.output;
        EXPECT_TRUE(matches(folded(read_file(board.home + "/kavrin.log")), folded(c.report)));
        const auto after = board.files();
        for (const std::string& name : c.kept) {
            ASSERT_TRUE(before.count(name)) << name;
            EXPECT_TRUE(after.count(name) && after.at(name) == before.at(name)) << name;
        }
        EXPECT_EQ(board.messages(), c.messages);
        // Only an area's own file, failing, passes the area over.
        EXPECT_EQ(contains(r.output, "Skipping area"), contains(c.report, "Skipping area"))
            << r.output;
        EXPECT_TRUE(contains(after.at(ReadBoard::kAreaFile), c.area_holds))
            << after.at(ReadBoard::kAreaFile);
        EXPECT_TRUE(contains(after.at(ReadBoard::kDescriptIon), c.descript_holds))
            << after.at(ReadBoard::kDescriptIon);
        if (c.area_renewed) {
            EXPECT_EQ(read_file(board.root / ReadBoard::kAreaFile), renewed_area_file);
        }
    }
}
