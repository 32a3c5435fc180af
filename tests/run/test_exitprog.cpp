// The exit routine: its texts, its files and its second entry. Each case runs the
// routine in a child process, since it ends the process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/output_settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/process.h"
#include "run/exitprog.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "support/capture.h"

using namespace kavrin;
using testutil::file_exists;
using testutil::read_file;

namespace {

struct ExitCase {
    testutil::TempDir dir;
    std::string home = dir.path() + "/home/";
    std::string work = dir.path() + "/work/temp.000/";
    std::string log = dir.path() + "/home/kavrin.log";
    std::string notify_target = dir.path() + "/notify.txt";

    // Runs the exit routine in a child after `prepare`; returns its exit code.
    template <typename Prepare>
    int run(ExitLevel level, const std::string& text, Prepare prepare) {
        testutil::make_dirs(home);
        testutil::make_dirs(work);
        pid_t child = fork();
        if (child == 0) {
            dos::arena_init(2'500'000);
            static RunState state;
            static Config cfg;
            con::init(con::Renderer::grid_only);
            cfg.system_cfg.log_level = 1;
            cfg.system_cfg.time_format = "%H:%M:%S ";
            cfg.system_cfg.temp_path = work;
            cfg.system_cfg.notify_area = notify_target;
            state.home_dir = home;
            state.work_dir = work;
            state.log_file = dos::DosFile::open(log, "at", dos::ShareMode::deny_write).take();
            output().log_stream = state.log_file.get();
            dos::set_now_for_test(734011509);
            dos::set_ticks_for_test(2291);  // 125.9 seconds
            prepare(state, cfg);
            exit_program(state, cfg, level, text);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

void nothing(RunState&, Config&) {}

}  // namespace

TEST(ExitRoutine, ErrorEndReportsAndCleansUp) {
    ExitCase c;
    int code = c.run(ExitLevel::error, "Can't open \"x\"! Error no 2: No such file or directory.",
                     [](RunState&, Config& cfg) { cfg.system_cfg.notify_type = 1; });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(read_file(c.home + "lastrun.kvr"), "\"The Quessamire\" V1.11-1");
    std::string log = read_file(c.log);
    EXPECT_NE(log.find("12:05:09 Can't open \"x\"! Error no 2: No such file or directory.\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\nTime used: 02:05 min.\r\nError! Exiting with errorlevel=2.\r\n\r\n"
                       "** Terminated 05.04.1993 at 12:05:09 **\r\n\r\n"),
              std::string::npos)
        << log;
    // The notify log went to NOTIFYMSGAREA with the reason, the time and the exit line.
    EXPECT_EQ(read_file(c.notify_target),
              "Can't open \"x\"! Error no 2: No such file or directory.\r\n"
              "Time used: 02:05 min.\r\nError! Exiting with errorlevel=2.\r\n");
    EXPECT_FALSE(file_exists(c.work));
}

// The notify message as a text file shows a byte 1 of a quoted upload as the message
// bases do, so that no mail program that takes the file in starts a control line.
TEST(ExitRoutine, TheNotifyTextShowsNoControlByte) {
    ExitCase c;
    int code = c.run(ExitLevel::error, "", [](RunState& run, Config& cfg) {
        cfg.system_cfg.notify_type = 1;
        apply_output_settings(cfg, run.work_dir);
        notify_text(
            "File \"FOO.ZIP\": \x01"
            "AREA:FORGED");
    });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(read_file(c.notify_target),
              "File \"FOO.ZIP\": @AREA:FORGED\r\n"
              "Time used: 02:05 min.\r\nError! Exiting with errorlevel=2.\r\n");
}

// Until the run has its work directory, what it notes waits in memory, never in a file
// of the temporary directory, which others can write to under a name they can guess:
// a file planted there is left as it is and nothing of it reaches the notify message,
// whether the run makes its work directory or ends before.
TEST(ExitRoutine, NotesBeforeTheWorkDirectoryNeverMeetAPlantedFile) {
    for (const bool work_dir_made : {true, false}) {
        SCOPED_TRACE(work_dir_made ? "work directory made" : "ended before");
        ExitCase c;
        const std::string tmp = c.dir.path() + "/tmp/";
        testutil::make_dirs(tmp);
        int code = c.run(ExitLevel::error, "", [&](RunState& run, Config& cfg) {
            cfg.system_cfg.notify_type = 1;
            cfg.system_cfg.temp_path = tmp;
            char name[16];
            std::snprintf(name, sizeof name, "not%05u.log", dos::process_number());
            testutil::write_file(tmp + name, "planted by another user\r\n");
            const std::string work = run.work_dir;
            run.work_dir.clear();
            apply_output_settings(cfg, run.work_dir);
            notify_text("Line 3: noted early");
            if (work_dir_made) {
                run.work_dir = work;
                apply_output_settings(cfg, run.work_dir);
                notify_text("noted later");
            }
        });
        EXPECT_EQ(code, 2);
        EXPECT_EQ(read_file(c.notify_target),
                  std::string("Line 3: noted early\r\n") +
                      (work_dir_made ? "noted later\r\n" : "") +
                      "Time used: 02:05 min.\r\nError! Exiting with errorlevel=2.\r\n");
        const std::vector<std::string> left = testutil::names_in(tmp);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(read_file(tmp + left[0]), "planted by another user\r\n");
    }
}

TEST(ExitRoutine, LevelOneNotesNothing) {
    ExitCase c;
    int code = c.run(ExitLevel::no_messages, "",
                     [](RunState&, Config& cfg) { cfg.system_cfg.notify_type = 1; });
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(file_exists(c.notify_target));
    EXPECT_NE(read_file(c.log).find("No errors, no message(s) created. Exiting with errorlevel=1."),
              std::string::npos);
}

TEST(ExitRoutine, BreakEndPostsNoNotifyMessage) {
    ExitCase c;
    int code = c.run(ExitLevel::interrupted, "Control-Break pressed.  Program aborting ...",
                     [](RunState&, Config& cfg) {
                         cfg.system_cfg.notify_type = 1;
                         notify_text("Added FOO.ZIP");
                     });
    EXPECT_EQ(code, 5);
    EXPECT_FALSE(file_exists(c.notify_target));
    EXPECT_NE(read_file(c.log).find("\xFE Exiting with errorlevel=5."), std::string::npos);
    EXPECT_EQ(read_file(c.home + "lastrun.kvr").size(), 24u);
}

// The last-run marker is replaced as every rewritten file is: never missing, with the
// owner and mode of the old one; a link in its place is left alone and reported.
TEST(ExitRoutine, LastRunMarkerIsReplaced) {
    const std::string marker = "\"The Quessamire\" V1.11-1";
    {
        ExitCase c;
        int code = c.run(ExitLevel::no_messages, "", [&](RunState&, Config&) {
            testutil::write_file(c.home + "lastrun.kvr", "old");
            chmod((c.home + "lastrun.kvr").c_str(), 0640);
            if (geteuid() == 0 && chown((c.home + "lastrun.kvr").c_str(), 4321, 4322) != 0)
                _exit(9);
        });
        EXPECT_EQ(code, 1);
        EXPECT_EQ(read_file(c.home + "lastrun.kvr"), marker);
        struct stat st;
        ASSERT_EQ(stat((c.home + "lastrun.kvr").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        if (geteuid() == 0) {
            EXPECT_EQ(st.st_uid, 4321u);
        }
        EXPECT_EQ(testutil::names_in(c.home),
                  (std::vector<std::string>{"kavrin.log", "lastrun.kvr"}));
    }
    {
        ExitCase c;
        const std::string outside = c.dir.path() + "/outside.txt";
        int code = c.run(ExitLevel::no_messages, "", [&](RunState&, Config&) {
            testutil::write_file(outside, "precious");
            if (symlink(outside.c_str(), (c.home + "lastrun.kvr").c_str()) != 0) _exit(9);
        });
        EXPECT_EQ(code, 1);
        EXPECT_EQ(read_file(outside), "precious");
        EXPECT_TRUE(testutil::is_symlink(c.home + "lastrun.kvr"));
        EXPECT_NE(read_file(c.log).find("\"" + c.home + "lastrun.kvr\" is a link, left alone."),
                  std::string::npos)
            << read_file(c.log);
    }
}

// A failure while the notify message is posted enters the routine again: the second
// entry's level is the exit code and nothing is posted twice.
TEST(ExitRoutine, SecondEntryDuringTheNotifyMessage) {
    ExitCase c;
    int code = c.run(ExitLevel::messages_created, "", [](RunState&, Config& cfg) {
        cfg.system_cfg.notify_type = 1;
        notify_text("Added FOO.ZIP");
        set_notify_poster([](RunState&, const Config&) -> bool {
            fatal_at(FailSite::allocall_file, "%s: Out of memory!", "post_hudson(): msgbuf");
        });
    });
    EXPECT_EQ(code, 3);
    std::string log = read_file(c.log);
    EXPECT_NE(log.find("In module source\\memory at line 344:"), std::string::npos) << log;
    EXPECT_NE(log.find("post_hudson(): msgbuf: Out of memory!"), std::string::npos);
    EXPECT_NE(log.find("Fatal error! Exiting with errorlevel=3."), std::string::npos);
    EXPECT_FALSE(file_exists(c.work));
    (void)nothing;
}
