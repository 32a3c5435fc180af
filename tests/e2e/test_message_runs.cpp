// Whole runs that post the announcement and the notify message into *.MSG directories,
// Squish areas and the Hudson base, read back with readers made from the formats:
// parts and their subjects, control lines, the text between its header and footer
// files, origin files, conversions, numbered definitions, failed posts, two runs
// posting into one Squish area or one Hudson base at once, and copies sharing one
// home taking turns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/hudsonread.h"
#include "support/msgread.h"
#include "support/program_home.h"
#include "support/testutil.h"
#include "support/tmux.h"
#include "text/charconvert.h"

using testutil::contains;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

constexpr int64_t kFileTime = 733968000;  // 1993-04-05, the day of the runs
const std::string kTear = "\r--- \"The Quessamire\" V1.11-1\r";

// A QuickBBS board of one area whose uploads are announced by its second run.
struct Board : testutil::ProgramHome {
    Board() {
        write_file(home + "/msghead.txt", "NEW FILES\r\n");
        write_file(home + "/msgfoot.txt", "THAT IS ALL\r\n");
        testutil::make_dirs(dir);
    }
    void upload(const std::string& name, const std::string& descr) {
        write_file(dir + "/" + name, std::string(1000, 'x'));
        struct utimbuf t {
            kFileTime, kFileTime
        };
        utime((dir + "/" + name).c_str(), &t);
        lines += name + " " + descr + "\r\n";
    }
    void option(const std::string& section, const std::string& line) {
        cfg[section].push_back(line);
    }
    // The announcement into the *.MSG directory netmail, the notify message into notify.
    void netmail_and_notify() {
        testutil::make_dirs(root / "notify");
        testutil::make_dirs(root / "netmail");
        option("SYSTEM", "NOTIFYMSGTYPE FIDO");
        option("SYSTEM", "NOTIFYMSGAREA " + root / "notify");
        option("ANNOUNCE", "MSGTYPE FIDO");
        option("NETMAIL", "NETPATH " + root / "netmail");
    }
    // Two netmail definitions: the first posts into the *.MSG directory n1, the second
    // into n2.
    void two_netmail_definitions() {
        testutil::make_dirs(root / "n1");
        testutil::make_dirs(root / "n2");
        option("NETMAIL", "NETPATH " + root / "n1");
        option("NETMAIL", "MSGNO 2");
        option("NETMAIL", "NETPATH " + root / "n2");
    }
    RunResult go(std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
        write_config();
        return run(KAVRIN_EXE, args, with_sanitizers(env));
    }
    // A run whose output goes into a pipe, as under cron or in a mailer's batch.
    RunResult go_into_pipe(std::vector<std::string> env = {}) {
        write_config();
        return run("/bin/sh", {"-c", "\"$0\" | cat", KAVRIN_EXE}, with_sanitizers(env));
    }
    pid_t start_run(const std::string& output) {
        write_config();
        return start_copy(output);
    }
    // Starts a run on the board as it is written.
    pid_t start_copy(const std::string& output) {
        return start(KAVRIN_EXE, {}, with_sanitizers({}), output);
    }
    // The first run records the board; the uploads after it are announced.
    void first_run() {
        upload("OLD.ZIP", "Was here before");
        ASSERT_EQ(go().exit_code, 1);
    }
    std::vector<std::string> with_sanitizers(std::vector<std::string> env) {
        env.insert(env.begin(), {"TMPDIR", "ASAN_OPTIONS=exitcode=99",
                                 "UBSAN_OPTIONS=exitcode=99:halt_on_error=1"});
        return env;
    }
    void write_config() {
        write_file(dir + "/FILES.BBS", lines);
        write_file(root / "board/flsearch.ctl", dir + " 10 Utilities\r\n");
        std::string text = "[SYSTEM]\nBBSTYPE QBBS\nAREALISTPATH " + root.path() +
                           "/board\nTEXTWINDOW NO\nSYSOPNAME Joe Sysop\nBBSNAME Joe's Place\n"
                           "BBSADDRESS 2:240/5\n";
        for (const std::string& line : cfg["SYSTEM"]) text += line + "\n";
        for (const auto& [section, section_lines] : cfg) {
            if (section == "SYSTEM") continue;
            text += "[" + section + "]\n";
            for (const std::string& line : section_lines) text += line + "\n";
        }
        write_file(home + "/kavrin.cfg", text);
    }

    std::string dir = root / "files/util";
    std::string lines;
    std::map<std::string, std::vector<std::string>> cfg{
        {"ANNOUNCE", {"MINFILES 1"}},
        {"MAINTENANCE", {"UPDATEAREAFILE NO"}},
    };
};

// Starts a run on each of two boards at the same moment; both must end with level 0.
void run_both_at_once(Board (&boards)[2]) {
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) pids[i] = boards[i].start_run(boards[i].root / "out.txt");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(testutil::wait_program(pids[i]), 0) << read_file(boards[i].root / "out.txt");
}

