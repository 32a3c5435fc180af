// Runs after runs of a small QuickBBS board: the old files list written by the first
// run, new uploads announced by the next, the MINFILES and UPDATELIST rules, the
// duplicate report, the disk path, and the file lists with the info files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/program_home.h"
#include "support/testutil.h"

using testutil::contains;
using testutil::dos_text;
using testutil::file_exists;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

constexpr int64_t kFileTime = 733968000;  // 1993-04-05 00:00 UTC, the day of the runs
constexpr int64_t kOldTime = 730944000;   // 1993-03-01

// A board of QuickBBS areas: each area a directory with its FILES.BBS and files.
struct Board : testutil::ProgramHome {
    Board() {
        write_file(home + "/msghead.txt", "NEW FILES\r\n");
        write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
        write_file(home + "/msgarea.txt", "HEADSTART\r\n-- Area ~# --\r\n~!\r\nHEADEND\r\n");
    }
    struct Area {
        std::string name, dir;
        std::vector<std::string> lines;
        bool unmounted = false;  // the area's directory is not there
    };

    Area& area(const std::string& name) {
        areas.push_back({name, root / ("files/" + name), {}});
        return areas.back();
    }
    // A file on disk and its line in the area file.
    void upload(Area& a, const std::string& name, const std::string& descr,
                int64_t time = kFileTime) {
        testutil::make_dirs(a.dir);
        write_file(a.dir + "/" + name, std::string(1000, 'x'));
        struct utimbuf t {
            time, time
        };
        utime((a.dir + "/" + name).c_str(), &t);
        a.lines.push_back(name + " " + descr);
    }
    void option(const std::string& section, const std::string& line) {
        cfg[section].push_back(line);
    }
    RunResult go(std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
        write_board();
        env.insert(env.begin(), {"TMPDIR", "ASAN_OPTIONS=exitcode=99",
                                 "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"});
        return run(KAVRIN_EXE, args, env);
    }
    // Starts a run without waiting for it, its output going to `output`.
    pid_t start_run(std::vector<std::string> env, const std::string& output) {
        write_board();
        env.insert(env.begin(), {"TMPDIR", "ASAN_OPTIONS=exitcode=99",
                                 "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"});
        return start(KAVRIN_EXE, {}, env, output);
    }
    // The area list, each area's FILES.BBS from its lines (unless the area files are
    // left as the runs leave them) and kavrin.cfg.
    void write_board() {
        std::string list;
        for (Area& a : areas) {
            list += a.dir + " 10 " + a.name + "\r\n";
            if (a.unmounted || keep_area_files) continue;
            testutil::make_dirs(a.dir);
            const std::string area_file = a.dir + "/FILES.BBS";
            chmod(area_file.c_str(), 0644);
            write_file(area_file, dos_text(a.lines));
            chmod(area_file.c_str(), read_only_area_files ? 0444 : 0644);
        }
        write_file(root / "board/flsearch.ctl", list);
        std::string text = "[SYSTEM]\nLOGLEVEL DEBUG\nBBSTYPE QBBS\nAREALISTPATH " + root.path() +
                           "/board\nTEXTWINDOW NO\n";
        for (const std::string& line : cfg["SYSTEM"]) text += line + "\n";
        for (const auto& [section, lines] : cfg) {
            if (section == "SYSTEM") continue;
            text += "[" + section + "]\n";
            for (const std::string& line : lines) text += line + "\n";
        }
        write_file(home + "/kavrin.cfg", text);
    }
    std::string in_home(const std::string& name) const { return read_file(home + "/" + name); }

    std::vector<Area> areas;
    bool read_only_area_files = false;
    bool keep_area_files = false;
    std::map<std::string, std::vector<std::string>> cfg{
        {"ANNOUNCE", {"MINFILES 2", "MSGTYPE TEXT"}},
        {"MAINTENANCE", {"UPDATEAREAFILE NO"}},
    };
};