// Waits until the file `path` holds `text`: a generous bound, checked often.
bool wait_for_text(const std::string& path, const std::string& text) {
    for (int i = 0; i < 1200; ++i) {
        if (contains(read_file(path), text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string problems(const msgread::Area& area) {
    return ::testing::PrintToString(area.problems);
}

std::string subject_of(unsigned part, unsigned parts) {
    return "[" + std::to_string(part) + " of " + std::to_string(parts) +
           "] New files at Joe's Place.";
}

TEST(MessageRuns, NetmailAndTheNotifyMessageIntoMsgDirectories) {
    Board b;
    b.netmail_and_notify();
    b.option("NETMAIL", "TO Jim");
    b.option("NETMAIL", "DESTADDR 1:234/56.7");
    b.option("NETMAIL", "ATTRIB PVT,LOC,DIR");
    b.option("NETMAIL", "PRIVHEADER " + b.home + "/privhead.txt");
    write_file(b.home + "/privhead.txt", "OUR OWN HEADER\r\n");
    b.first_run();
    b.upload("NEW.ZIP", "A new tool");
    // A description from an uploaded archive that would forge an INTL control line.
    b.upload("EVIL.ZIP", "Looks harmless\x01INTL 9:9/9 9:9/9");
    RunResult r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "Creating fido style message no 1.")) << r.output;

    msgread::Area net = msgread::read_msg_dir(b.root / "netmail");
    ASSERT_TRUE(net.problems.empty()) << problems(net);
    ASSERT_EQ(net.messages.size(), 1u);
    const msgread::Message& m = net.messages[0];
    EXPECT_EQ(m.from, "Joe Sysop");
    EXPECT_EQ(m.to, "Jim");
    EXPECT_EQ(m.subject, "New files at Joe's Place.");
    EXPECT_EQ(m.attr, 0x0101u);
    EXPECT_EQ(m.orig, (msgread::Address{2, 240, 5, 0}));
    EXPECT_EQ(m.dest, (msgread::Address{1, 234, 56, 7}));
    EXPECT_EQ(m.date_text, "05 Apr 93  12:05:09");
    ASSERT_EQ(m.control.size(), 5u) << ::testing::PrintToString(m.control);
    EXPECT_EQ(m.control[0], "INTL 1:234/56 2:240/5");
    EXPECT_EQ(m.control[1], "TOPT 7");
    // The serial of 5 April 1993, 12:05:09 and some hundredths: 97 days, 12 hours, 5
    // minutes and 9 seconds.
    const unsigned long serial = 97ul * 144000 + 12 * 360000 + 5 * 6000 + 900;
    EXPECT_EQ(m.control[2].substr(0, 17), "MSGID: 2:240/5.0 ");
    EXPECT_EQ(m.control[2].size(), 25u);
    EXPECT_GE(std::stoul(m.control[2].substr(17), nullptr, 16), serial);
    EXPECT_LT(std::stoul(m.control[2].substr(17), nullptr, 16), serial + 6000);
    EXPECT_EQ(m.control[3], "PID: The Quessamire/386 V1.11-1");
    EXPECT_EQ(m.control[4], "FLAGS DIR");
    EXPECT_EQ(m.text.rfind("OUR OWN HEADER\r", 0), 0u) << m.text;
    EXPECT_FALSE(contains(m.text, "NEW FILES"));
    EXPECT_TRUE(contains(m.text, "NEW.ZIP")) << m.text;
    EXPECT_TRUE(contains(m.text, "Looks harmless@INTL 9:9/9")) << m.text;
    EXPECT_EQ(m.text.find('\x01'), std::string::npos);
    EXPECT_FALSE(contains(m.text, "---"));
    EXPECT_EQ(m.text.substr(m.text.size() - 12), "THAT IS ALL\r");

    msgread::Area notify = msgread::read_msg_dir(b.root / "notify");
    ASSERT_TRUE(notify.problems.empty()) << problems(notify);
    ASSERT_EQ(notify.messages.size(), 1u);
    const msgread::Message& n = notify.messages[0];
    EXPECT_EQ(n.from, "The Quessamire");
    EXPECT_EQ(n.to, "Joe Sysop");
    EXPECT_EQ(n.subject, "Kavrin's last actions");
    EXPECT_EQ(n.attr, 0x0101u);
    EXPECT_EQ(n.dest, (msgread::Address{2, 240, 5, 0}));
    EXPECT_TRUE(contains(n.text, "Exiting with errorlevel=0.")) << n.text;
    EXPECT_FALSE(contains(n.text, "NEW FILES"));
    EXPECT_GT(msgread::control_value(n, "MSGID"), msgread::control_value(m, "MSGID"));
}

// A definition's own header and footer named without a path lie in the home
// directory, while the run starts in another one: they frame the message. A missing
// one stops the run before it begins, with the problem in cfgerror.log too.
TEST(MessageRuns, PrivateHeaderAndFooterFromTheHomeDirectory) {
    Board b;
    testutil::make_dirs(b.root / "netmail");
    b.option("ANNOUNCE", "MSGTYPE FIDO");
    b.option("NETMAIL", "NETPATH " + b.root / "netmail");
    b.option("NETMAIL", "PRIVHEADER nethead.txt");
    b.option("NETMAIL", "PRIVFOOTER netfoot.txt");
    write_file(b.home + "/nethead.txt", "NET HEADER\r\n");
    write_file(b.home + "/netfoot.txt", "NET FOOTER\r\n");
    b.first_run();
    b.upload("NEW.ZIP", "A new tool");
    std::remove((b.home + "/netfoot.txt").c_str());
    RunResult r = b.go();
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_TRUE(contains(r.output, "* 1 path/file errors, please correct the problem."))
        << r.output;
    const std::string missing = "PRIVFOOTER \"" + b.home + "/netfoot.txt\": Error no 2";
    EXPECT_TRUE(contains(read_file(b.home + "/cfgerror.log"), missing))
        << read_file(b.home + "/cfgerror.log");
    EXPECT_TRUE(testutil::names_in(b.root / "netmail").empty());

    write_file(b.home + "/netfoot.txt", "NET FOOTER\r\n");
    r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(testutil::file_exists(b.home + "/cfgerror.log"));
    msgread::Area net = msgread::read_msg_dir(b.root / "netmail");
    ASSERT_TRUE(net.problems.empty()) << problems(net);
    ASSERT_EQ(net.messages.size(), 1u);
    const std::string& text = net.messages[0].text;
    EXPECT_EQ(text.rfind("NET HEADER\r", 0), 0u) << text;
    EXPECT_TRUE(contains(text, "NEW.ZIP")) << text;
    EXPECT_TRUE(contains(text, "NET FOOTER\r")) << text;
    EXPECT_FALSE(contains(text, "NEW FILES"));
}

TEST(MessageRuns, SquishPartsIntoNewAndExistingAreas) {
    Board b;
    b.option("SYSTEM", "NOTIFYMSGTYPE SQUISH");
    b.option("SYSTEM", "NOTIFYMSGAREA " + b.root / "squish/notify");
    b.option("ANNOUNCE", "MSGTYPE SQUISH");
    b.option("ANNOUNCE", "MSGMAXLEN 1");
    b.option("SQUISH", "SQUISHPATH " + b.root / "squish/files");
    b.option("SQUISH", "CONVERSION IBMTOASC");
    b.option("SQUISH", "ORIGIN");
    testutil::make_dirs(b.root / "squish");
    write_file(b.root / "squish/files.sqo", "  From the origin file  \r\n");
    b.first_run();
    for (int i = 0; i < 24; ++i)
        b.upload("F" + std::to_string(i) + ".ZIP",
                 "Gr\x94\xE1"
                 "e und Dank, ein Werkzeug");
    RunResult r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    msgread::Area area = msgread::read_squish(b.root / "squish/files");
    ASSERT_TRUE(area.problems.empty()) << problems(area);
    const size_t first_parts = area.messages.size();
    ASSERT_GE(first_parts, 2u);

    // A later run adds to the area it made.
    for (int i = 0; i < 3; ++i) b.upload("G" + std::to_string(i) + ".ZIP", "More");
    r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    area = msgread::read_squish(b.root / "squish/files");
    ASSERT_TRUE(area.problems.empty()) << problems(area);
    ASSERT_EQ(area.messages.size(), first_parts + 1);
    EXPECT_EQ(area.messages.back().subject, "New files at Joe's Place.");
    EXPECT_TRUE(area.messages.back().control.size() == 2) << "no SPLIT for one part";

    const std::string umlauts =
        std::string(kavrin::ibm_to_ascii(0x94)) + kavrin::ibm_to_ascii(0xE1);
    std::string all_text;
    const std::string trailer =
        kTear + " * Origin: From the origin file (2:240/5)\rSEEN-BY: 240/5\r";
    for (size_t i = 0; i < first_parts; ++i) {
        SCOPED_TRACE(i);
        const msgread::Message& m = area.messages[i];
        const unsigned parts = unsigned(first_parts), part = unsigned(i + 1);
        EXPECT_EQ(m.subject, subject_of(part, parts));
        EXPECT_EQ(m.to, "ALL");
        EXPECT_EQ(m.attr, 0x00020100u);
        EXPECT_EQ(m.dest, m.orig);
        EXPECT_LE(m.text.size(), 1024u);
        ASSERT_EQ(m.control.size(), 3u);
        char split_tail[40];
        std::snprintf(split_tail, sizeof split_tail, " %02u/%02u +++++++++++", part, parts);
        EXPECT_EQ(m.control[2].rfind("SPLIT: 05 Apr 93 12:05:", 0), 0u) << m.control[2];
        EXPECT_TRUE(contains(m.control[2], split_tail)) << m.control[2];
        if (i > 0) {
            unsigned long prev = std::stoul(
                msgread::control_value(area.messages[i - 1], "MSGID").substr(11), nullptr, 16);
            unsigned long own =
                std::stoul(msgread::control_value(m, "MSGID").substr(11), nullptr, 16);
            EXPECT_EQ(own, prev + 1);
        }
        ASSERT_GE(m.text.size(), trailer.size());
        EXPECT_EQ(m.text.substr(m.text.size() - trailer.size()), trailer);
        all_text += m.text.substr(0, m.text.size() - trailer.size());
    }
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(contains(all_text, "F" + std::to_string(i) + ".ZIP")) << i;
    EXPECT_TRUE(contains(all_text, "Gr" + umlauts + "e und Dank")) << all_text;
    EXPECT_EQ(all_text.find_first_of("\x94\xE1"), std::string::npos);

    // The notify message: no Origin line, only the tear line after the text.
    msgread::Area notify = msgread::read_squish(b.root / "squish/notify");
    ASSERT_TRUE(notify.problems.empty()) << problems(notify);
    ASSERT_EQ(notify.messages.size(), 2u);  // one for each posting run
    const msgread::Message& n = notify.messages[1];
    EXPECT_EQ(n.subject, "Kavrin's last actions");
    EXPECT_EQ(n.to, "Joe Sysop");
    EXPECT_EQ(n.attr, 0x00020100u);
    EXPECT_EQ(n.text.substr(n.text.size() - kTear.size()), kTear);
    EXPECT_FALSE(contains(n.text, "Origin"));
}

TEST(MessageRuns, NumberedDefinitionsChosenBySwitches) {
    struct Case {
        std::vector<std::string> args;
        std::vector<size_t> posted;  // messages in areas a, b, c, and netmail n2
    } cases[] = {
        {{}, {1, 1, 1, 1}},
        {{"-MS3"}, {0, 0, 1, 1}},
        {{"/ms3", "-MS3", "-MN0"}, {0, 0, 2, 0}},
        {{"-MS7"}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Board b;
        b.two_netmail_definitions();
        b.option("ANNOUNCE", "MSGTYPE FIDO,SQUISH");
        b.option("SQUISH", "SQUISHPATH " + b.root / "a");
        b.option("SQUISH", "MSGNO 3");
        b.option("SQUISH", "SQUISHPATH " + b.root / "c");
        b.option("SQUISH", "MSGNO 2");
        b.option("SQUISH", "SQUISHPATH " + b.root / "b");
        b.first_run();
        b.upload("NEW.ZIP", "New");
        RunResult r = b.go(c.args);
        ASSERT_EQ(r.exit_code, 0) << r.output;
        std::vector<size_t> posted;
        for (const char* name : {"a", "b", "c"})
            posted.push_back(msgread::read_squish(b.root / name).messages.size());
        posted.push_back(msgread::read_msg_dir(b.root / "n2").messages.size());
        EXPECT_EQ(posted, c.posted) << r.output;
    }
}

// The work directory is made under TEMPDRIVE, which may take all the room the work
// directory leaves it. A numbered definition is checked again when it is read: that
// check sees TEMPDRIVE as configured, not the longer work directory within it.
TEST(MessageRuns, NumberedDefinitionsUnderATempDriveOfFullLength) {
    constexpr size_t kTempDriveRoom = 56;  // TEMPDRIVE's longest value, backslash included
    Board b;
    std::string temp = b.root.path() + "/";
    if (temp.size() + 2 > kTempDriveRoom) GTEST_SKIP() << "the board's root is too long";
    temp += std::string(kTempDriveRoom - temp.size() - 1, 't') + "/";
    testutil::make_dirs(temp);
    b.two_netmail_definitions();
    b.option("SYSTEM", "TEMPDRIVE " + temp);
    b.option("ANNOUNCE", "MSGTYPE FIDO");
    b.first_run();
    b.upload("NEW.ZIP", "New");
    RunResult r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(msgread::read_msg_dir(b.root / "n1").messages.size(), 1u) << r.output;
    EXPECT_EQ(msgread::read_msg_dir(b.root / "n2").messages.size(), 1u) << r.output;
}

TEST(MessageRuns, FailedPostsAreReportedAndNoted) {
    struct Case {
        const char* what;
        std::string damaged_sqd;  // else a failing write
        const char* report;
    } cases[] = {
        {"damaged area", std::string(300, 'Z'), "Squish style message area"},
        {"failed write", "", "Can't write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        testutil::make_dirs(b.root / "notify");
        b.option("SYSTEM", "NOTIFYMSGTYPE FIDO");
        b.option("SYSTEM", "NOTIFYMSGAREA " + b.root / "notify");
        b.option("ANNOUNCE", "MSGTYPE SQUISH");
        b.option("SQUISH", "SQUISHPATH " + b.root / "files");
        b.first_run();
        std::vector<std::string> env;
        if (!c.damaged_sqd.empty()) {
            write_file(b.root / "files.sqd", c.damaged_sqd);
            write_file(b.root / "files.sqi", "");
        } else {
            // The base header of the new area is written; its first frame is not.
            env.push_back("KAVRIN_FAULT=write@files.sqd:2:ENOSPC");
        }
        b.upload("NEW.ZIP", "New");
        RunResult r = b.go({}, env);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, c.report)) << r.output;
        msgread::Area notify = msgread::read_msg_dir(b.root / "notify");
        ASSERT_EQ(notify.messages.size(), 1u) << r.output;
        EXPECT_TRUE(contains(notify.messages[0].text, c.report)) << notify.messages[0].text;
        if (!c.damaged_sqd.empty()) {
            EXPECT_EQ(read_file(b.root / "files.sqd"), c.damaged_sqd);
        } else {
            msgread::Area area = msgread::read_squish(b.root / "files");
            EXPECT_TRUE(area.problems.empty()) << problems(area);
            EXPECT_EQ(area.messages.size(), 0u);
        }
    }
}

// Without a terminal the part counters that redraw in place are left out: every line
// is whole, and a report after a part starts a line of its own.
TEST(MessageRuns, OutputIntoAPipeHoldsWholeLines) {
    struct Case {
        const char* what;
        const char* msgtype;
        std::string fault;
    } cases[] = {
        {"squish parts", "SQUISH", ""},
        {"hudson parts", "ECHO", ""},
        {"failed squish write", "SQUISH", "KAVRIN_FAULT=write@files.sqd:2:ENOSPC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        b.option("ANNOUNCE", std::string("MSGTYPE ") + c.msgtype);
        b.option("ANNOUNCE", "MSGMAXLEN 1");
        b.option("ANNOUNCE", "ECHOPATH " + b.root / "hudson");
        b.option("SQUISH", "SQUISHPATH " + b.root / "files");
        b.option("ECHOMAIL", "BOARD 1");
        testutil::make_dirs(b.root / "hudson");
        b.first_run();
        for (int i = 0; i < 30; ++i)
            b.upload("F" + std::to_string(i) + ".ZIP", std::string(60, char('a' + i % 26)));
        RunResult r = b.go_into_pipe({c.fault});
        const std::string& out = r.output;
        EXPECT_EQ(out.find_first_of("\b\r"), std::string::npos) << out;
        EXPECT_TRUE(contains(out, "001/00")) << out;  // the first part's line
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            if (end == std::string::npos) end = out.size();
            const std::string line = out.substr(start, end - start);
            start = end + 1;
            // A counter's digits never stand at the start of a line, and a report
            // never follows a part number on its line.
            EXPECT_FALSE(line.size() >= 4 && line[3] == '/' && std::isdigit((unsigned char)line[0]))
                << line;
            const size_t report = line.find("Can't");
            if (report != std::string::npos) {
                EXPECT_EQ(report, 4u) << line;  // behind the mark
            }
        }
        if (!c.fault.empty()) {
            EXPECT_TRUE(contains(out, "Can't write")) << out;
        }
    }
}

// A posting that fails ends the run with level 2 and the summary. The files that no
// posted message carried wait to be announced (letter A) and go out with the next run;
// a file that another definition's message carried counts as announced, and the base
// whose posting failed gets the announcement from the next run, in a message of its own.
TEST(MessageRuns, AFailedPostingEndsWithLevel2AndItsFilesWait) {
    using Step = void (*)(Board&);
    const Step nothing = [](Board&) {};
    struct Case {
        const char* what;
        const char* types;  // MSGTYPE
        const char* fault;  // KAVRIN_FAULT of the failing run
        Step spoil, mend;   // the base made unusable before that run, and mended after it
        bool carried;
    } cases[] = {
        {"a failed Squish write", "SQUISH", "write@squ.sqd:2:ENOSPC", nothing, nothing, false},
        {"a damaged Squish area", "SQUISH", "",
         [](Board& b) {
             write_file(b.root / "squ.sqd", std::string(300, 'Z'));
             write_file(b.root / "squ.sqi", "");
         },
         [](Board& b) {
             std::remove((b.root / "squ.sqd").c_str());
             std::remove((b.root / "squ.sqi").c_str());
         },
         false},
        {"a failed *.MSG write", "FIDO", "write@1.msg:1:ENOSPC", nothing, nothing, false},
        {"a failed msgtxt.bbs write", "ECHO", "write@msgtxt.bbs:1:ENOSPC", nothing, nothing, false},
        {"a failed msghdr.bbs write", "ECHO", "write@msghdr.bbs:1:ENOSPC", nothing, nothing, false},
        {"a failed msginfo.bbs write", "ECHO", "write@msginfo.bbs:1:ENOSPC", nothing, nothing,
         false},
        {"a read-only Hudson base", "ECHO", "",
         [](Board& b) {
             write_file(b.root / "hudson/msginfo.bbs", "");
             chmod((b.root / "hudson/msginfo.bbs").c_str(), 0444);
         },
         [](Board& b) { chmod((b.root / "hudson/msginfo.bbs").c_str(), 0644); }, false},
        {"a link in the Hudson base", "ECHO", "",
         [](Board& b) {
             write_file(b.root / "elsewhere", "");
             symlink((b.root / "elsewhere").c_str(), (b.root / "hudson/msghdr.bbs").c_str());
         },
         [](Board& b) { std::remove((b.root / "hudson/msghdr.bbs").c_str()); }, false},
        {"Squish fails, netmail carries the files", "FIDO,SQUISH", "write@squ.sqd:2:ENOSPC",
         nothing, nothing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        testutil::make_dirs(b.root / "netmail");
        testutil::make_dirs(b.root / "hudson");
        b.option("ANNOUNCE", std::string("MSGTYPE ") + c.types);
        b.option("ANNOUNCE", "ECHOPATH " + b.root / "hudson");
        b.option("ECHOMAIL", "BOARD 3");
        b.option("NETMAIL", "NETPATH " + b.root / "netmail");
        b.option("SQUISH", "SQUISHPATH " + b.root / "squ");
        b.first_run();
        b.upload("NEW.ZIP", "New");
        c.spoil(b);
        RunResult r = b.go({}, {std::string("KAVRIN_FAULT=") + c.fault});
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, "1 message(s) not posted.")) << r.output;
        EXPECT_TRUE(contains(r.output, "Error! Exiting with errorlevel=2.")) << r.output;
        EXPECT_TRUE(contains(read_file(b.home + "/kavrin.old"),
                             c.carried ? "NEW      ZIP R 1" : "NEW      ZIP AR 1"))
            << read_file(b.home + "/kavrin.old");
        if (std::string(c.what) == "a link in the Hudson base") {
            EXPECT_EQ(read_file(b.root / "elsewhere"), "");
        }
        // A base owes the announcement only when another took it; else nothing is owed
        // and the files go out again as new.
        EXPECT_EQ(testutil::file_exists(b.home + "/kavrin.001"), c.carried);
        EXPECT_EQ(testutil::file_exists(b.home + "/kavrin.pst"), c.carried);

        // The next run posts what is still waiting, and only that.
        c.mend(b);
        r = b.go();
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_TRUE(contains(read_file(b.home + "/kavrin.old"), "NEW      ZIP R 1"));
        if (c.carried) {
            EXPECT_EQ(msgread::read_msg_dir(b.root / "netmail").messages.size(), 1u);
            const msgread::Area squish = msgread::read_squish(b.root / "squ");
            ASSERT_EQ(squish.messages.size(), 1u) << r.output;
            EXPECT_TRUE(contains(squish.messages[0].text, "NEW.ZIP"));
        }
    }
}

// A base whose posting failed owes the announcement: the text waits beside the posting
// record while message creation is off, goes out with the next run that makes
// messages, although it found no new files (level 0), and then the record and the
// text are gone. When the definition of that number posts into another base by then,
// or is gone, or MSGTYPE no longer names its kind, the owed posting is dropped with a
// report in the log and the notify message, no base gets it, and the run ends with
// level 2: an announcement was not posted where it was owed.
TEST(MessageRuns, AnOwedPostingWaitsForItsBaseOrIsDroppedWithAReport) {
    using Change = void (*)(Board&);
    struct Case {
        const char* what;
        Change change;        // the configuration after the failing run
        const char* dropped;  // the report of a dropped posting; empty: posted
    } cases[] = {
        {"the base as it was", [](Board&) {}, ""},
        {"the definition posts elsewhere",
         [](Board& b) { b.cfg["NETMAIL"].back() = "NETPATH " + b.root / "n3"; },
         "dropped: message definition no 2 now posts into"},
        {"the definition is gone", [](Board& b) { b.cfg["NETMAIL"].resize(1); },
         "dropped: there is no message definition no 2 of its kind now."},
        {"MSGTYPE without netmail",
         [](Board& b) {
             std::vector<std::string>& announce = b.cfg["ANNOUNCE"];
             *std::find(announce.begin(), announce.end(), "MSGTYPE FIDO") = "MSGTYPE TEXT";
         },
         "dropped: MSGTYPE no longer names its kind of message."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board b;
        for (const char* dir : {"notify", "n3"}) testutil::make_dirs(b.root / dir);
        b.two_netmail_definitions();
        b.option("SYSTEM", "NOTIFYMSGTYPE FIDO");
        b.option("SYSTEM", "NOTIFYMSGAREA " + b.root / "notify");
        b.option("ANNOUNCE", "MSGTYPE FIDO");
        b.first_run();
        b.upload("NEW.ZIP", "A new tool");
        // The second definition's message cannot be written: it owes the announcement.
        RunResult r = b.go({}, {"KAVRIN_FAULT=write@n2:1:ENOSPC"});
        ASSERT_EQ(r.exit_code, 2) << r.output;
        ASSERT_EQ(msgread::read_msg_dir(b.root / "n1").messages.size(), 1u);
        ASSERT_EQ(msgread::read_msg_dir(b.root / "n2").messages.size(), 0u);
        EXPECT_TRUE(contains(read_file(b.home + "/kavrin.old"), "NEW      ZIP R 1"));
        ASSERT_TRUE(testutil::file_exists(b.home + "/kavrin.001"));
        const std::string saved = read_file(b.home + "/kavrin.001");
        EXPECT_TRUE(contains(saved, "NEW.ZIP")) << saved;

        // Without message creation nothing is posted and nothing forgotten.
        b.option("ANNOUNCE", "CREATEMESSAGE NO");
        r = b.go();
        EXPECT_EQ(r.exit_code, 1) << r.output;
        EXPECT_EQ(read_file(b.home + "/kavrin.001"), saved);
        EXPECT_TRUE(testutil::file_exists(b.home + "/kavrin.pst"));
        b.cfg["ANNOUNCE"].pop_back();

        c.change(b);
        const size_t notified = msgread::read_msg_dir(b.root / "notify").messages.size();
        r = b.go();
        const std::vector<std::string> bases = {"n1", "n2", "n3"};
        std::vector<size_t> posted;
        for (const std::string& base : bases)
            posted.push_back(msgread::read_msg_dir(b.root / base).messages.size());
        if (*c.dropped == '\0') {
            EXPECT_EQ(r.exit_code, 0) << r.output;
            EXPECT_EQ(posted, (std::vector<size_t>{1, 1, 0}));
            const msgread::Area n2 = msgread::read_msg_dir(b.root / "n2");
            ASSERT_EQ(n2.messages.size(), 1u);
            EXPECT_TRUE(contains(n2.messages[0].text, "NEW.ZIP")) << n2.messages[0].text;
            EXPECT_EQ(n2.messages[0].text.rfind("NEW FILES\r", 0), 0u) << n2.messages[0].text;
            EXPECT_TRUE(contains(n2.messages[0].text, "THAT IS ALL\r"));
        } else {
            EXPECT_EQ(r.exit_code, 2) << r.output;
            EXPECT_EQ(posted, (std::vector<size_t>{1, 0, 0}));
            // Long lines are wrapped in the log.
            const std::string log = read_file(b.home + "/kavrin.log");
            EXPECT_TRUE(testutil::holds_report(log, c.dropped)) << log;
            const msgread::Area notify = msgread::read_msg_dir(b.root / "notify");
            ASSERT_EQ(notify.messages.size(), notified + 1);
            EXPECT_TRUE(testutil::holds_report(notify.messages.back().text, c.dropped))
                << notify.messages.back().text;
        }
        EXPECT_FALSE(testutil::file_exists(b.home + "/kavrin.pst"));
        EXPECT_FALSE(testutil::file_exists(b.home + "/kavrin.001"));
    }
}

TEST(MessageRuns, TwoRunsPostIntoOneSquishAreaAtOnce) {
    testutil::TempDir shared;
    Board boards[2];
    for (Board& b : boards) {
        b.option("ANNOUNCE", "MSGTYPE SQUISH");
        b.option("ANNOUNCE", "MSGMAXLEN 1");
        b.option("SQUISH", "SQUISHPATH " + shared / "echo");
        for (int n = 2; n <= 4; ++n) {
            b.option("SQUISH", "MSGNO " + std::to_string(n));
            b.option("SQUISH", "SUBJECT Definition " + std::to_string(n));
        }
        b.first_run();
        for (int i = 0; i < 30; ++i)
            b.upload("F" + std::to_string(i) + ".ZIP", std::string(60, char('a' + i % 26)));
    }
    run_both_at_once(boards);

    msgread::Area area = msgread::read_squish(shared / "echo");
    ASSERT_TRUE(area.problems.empty()) << problems(area);
    // Each run posts four definitions of several parts; every message's parts stand
    // together, and the numbers run on without a gap.
    ASSERT_GE(area.messages.size(), 16u);
    unsigned expected_part = 1, parts = 0;
    for (size_t i = 0; i < area.messages.size(); ++i) {
        const msgread::Message& m = area.messages[i];
        EXPECT_EQ(m.umsgid, i + 1);
        unsigned part = 0, count = 0;
        ASSERT_EQ(std::sscanf(m.subject.c_str(), "[%u of %u]", &part, &count), 2) << m.subject;
        if (expected_part == 1) parts = count;
        EXPECT_EQ(part, expected_part) << i;
        EXPECT_EQ(count, parts) << i;
        expected_part = part == count ? 1 : part + 1;
    }
    EXPECT_EQ(expected_part, 1u);
}

std::string hudson_problem(const testutil::HudsonBase& base) {
    return base.problem;
}

// The serial of a Hudson message's MSGID line (the first line of its text).
unsigned long hudson_serial(const testutil::HudsonMessage& m) {
    const size_t end = m.text.find('\r');
    const size_t blank = m.text.rfind(' ', end);
    return std::stoul(m.text.substr(blank + 1, end - blank - 1), nullptr, 16);
}

TEST(MessageRuns, HudsonPartsIntoNewAndExistingBase) {
    Board b;
    b.option("SYSTEM", "NOTIFYMSGTYPE ECHO");
    b.option("SYSTEM", "NOTIFYMSGAREA 30");
    b.option("ANNOUNCE", "MSGTYPE ECHO");
    b.option("ANNOUNCE", "MSGMAXLEN 1");
    b.option("ANNOUNCE", "ECHOPATH " + b.root / "hudson");
    b.option("ECHOMAIL", "BOARD 12");
    b.option("ECHOMAIL", "ORIGIN Joe's echo origin");
    testutil::make_dirs(b.root / "hudson");
    b.first_run();
    for (int i = 0; i < 24; ++i)
        b.upload("F" + std::to_string(i) + ".ZIP",
                 "A tool of some use, number " + std::to_string(i));
    RunResult r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    testutil::HudsonBase base = testutil::read_hudson_base(b.root / "hudson");
    ASSERT_EQ(hudson_problem(base), "");
    ASSERT_GE(base.messages.size(), 3u);
    const size_t parts = base.messages.size() - 1;  // the last message is the notify message

    const std::string trailer = kTear + " * Origin: Joe's echo origin (2:240/5)\rSEEN-BY: 240/5\r";
    std::string all_text;
    for (size_t i = 0; i < parts; ++i) {
        SCOPED_TRACE(i);
        const testutil::HudsonMessage& m = base.messages[i];
        EXPECT_EQ(m.number, i + 1);
        EXPECT_EQ(m.board, 12);
        EXPECT_EQ(m.subject, "New files at Joe's Place.");  // no part number
        EXPECT_EQ(m.from, "Joe Sysop");
        EXPECT_EQ(m.date, "04-05-93");
        EXPECT_EQ(m.time.substr(0, 3), "12:");
        EXPECT_EQ(m.orig_zone, 2);
        EXPECT_EQ(m.orig_net, 240);
        EXPECT_EQ(m.orig_node, 5);
        EXPECT_EQ(m.dest_net, 240);
        EXPECT_EQ(m.first_block,
                  i == 0 ? 0 : base.messages[i - 1].first_block + base.messages[i - 1].block_count);
        // MSGID and PID, then SPLIT, are the first lines of the text.
        ASSERT_EQ(m.text.rfind("\x01MSGID: 2:240/5.0 ", 0), 0u) << m.text;
        const size_t pid =
            m.text.find("\r\x01PID: The Quessamire/386 V1.11-1\r\x01SPLIT: 05 Apr 93 12:");
        EXPECT_NE(pid, std::string::npos) << m.text;
        char split_tail[64];
        std::snprintf(split_tail, sizeof split_tail, " %02zu/%02zu +++++++++++\r", i + 1, parts);
        const size_t text_start = m.text.find(split_tail);
        ASSERT_NE(text_start, std::string::npos) << m.text;
        if (i > 0) {
            EXPECT_EQ(hudson_serial(m), hudson_serial(base.messages[i - 1]) + 1);
        }
        ASSERT_GE(m.text.size(), trailer.size());
        EXPECT_EQ(m.text.substr(m.text.size() - trailer.size()), trailer);
        all_text +=
            m.text.substr(text_start + std::strlen(split_tail),
                          m.text.size() - trailer.size() - text_start - std::strlen(split_tail));
    }
    EXPECT_EQ(all_text.rfind("NEW FILES\r", 0), 0u) << all_text;
    EXPECT_TRUE(contains(all_text, "THAT IS ALL\r")) << all_text;
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(contains(all_text, "F" + std::to_string(i) + ".ZIP")) << i;

    // The notify message in the board NOTIFYMSGAREA names: no Origin line.
    const testutil::HudsonMessage n = base.messages.back();  // a copy: the base is read again below
    EXPECT_EQ(n.board, 30);
    EXPECT_EQ(n.attributes, 0x60);
    EXPECT_EQ(n.to, "Joe Sysop");
    EXPECT_EQ(n.subject, "Kavrin's last actions");
    EXPECT_TRUE(contains(n.text, "Created new message base files in path")) << n.text;
    EXPECT_EQ(n.text.substr(n.text.size() - kTear.size()), kTear);
    EXPECT_FALSE(contains(n.text, "Origin"));
    EXPECT_FALSE(contains(n.text, "SPLIT"));
    EXPECT_EQ(base.lowest, 1);
    EXPECT_EQ(base.highest, parts + 1);
    EXPECT_EQ(base.total, parts + 1);
    EXPECT_EQ(base.active[11], parts);
    EXPECT_EQ(base.active[29], 1);

    // A later run adds to the base it made: one part, then its notify message.
    for (int i = 0; i < 3; ++i) b.upload("G" + std::to_string(i) + ".ZIP", "More");
    r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    base = testutil::read_hudson_base(b.root / "hudson");
    ASSERT_EQ(hudson_problem(base), "");
    ASSERT_EQ(base.messages.size(), parts + 3);
    const testutil::HudsonMessage& later = base.messages[parts + 1];
    EXPECT_EQ(later.number, parts + 2);
    EXPECT_EQ(later.first_block, n.first_block + n.block_count);
    EXPECT_FALSE(contains(later.text, "SPLIT"));
    EXPECT_TRUE(contains(later.text, "G2.ZIP"));
    EXPECT_FALSE(contains(base.messages.back().text, "Created new message base"));
    EXPECT_EQ(base.highest, parts + 3);
    EXPECT_EQ(base.total, parts + 3);
    EXPECT_EQ(base.active[11], parts + 1);
    EXPECT_EQ(base.active[29], 2);
}

// A Hudson part holds what MSGMAXLEN allows, also beyond the text buffer of the
// *.MSG and Squish writers (about 16.7 KB).
TEST(MessageRuns, HudsonPartsTakeAllOfMsgMaxLen) {
    Board b;
    std::string header;
    for (int i = 0; i < 230; ++i) header += std::string(77, char('a' + i % 26)) + "\r\n";
    write_file(b.home + "/msghead.txt", header);
    b.option("ANNOUNCE", "MSGTYPE ECHO");
    b.option("ANNOUNCE", "MSGMAXLEN 20");
    b.option("ANNOUNCE", "ECHOPATH " + b.root / "hudson");
    b.option("ECHOMAIL", "BOARD 12");
    testutil::make_dirs(b.root / "hudson");
    b.first_run();
    b.upload("NEW.ZIP", "A new tool");
    RunResult r = b.go();
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const testutil::HudsonBase base = testutil::read_hudson_base(b.root / "hudson");
    ASSERT_EQ(hudson_problem(base), "");
    ASSERT_EQ(base.messages.size(), 1u);
    const std::string& text = base.messages[0].text;
    EXPECT_GT(text.size(), 18000u);
    EXPECT_TRUE(contains(text, "NEW.ZIP")) << text;
    EXPECT_TRUE(contains(text, "THAT IS ALL\r")) << text;
    EXPECT_FALSE(contains(text, "SPLIT"));
}

// Hudson parts weigh the lines of the message as read, before CONVERSION: umlauts that
// IBMTOASC writes as two letters each make the same number of parts as without it.
TEST(MessageRuns, HudsonPartsAreCountedBeforeTheConversion) {
    std::map<std::string, size_t> parts;
    for (const char* conversion : {"NONE", "IBMTOASC"}) {
        SCOPED_TRACE(conversion);
        Board b;
        b.option("ANNOUNCE", "MSGTYPE ECHO");
        b.option("ANNOUNCE", "MSGMAXLEN 1");
        b.option("ANNOUNCE", "ECHOPATH " + b.root / "hudson");
        b.option("ECHOMAIL", "BOARD 12");
        b.option("ECHOMAIL", std::string("CONVERSION ") + conversion);
        testutil::make_dirs(b.root / "hudson");
        b.first_run();
        for (int i = 0; i < 20; ++i)
            b.upload("F" + std::to_string(i) + ".ZIP", std::string(40, '\x84'));
        RunResult r = b.go();
        ASSERT_EQ(r.exit_code, 0) << r.output;
        const testutil::HudsonBase base = testutil::read_hudson_base(b.root / "hudson");
        ASSERT_EQ(hudson_problem(base), "");
        std::string all_text;
        for (const testutil::HudsonMessage& m : base.messages) all_text += m.text;
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(contains(all_text, "F" + std::to_string(i) + ".ZIP")) << i;
        EXPECT_EQ(contains(all_text, std::string(40, '\x84')), conversion == std::string("NONE"));
        parts[conversion] = base.messages.size();
    }
    EXPECT_GT(parts["NONE"], 1u);
    EXPECT_EQ(parts["IBMTOASC"], parts["NONE"]);
}

TEST(MessageRuns, FailedHudsonPostsAreReportedAndNoted) {
    {
        SCOPED_TRACE("a failed write: noted for the notify message, the base left empty");
        Board b;
        testutil::make_dirs(b.root / "notify");
        testutil::make_dirs(b.root / "hudson");
        b.option("SYSTEM", "NOTIFYMSGTYPE FIDO");
        b.option("SYSTEM", "NOTIFYMSGAREA " + b.root / "notify");
        b.option("ANNOUNCE", "MSGTYPE ECHO");
        b.option("ANNOUNCE", "ECHOPATH " + b.root / "hudson");
        b.option("ECHOMAIL", "BOARD 3");
        b.first_run();
        b.upload("NEW.ZIP", "New");
        RunResult r = b.go({}, {"KAVRIN_FAULT=write@msghdr.bbs:1:ENOSPC"});
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, "Can't write")) << r.output;
        msgread::Area notify = msgread::read_msg_dir(b.root / "notify");
        ASSERT_EQ(notify.messages.size(), 1u) << r.output;
        EXPECT_TRUE(contains(notify.messages[0].text, "Can't write")) << notify.messages[0].text;
        const testutil::HudsonBase base = testutil::read_hudson_base(b.root / "hudson");
        EXPECT_EQ(base.messages.size(), 0u);
        EXPECT_EQ(base.blocks, 0u);
    }
    {
        // The check after reading ends the run over the board; the exit routine still
        // posts the notify message, which the base refuses.
        SCOPED_TRACE("the notify message into a board outside 1-200: refused with a report");
        Board b;
        testutil::make_dirs(b.root / "hudson");
        b.option("SYSTEM", "NOTIFYMSGTYPE ECHO");
        b.option("SYSTEM", "NOTIFYMSGAREA 201");
        b.option("ANNOUNCE", "ECHOPATH " + b.root / "hudson");
        RunResult r = b.go();
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_TRUE(contains(r.output, "Hudson board no 201 is not within 1-200.")) << r.output;
        EXPECT_EQ(testutil::names_in(b.root / "hudson").size(), 0u);
    }
    {
        SCOPED_TRACE("BOARD -3 in a numbered definition: refused, shown as it was given");
        Board b;
        testutil::make_dirs(b.root / "hudson");
        b.option("SYSTEM", "LOGLEVEL DEBUG");
        b.option("ANNOUNCE", "MSGTYPE ECHO");
        b.option("ANNOUNCE", "ECHOPATH " + b.root / "hudson");
        b.option("ECHOMAIL", "BOARD 3");
        b.option("ECHOMAIL", "MSGNO 2");
        b.option("ECHOMAIL", "BOARD -3");
        b.first_run();
        b.upload("NEW.ZIP", "New");
        RunResult r = b.go();
        const std::string log = read_file(b.home + "/kavrin.log");
        EXPECT_TRUE(contains(log, "Posting echomail message in board no -3.")) << log;
        EXPECT_TRUE(contains(log, "Hudson board no -3 is not within 1-200.")) << log;
        EXPECT_TRUE(contains(r.output, "Hudson board no -3 is not within 1-200.")) << r.output;
        const testutil::HudsonBase base = testutil::read_hudson_base(b.root / "hudson");
        ASSERT_EQ(base.messages.size(), 1u);
        EXPECT_EQ(base.messages[0].board, 3);
    }
}