TEST(Announce, RunsRecordEveryFileThenAnnounceTheUploadsInBetween) {
    Board b;
    b.areas.reserve(2);
    Board::Area& util = b.area("Utilities");
    b.upload(util, "OLD.ZIP", "An old tool", kOldTime);
    Board::Area& games = b.area("Games");
    b.upload(games, "CHESS.ZIP", "Chess");

    // The first run has no old files list: it records every file, announces nothing.
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_EQ(b.in_home("kavrin.old"), "CHESS    ZIP  2\r\nOLD      ZIP  1\r\n");
    EXPECT_FALSE(file_exists(b.home + "/message.txt"));

    // Two uploads: announced into the text message, recorded as announced (not yet
    // repacked: there is no repacker).
    b.upload(util, "NEW.ZIP", "A new tool");
    b.upload(games, "GO.ZIP", "The game of go");
    r = b.go();
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(b.in_home("kavrin.old"),
              "CHESS    ZIP  2\r\nGO       ZIP R 2\r\nNEW      ZIP R 1\r\nOLD      ZIP  1\r\n");
    const std::string message = b.in_home("message.txt");
    EXPECT_EQ(message.rfind("-- Area   1 --\r\nNEW.ZIP", 0), 0u) << message;
    EXPECT_TRUE(contains(message, "-- Area   2 --\r\nGO.ZIP")) << message;
    EXPECT_TRUE(contains(message, "A new tool")) << message;
    EXPECT_TRUE(contains(message, "GO.ZIP")) << message;
    EXPECT_FALSE(contains(message, "CHESS")) << message;

    // One upload is fewer than MINFILES: no message, and it keeps its "A" for later.
    b.upload(util, "ONE.ZIP", "Just one");
    write_file(b.home + "/message.txt", "earlier");
    r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_TRUE(contains(b.in_home("kavrin.old"), "ONE      ZIP AR 1\r\n"));
    EXPECT_EQ(b.in_home("message.txt"), "earlier");
}

TEST(Announce, WhatIsRecordedAndWhatDropsOut) {
    struct Case {
        const char* what;
        std::vector<std::string> options;  // [ANNOUNCE] lines
        const char* list;                  // LISTFILE after the second run
        int level;
    } cases[] = {
        {"UPDATELIST off keeps the A",
         {"UPDATELIST NO"},
         "KEEP     ZIP  1\r\nNEW1     ZIP AR 1\r\nNEW2     TXT AR 1\r\n",
         0},
        // One file is announced, fewer than MINFILES: it loses its mark again.
        {"ANNOUNCENEVER matches the key form",
         {"ANNOUNCENEVER *TXT, *.ZIP"},
         "KEEP     ZIP  1\r\nNEW1     ZIP AR 1\r\nNEW2     TXT AR 1\r\n",
         1},
        {"ANNOUNCENEVER without a match",
         {"ANNOUNCENEVER *.TXT"},
         "KEEP     ZIP  1\r\nNEW1     ZIP R 1\r\nNEW2     TXT R 1\r\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        Board::Area& a = b.area("Utilities");
        b.upload(a, "KEEP.ZIP", "Kept");
        a.lines.push_back("GONE.ZIP Missing on disk");
        for (const std::string& o : c.options) b.option("ANNOUNCE", o);
        ASSERT_EQ(b.go().exit_code, 1);
        b.upload(a, "NEW1.ZIP", "First");
        b.upload(a, "NEW2.TXT", "Second");
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, c.level) << r.output;
        EXPECT_EQ(b.in_home("kavrin.old"), c.list) << read_file(b.home + "/kavrin.log");
    }
}

// An area that is not read one night (its share not mounted, its area file locked)
// keeps its records as they were: when it is back, nothing of it is announced again.
// The run that passed it over ends with level 2 and says so.
TEST(Announce, AnAreaThatCannotBeReadKeepsItsRecords) {
    struct Case {
        const char* what;
        bool unmounted;  // else the area file cannot be opened
        const char* fault;
    } cases[] = {
        {"a share not mounted", true, ""},
        {"an area file that cannot be opened", false, "KAVRIN_FAULT=open@files.bbs:2:EACCES"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Board b;
        b.areas.reserve(2);
        Board::Area& a = b.area("Utilities");
        b.upload(a, "KEEP.ZIP", "Kept");
        Board::Area& c = b.area("Cdrom");
        b.upload(c, "DISC.ZIP", "On the disc");
        b.upload(c, "LATER.ZIP", "Not yet announced");
        ASSERT_EQ(b.go().exit_code, 1);
        // A file of the area waiting to be announced keeps its letters as well.
        write_file(b.home + "/kavrin.old",
                   "DISC     ZIP  2\r\nKEEP     ZIP  1\r\nLATER    ZIP AR 2\r\n");

        const Board::Area cdrom = c;
        if (k.unmounted) b.areas.back() = {"Cdrom", b.root / "nowhere", {}, true};
        b.upload(a, "NEW1.ZIP", "First");
        b.upload(a, "NEW2.ZIP", "Second");
        RunResult r = b.go({}, {k.fault});
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, "Error: Skipping area no 2.")) << r.output;
        EXPECT_TRUE(contains(r.output, "1 area(s) skipped, their new files not announced."))
            << r.output;
        EXPECT_EQ(b.in_home("kavrin.old"),
                  "DISC     ZIP  2\r\nKEEP     ZIP  1\r\nLATER    ZIP AR 2\r\n"
                  "NEW1     ZIP R 1\r\nNEW2     ZIP R 1\r\n");
        EXPECT_TRUE(contains(b.in_home("message.txt"), "NEW1.ZIP"));

        // Back again: only the file that was waiting is new (one, below MINFILES).
        b.areas.back() = cdrom;
        std::remove((b.home + "/message.txt").c_str());
        r = b.go();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_FALSE(file_exists(b.home + "/message.txt"));
        EXPECT_EQ(b.in_home("kavrin.old"),
                  "DISC     ZIP  2\r\nKEEP     ZIP  1\r\nLATER    ZIP AR 2\r\n"
                  "NEW1     ZIP R 1\r\nNEW2     ZIP R 1\r\n");
    }
}

// An area whose area file cannot be rewritten does not announce the files the area
// file would have listed: they wait for a run that writes them into it.
TEST(Announce, AnAreaFileThatCannotBeRewrittenHoldsBackItsAnnouncements) {
    struct Case {
        const char* what;
        bool read_only;
        const char* fault;
    } cases[] = {
        {"a read-only area file", true, ""},
        {"a refused open", false, "KAVRIN_FAULT=open@files.bbs:2:EACCES"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Board b;
        b.cfg["MAINTENANCE"] = {"UPDATEAREAFILE YES", "ADDNEWFILES YES",
                                "IGNOREFILE files.bbs,filesbbs.bak"};
        b.option("ANNOUNCE", "ANNOUNCEMISSING YES");
        Board::Area& a = b.area("Utilities");
        b.upload(a, "KEEP.ZIP", "Kept");
        ASSERT_EQ(b.go().exit_code, 1);
        a.lines = {"KEEP.ZIP Kept"};
        // Two uploads the area file does not list yet.
        b.upload(a, "NEW1.ZIP", "First");
        b.upload(a, "NEW2.ZIP", "Second");
        a.lines = {"KEEP.ZIP Kept"};
        if (k.read_only) b.read_only_area_files = true;
        RunResult r = b.go({}, {k.fault});
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, "Can't open")) << r.output;
        EXPECT_TRUE(contains(r.output, "1 area(s) skipped, their new files not announced."))
            << r.output;
        EXPECT_FALSE(file_exists(b.home + "/message.txt"));
        EXPECT_EQ(b.in_home("kavrin.old"),
                  "KEEP     ZIP  1\r\nNEW1     ZIP AR 1\r\nNEW2     ZIP AR 1\r\n");
        EXPECT_FALSE(contains(read_file(a.dir + "/FILES.BBS"), "NEW1"));

        b.read_only_area_files = false;
        r = b.go();
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_TRUE(contains(read_file(a.dir + "/FILES.BBS"), "NEW1.ZIP"));
        EXPECT_TRUE(contains(b.in_home("message.txt"), "NEW2.ZIP"));
        EXPECT_EQ(b.in_home("kavrin.old"),
                  "KEEP     ZIP  1\r\nNEW1     ZIP R 1\r\nNEW2     ZIP R 1\r\n");
    }
}