TEST(MessageRuns, TwoRunsPostIntoOneHudsonBaseAtOnce) {
    testutil::TempDir shared;
    testutil::make_dirs(shared / "hudson");
    Board boards[2];
    for (int i = 0; i < 2; ++i) {
        Board& b = boards[i];
        b.option("ANNOUNCE", "MSGTYPE ECHO");
        b.option("ANNOUNCE", "MSGMAXLEN 1");
        b.option("ANNOUNCE", "ECHOPATH " + shared / "hudson");
        b.option("ECHOMAIL", "BOARD " + std::to_string(i + 1));
        for (int n = 2; n <= 4; ++n) {
            b.option("ECHOMAIL", "MSGNO " + std::to_string(n));
            b.option("ECHOMAIL", "BOARD " + std::to_string(i + 1));
            b.option("ECHOMAIL", "SUBJECT Definition " + std::to_string(n));
        }
        b.first_run();
        for (int f = 0; f < 30; ++f)
            b.upload("F" + std::to_string(f) + ".ZIP", std::string(60, char('a' + f % 26)));
    }
    run_both_at_once(boards);

    const testutil::HudsonBase base = testutil::read_hudson_base(shared / "hudson");
    ASSERT_EQ(hudson_problem(base), "");
    // Each run posts four definitions of several parts into its own board. The parts
    // of the two runs may take turns, but the numbers run on without a gap, the blocks
    // follow one another, and each run's parts come in order.
    ASSERT_GE(base.messages.size(), 16u);
    unsigned expected_part[2] = {1, 1}, parts[2] = {0, 0}, per_board[2] = {0, 0};
    uint32_t next_block = 0;
    for (size_t i = 0; i < base.messages.size(); ++i) {
        const testutil::HudsonMessage& m = base.messages[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(m.number, i + 1);
        EXPECT_EQ(m.first_block, next_block);
        next_block = m.first_block + m.block_count;
        ASSERT_TRUE(m.board == 1 || m.board == 2);
        const int run = m.board - 1;
        ++per_board[run];
        unsigned part = 0, count = 0;
        const size_t split_end = m.text.find(" +++++++++++\r");
        ASSERT_NE(split_end, std::string::npos) << m.text;
        ASSERT_EQ(std::sscanf(m.text.c_str() + split_end - 5, "%u/%u", &part, &count), 2);
        if (expected_part[run] == 1) parts[run] = count;
        EXPECT_EQ(part, expected_part[run]);
        EXPECT_EQ(count, parts[run]);
        expected_part[run] = part == count ? 1 : part + 1;
        EXPECT_TRUE(contains(m.text, kTear)) << m.text;
        EXPECT_EQ(m.text.substr(m.text.size() - 16), "\rSEEN-BY: 240/5\r");
    }
    EXPECT_EQ(expected_part[0], 1u);
    EXPECT_EQ(expected_part[1], 1u);
    EXPECT_EQ(next_block, base.blocks);
    EXPECT_EQ(base.highest, base.messages.size());
    EXPECT_EQ(base.total, base.messages.size());
    EXPECT_EQ(base.active[0], per_board[0]);
    EXPECT_EQ(base.active[1], per_board[1]);
}

// Three copies started together on one home take turns: while another copy holds the
// home, each waits with the locked message, then runs in full. One announces the new
// file; the others find it announced.
TEST(MessageRuns, CopiesSharingAHomeTakeTurns) {
    Board b;
    testutil::make_dirs(b.root / "netmail");
    b.option("ANNOUNCE", "MSGTYPE FIDO");
    b.option("NETMAIL", "NETPATH " + b.root / "netmail");
    b.first_run();
    b.upload("NEW.ZIP", "A new tool");
    b.write_config();

    // This test holds the home as a copy of the program does, so that all three
    // surely start while it is taken.
    const int held = open(b.home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    constexpr int kCopies = 3;
    pid_t pids[kCopies];
    std::string outputs[kCopies];
    for (int i = 0; i < kCopies; ++i) {
        outputs[i] = b.root / ("out" + std::to_string(i) + ".txt");
        pids[i] = b.start_copy(outputs[i]);
    }
    const std::string waiting = "\"" + b.home + "\" locked - retrying access.";
    bool all_waiting = true;
    for (int i = 0; i < kCopies; ++i) {
        all_waiting = all_waiting && wait_for_text(outputs[i], waiting);
        EXPECT_TRUE(all_waiting) << read_file(outputs[i]);
    }
    close(held);
    std::vector<int> levels;
    for (int i = 0; i < kCopies; ++i) levels.push_back(testutil::wait_program(pids[i]));
    ASSERT_TRUE(all_waiting);
    std::sort(levels.begin(), levels.end());
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 1}))
        << read_file(outputs[0]) << read_file(outputs[1]) << read_file(outputs[2]);

    msgread::Area net = msgread::read_msg_dir(b.root / "netmail");
    ASSERT_TRUE(net.problems.empty()) << problems(net);
    ASSERT_EQ(net.messages.size(), 1u);
    EXPECT_TRUE(contains(net.messages[0].text, "NEW.ZIP")) << net.messages[0].text;
    // Four whole runs in the log, one after the other: each banner is followed by its
    // run's closing line before the next banner.
    const std::string log = read_file(b.home + "/kavrin.log");
    const std::string banner = "** The Quessamire/386", closing = "** Terminated";
    int runs = 0;
    for (size_t pos = log.find(banner); pos != std::string::npos; pos = log.find(banner, pos + 1)) {
        ++runs;
        const size_t end = log.find(closing, pos);
        ASSERT_NE(end, std::string::npos) << log;
        EXPECT_GT(log.find(banner, pos + 1), end) << log;
    }
    EXPECT_EQ(runs, 4) << log;
    EXPECT_EQ(read_file(b.home + "/lastrun.kvr"), "\"The Quessamire\" V1.11-1");
    EXPECT_TRUE(testutil::names_in(b.tmp).empty());
}