// The board program takes an upload, the run finds it on disk without a line and adds
// it (without a description), and the board program appends its line (the uploader's
// text, with a continuation line or without) while the run replaces the area file (the
// run held at the rename meanwhile). The area file lists the upload once, by the
// board's lines, and so it stays. The upload is announced once: by the next run, with
// the uploader's text; or, where files without a description are announced, by the
// run that added it, with the text it had then.
TEST(Announce, AnUploadTheBoardListsWhileARunAddsItIsListedAndAnnouncedOnce) {
    const std::string line = "FOO.ZIP  the uploader's text\r\n";
    struct Case {
        std::string appended;
        bool announce_missing;
    };
    const Case cases[] = {
        {line, false},
        {line + " +and more of it\r\n", false},
        {line, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appended + (c.announce_missing ? " ANNOUNCEMISSING YES" : ""));
        Board b;
        b.cfg["ANNOUNCE"] = {"MINFILES 1", "MSGTYPE TEXT"};
        if (c.announce_missing) b.option("ANNOUNCE", "ANNOUNCEMISSING YES");
        b.cfg["MAINTENANCE"] = {"UPDATEAREAFILE YES", "ADDNEWFILES YES",
                                "IGNOREFILE files.bbs,filesbbs.bak"};
        Board::Area& a = b.area("Utilities");
        b.upload(a, "KEEP.ZIP", "Kept");
        ASSERT_EQ(b.go().exit_code, 1);
        std::remove((b.home + "/message.txt").c_str());
        b.keep_area_files = true;
        b.upload(a, "FOO.ZIP", "the uploader's text");
        const std::string area_file = a.dir + "/FILES.BBS";
        ASSERT_FALSE(contains(read_file(area_file), "FOO.ZIP"));

        const std::string output = b.root / "output.txt";
        const pid_t run = b.start_run({"KAVRIN_FAULT=rename@files.bbs:1:STOP"}, output);
        int status = 0;
        ASSERT_EQ(waitpid(run, &status, WUNTRACED), run);
        ASSERT_TRUE(WIFSTOPPED(status)) << read_file(output);
        const int board_program = open(area_file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        EXPECT_EQ(write(board_program, c.appended.data(), c.appended.size()),
                  ssize_t(c.appended.size()));
        close(board_program);
        kill(run, SIGCONT);
        EXPECT_EQ(testutil::wait_program(run), c.announce_missing ? 0 : 1) << read_file(output);
        const std::string listed = read_file(area_file);
        EXPECT_EQ(testutil::count_of(listed, "FOO.ZIP"), 1u) << listed;
        EXPECT_TRUE(contains(listed, c.appended)) << listed;
        std::string message;
        if (c.announce_missing) {
            message = b.in_home("message.txt");
            EXPECT_TRUE(contains(message, "No description available")) << message;
            std::remove((b.home + "/message.txt").c_str());
        } else {
            EXPECT_FALSE(file_exists(b.home + "/message.txt"));
        }

        const RunResult next = b.go();
        EXPECT_EQ(next.exit_code, c.announce_missing ? 1 : 0) << next.output;
        const std::string relisted = read_file(area_file);
        EXPECT_EQ(testutil::count_of(relisted, "FOO.ZIP"), 1u) << relisted;
        EXPECT_TRUE(contains(relisted, "the uploader's text")) << relisted;
        if (!c.announce_missing) {
            message = b.in_home("message.txt");
            EXPECT_TRUE(contains(message, "the uploader's text")) << message;
            if (c.appended != line) {
                EXPECT_TRUE(contains(message, "and more of it")) << message;
            }
        } else {
            EXPECT_FALSE(file_exists(b.home + "/message.txt"));
        }
        EXPECT_EQ(testutil::count_of(message, "FOO.ZIP"), 1u) << message;
        EXPECT_TRUE(contains(b.in_home("kavrin.old"), "FOO      ZIP R 1\r\n"));
    }
}

TEST(Announce, TheDupeCheckReportsIntoTheNotifyLog) {
    Board b;
    b.option("SYSTEM", "NOTIFYMSGTYPE TEXT");
    b.option("SYSTEM", "NOTIFYMSGAREA " + b.home + "/notify.txt");
    b.upload(b.area("One"), "FOO.ZIP", "Foo");
    Board::Area& two = b.area("Two");
    b.upload(two, "FOO.ZIP", "Foo again");
    b.upload(two, "BAR.ZIP", "Bar");
    b.upload(two, "BAR.ARJ", "Bar packed");
    ASSERT_EQ(b.go().exit_code, 1);
    EXPECT_EQ(b.in_home("kavrin.old"), "BAR      ARJ  2\r\nBAR      ZIP  2\r\nFOO      ZIP  2\r\n");
    const std::string notify = b.in_home("notify.txt");
    EXPECT_TRUE(contains(notify,
                         "Area no 2...\r\nSimilar filename found: \"bar      arj\".\r\n"
                         "Similar filename found: \"bar      zip\".\r\n"))
        << notify;
    EXPECT_TRUE(contains(notify, "Duplicate filename found: \"foo      zip\".")) << notify;
    EXPECT_TRUE(contains(notify, "1 similar files found.\r\n1 duplicate Files found.")) << notify;
}

TEST(Announce, TheDiskPathGivesTheSameListAsMemory) {
    auto runs = [](std::vector<std::string> system, std::vector<std::string> env) {
        Board b;
        for (const std::string& line : system) b.option("SYSTEM", line);
        Board::Area& a = b.area("Utilities");
        for (int i = 0; i < 40; ++i)
            b.upload(a, "F" + std::to_string(100 - i) + ".ZIP", "File " + std::to_string(i));
        EXPECT_EQ(b.go({}, env).exit_code, 1);
        b.upload(a, "NEW1.ZIP", "New");
        b.upload(a, "NEW2.ZIP", "New too");
        RunResult r = b.go({}, env);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return std::make_pair(b.in_home("kavrin.old"), read_file(b.home + "/kavrin.log"));
    };
    const auto memory = runs({}, {});
    const auto always = runs({"DISKSORT ALWAYS"}, {});
    EXPECT_EQ(always.first, memory.first);
    EXPECT_TRUE(contains(always.second, "Sorting files (disk C:).")) << always.second;
    // Little memory (room for a few records after the work buffers): the tables switch
    // over to disk while they are read.
    const auto small = runs({}, {"KAVRIN_MEMORY=147500"});
    EXPECT_EQ(small.first, memory.first);
    EXPECT_TRUE(contains(small.second, "Switching over to disk at ")) << small.second;
    const auto large = runs({}, {"KAVRIN_MEMORY=8000000"});
    EXPECT_EQ(large.first, memory.first);
    EXPECT_FALSE(contains(large.second, "Switching over to disk")) << large.second;
}

// An old files list the disk damaged (a block lost to zeros, or random bytes) holds
// none of the board's files: it is no list to announce the whole board by. The run
// reports it, keeps the areas, makes no message, leaves the list as it is and ends
// with level 2.
TEST(Announce, ADamagedOldFilesListAnnouncesNothing) {
    for (const std::string& damage : {std::string(600, '\0'), testutil::garbled_bytes(600, 4711)}) {
        Board b;
        b.cfg["MAINTENANCE"] = {"UPDATEAREAFILE YES", "ADDNEWFILES YES"};
        Board::Area& util = b.area("Utilities");
        b.upload(util, "OLD.ZIP", "An old tool", kOldTime);
        b.upload(util, "TOOL.ZIP", "A tool");
        ASSERT_EQ(b.go().exit_code, 1);
        write_file(b.home + "/kavrin.old", damage);
        b.upload(util, "NEW.ZIP", "A new tool");
        b.upload(util, "GO.ZIP", "The game of go");
        write_file(util.dir + "/EXTRA.ZIP", "an upload the area file does not list");

        const RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(testutil::holds_report(read_file(b.home + "/kavrin.log"),
                                           "holds a control byte: the list is damaged."))
            << r.output;
        EXPECT_FALSE(file_exists(b.home + "/message.txt"));
        EXPECT_EQ(b.in_home("kavrin.old"), damage);
        EXPECT_TRUE(contains(read_file(util.dir + "/FILES.BBS"), "EXTRA.ZIP"));
    }
}

TEST(Announce, WithoutAnnounceSectionNoListIsKept) {
    Board b;
    b.cfg.erase("ANNOUNCE");
    b.upload(b.area("Utilities"), "FOO.ZIP", "Foo");
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_FALSE(file_exists(b.home + "/kavrin.old"));
}

TEST(Announce, TheListsAndTheInfoFiles) {
    Board b;
    write_file(b.home + "/listhead.txt", "ALL THE FILES\r\n");
    write_file(b.home + "/listfoot.txt", "THE END\r\n");
    b.option("FILELIST", "CREATEFILELIST YES");
    b.option("FILELIST", "MAXDAYS 7");
    b.option("FILELIST", "LISTORDER !DATE,NEW");
    b.option("FILELIST", "ALLFILESLIST all.txt");
    b.option("FILELIST", "NEWFILESLIST new.txt");
    b.option("FILELIST", "INFOFILE info.txt");
    b.option("FILELIST", "APPENDINFO YES");
    b.option("FILELIST", "INFOHEADER %BRIGHT%Areas~#");
    b.option("FILELIST", "AREAINFO ~#  ~A ~F files, ~S KB ~x~~");
    b.option("FILELIST", "INFOFOOTER Total ~F ~G ~S ~M ~D ~#");
    b.option("FILELIST", "LISTNO 2");
    b.option("FILELIST", "ALLFILESLIST all2.txt");
    Board::Area& a = b.area("Utilities");
    b.upload(a, "OLD.ZIP", "Old", kOldTime);
    b.upload(a, "NEW.ZIP", "New");
    b.upload(b.area("Empty"), "OLDER.ZIP", "Older", kOldTime);
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 1) << r.output;

    const std::string all = b.in_home("all.txt");
    EXPECT_EQ(all.rfind("ALL THE FILES\r\n", 0), 0u) << all;
    EXPECT_LT(all.find("NEW.ZIP     *New"), all.find("OLD.ZIP      Old")) << all;
    EXPECT_TRUE(contains(all, "THE END\r\n")) << all;
    // APPENDINFO: the info file follows the footer.
    EXPECT_TRUE(contains(all, "THE END\r\nAreas~#\r\n")) << all;
    const std::string fresh = b.in_home("new.txt");
    EXPECT_TRUE(contains(fresh, "NEW.ZIP")) << fresh;
    EXPECT_FALSE(contains(fresh, "OLD.ZIP")) << fresh;
    EXPECT_FALSE(contains(fresh, "Area no 2")) << fresh;

    EXPECT_EQ(b.in_home("info.txt"),
              "Areas~#\r\n"
              "  1  Utilities                          2 files,      1 KB ~x~~\r\n"
              "  2  Empty                              1 files,      0 KB ~x~~\r\n"
              "Total     3     3      3      0      0 ~#\r\n"
              "Created by \"The Quessamire/386\" V1.11-1\r\n");
    const std::string ansi = b.in_home("info.ans");
    EXPECT_TRUE(contains(ansi, "\x1b[1mAreas~#")) << ansi;
    // The list-only pass of LISTNO 2 made its own complete list.
    EXPECT_TRUE(contains(b.in_home("all2.txt"), "OLDER.ZIP"));
    EXPECT_TRUE(contains(read_file(b.home + "/kavrin.log"), "Creating filelist no 2..."));

    // With -L2 the main pass makes list 2 and no other.
    std::remove((b.home + "/all.txt").c_str());
    r = b.go({"-L2"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_FALSE(file_exists(b.home + "/all.txt"));
    EXPECT_TRUE(file_exists(b.home + "/all2.txt"));
}

}  // namespace

namespace {

TEST(Announce, AFailedWriteOfTheInfoFileLeavesTheOldOne) {
    Board b;
    b.option("FILELIST", "CREATEFILELIST YES");
    b.option("FILELIST", "INFOFILE info.txt");
    b.option("FILELIST", "AREAINFO ~#  ~A");
    b.upload(b.area("Utilities"), "FOO.ZIP", "Foo");
    write_file(b.home + "/info.txt", "the info of the last run\r\n");
    RunResult r = b.go({}, {"KAVRIN_FAULT=write@info.txt:1:ENOSPC"});
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_EQ(b.in_home("info.txt"), "the info of the last run\r\n");
}

}  // namespace