// The screen's lines, without the blanks that end them.
std::vector<std::string> screen_lines(const std::string& pane) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < pane.size()) {
        size_t end = pane.find('\n', start);
        if (end == std::string::npos) end = pane.size();
        std::string line = pane.substr(start, end - start);
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// On a terminal (tmux, 80x25) a run draws its progress in place: the part counter of
// each posting is redrawn where its line shows it, and a line written over a progress
// text ended by CR ("Processing old files list.") leaves nothing of it.
TEST(MessageRuns, ProgressIsDrawnInPlaceOnATerminal) {
    testutil::TmuxSession tmux("kavrin-run");
    if (!tmux.available()) GTEST_SKIP() << "tmux is not installed";
    Board b;
    b.netmail_and_notify();
    b.first_run();
    b.upload("NEW.ZIP", "A new tool");
    b.write_config();

    std::vector<std::string> args = {"new-session", "-d", "-s", "t",  "-x",
                                     "80",          "-y", "25", "-c", b.root.path()};
    for (const std::string& e : b.environment(b.with_sanitizers({}))) {
        // Unset names and the plain terminal of the other runs stay out.
        if (e.find('=') != std::string::npos && e.rfind("TERM=", 0) != 0)
            args.insert(args.end(), {"-e", e});
    }
    // The shell keeps the pane, and the run's last screen in it, after the run.
    const std::string exit_file = b.root / "exit";
    args.push_back(std::string(KAVRIN_EXE) + "; echo $? >" + exit_file + "; exec sleep 600");
    ASSERT_EQ(tmux.run(args).exit_code, 0);
    ASSERT_TRUE(testutil::wait_for(testutil::kPatience, [&] {
        const std::string text = read_file(exit_file);
        return !text.empty() && text.back() == '\n';
    }));
    const std::string pane = tmux.capture_until("Exiting with errorlevel", true);
    tmux.kill();
    EXPECT_EQ(read_file(exit_file), "0\n") << pane;

    const std::vector<std::string> lines = screen_lines(pane);
    auto shows = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(shows("Writing \"" + b.root / "netmail" + "\".  (part 001/001)")) << pane;
    EXPECT_TRUE(shows("Writing \"" + b.root / "notify" + "\".  (part 001/001)")) << pane;
    EXPECT_TRUE(shows("Performing dupe check.")) << pane;
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("001/001)", 0), 0u) << pane;
        EXPECT_FALSE(contains(line, "dupe check.ist")) << pane;
    }
}

}  // namespace
