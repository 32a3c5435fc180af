// Tests of the check after reading: completed names, checked directories and files,
// message paths, the notify target and the rule files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "config/checkcfg.h"
#include "platform/dosfs.h"
#include "support/config_fixture.h"
#include "support/testutil.h"
#include "text/fidoaddr.h"
#include "text/textcase.h"

namespace kavrin {
namespace {

// A long report without blanks is broken across log lines; the log's reader joins
// them with a blank. Compare without blanks and line ends.
std::string squeeze(const std::string& text) {
    return testutil::squeezed(text);
}

bool has_report(const std::string& log, const std::string& report) {
    return testutil::holds_report(log, report);
}

size_t count(const std::string& text, const std::string& part) {
    return testutil::count_of(text, part);
}

class CheckCfg : public ConfigTest {
  protected:
    void SetUp() override {
        ConfigTest::SetUp();
        char buffer[4096];
        ASSERT_TRUE(getcwd(buffer, sizeof buffer));
        old_cwd = buffer;
        cwd = dir / "cwd";
        testutil::make_dirs(cwd);
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        lhome = lower_copy(home);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        ConfigTest::TearDown();
    }

    // Reads a fresh configuration and checks it.
    int check(const std::string& text) {
        reset_config();
        EXPECT_EQ(read(text), 0) << errlog();
        dos::forget_directory_cache();
        return checkcfg(cfg, home);
    }

    void touch(const std::string& path) {
        testutil::write_file(path, "x\n");
        dos::forget_directory_cache();
    }

    std::string old_cwd;
    std::string cwd;
    std::string lhome;  // the home directory as the check lower-cases it
};

// An [ANNOUNCE] section without header and footer files, so that only what a test
// sets up can be missing.
const std::string kAnnounce = "[ANNOUNCE]\nMSGHEADER\nMSGFOOTER\n";

TEST_F(CheckCfg, CleanConfigurationPasses) {
    EXPECT_EQ(check("[SYSTEM]\nAREALISTPATH " + home + "\n"), 0) << logged();
    EXPECT_EQ(cfg.maint_cfg.extra_list_path, lhome.substr(0, lhome.size() - 1) + "\\");
    EXPECT_EQ(cfg.rule_files.kill_all, "");
    EXPECT_EQ(cfg.rule_files.comment_list, "");
    EXPECT_NE(logged().find("Drive C: has "), std::string::npos);
    EXPECT_NE(logged().find(" bytes available."), std::string::npos);
}

TEST_F(CheckCfg, MissingDirectoriesAreCounted) {
    const std::string missing = dir / "missing";
    EXPECT_EQ(check("[SYSTEM]\nSORTPATH " + missing + "\n[MAINTENANCE]\nEXTRALISTPATH " + missing +
                    "\nTRASHFILE DAYS 5\nTRASHPATH " + missing + "\n"),
              3)
        << logged();
    EXPECT_NE(logged().find("SORTPATH \""), std::string::npos);
    EXPECT_NE(logged().find("EXTRALISTPATH \""), std::string::npos);
    EXPECT_NE(logged().find("TRASHPATH \""), std::string::npos);
}

TEST_F(CheckCfg, MissingTemporaryDirectory) {
    // The free space may still be known (from the file system around it).
    EXPECT_GE(check("[SYSTEM]\nTEMPDRIVE " + (dir / "gone") + "\n"), 1) << logged();
    EXPECT_TRUE(has_report(logged(), "TEMPDRIVE \"" + lower_copy(dir / "gone")));
}

// The work directory "temp.NNN\\" is made under TEMPDRIVE and has to fit as well.
TEST_F(CheckCfg, TemporaryDirectoryLeavesRoomForTheWorkDirectory) {
    struct Case {
        size_t length;  // of the stored path, its backslash included
        bool fits;
    };
    const Case cases[] = {{56, true}, {57, false}, {65, false}};
    for (const Case& c : cases) {
        const std::string path = home + std::string(c.length - 1 - home.size(), 't');
        testutil::make_dirs(path);
        const int problems = check("[SYSTEM]\nAREALISTPATH " + home + "\nTEMPDRIVE " + path + "\n");
        EXPECT_EQ(problems, c.fits ? 0 : 1) << c.length << logged();
        EXPECT_EQ(has_report(logged(), "TEMPDRIVE \"" + lower_copy(path) +
                                           "\\\": Path too long, at most 56 characters!"),
                  !c.fits)
            << c.length;
    }
}

// A drive no variable maps: the reports say which variable would, and the number 14
// that the drive's free space gives has the text of what the host found.
TEST_F(CheckCfg, TemporaryDirectoryOnADriveThatIsNotThere) {
    testutil::ScopedEnv unmapped("KAVRIN_DRIVE_Q", nullptr);
    EXPECT_GE(check("[SYSTEM]\nAREALISTPATH " + home + "\nTEMPDRIVE q:\\temp\n"), 1);
    EXPECT_TRUE(has_report(logged(),
                           "TEMPDRIVE \"q:\\temp\" (KAVRIN_DRIVE_Q is not set): Error "
                           "no 15: No such device."))
        << logged();
    EXPECT_TRUE(has_report(logged(),
                           "TEMPDRIVE \"q:\\temp\\\" (KAVRIN_DRIVE_Q is not set): "
                           "Error no 14: No such device."))
        << logged();
}

// A path the check names on a mapped drive shows the host path that was tried.
TEST_F(CheckCfg, ReportsShowTheHostPathBesideADosPath) {
    testutil::ScopedEnv mapped("KAVRIN_DRIVE_D", dir.path().c_str());
    testutil::make_dirs(dir / "Squish");
    EXPECT_EQ(check(kAnnounce + "MSGTYPE SQUISH\n[SQUISH]\nSQUISHPATH d:\\sqish\\news\n"), 1);
    EXPECT_TRUE(has_report(logged(), "MSGAREA \"d:\\sqish\" (" + dir.path() +
                                         "/sqish): Error no 2: No such file or directory."))
        << logged();
    // The directory is found ignoring case, and named as it is on disk.
    EXPECT_EQ(check(kAnnounce + "MSGTYPE SQUISH\n[SQUISH]\nSQUISHPATH d:\\squish\\news\n"), 0)
        << logged();
    EXPECT_EQ(check("[SYSTEM]\nAREALISTPATH d:\\squish\\lists\\\n"), 1);
    EXPECT_TRUE(has_report(logged(), "LISTPATH \"d:\\squish\\lists\" (" + dir.path() +
                                         "/Squish/lists): Error no 2: No such file or directory."))
        << logged();
}

TEST_F(CheckCfg, MessagePathsOfTheTypesInUse) {
    EXPECT_EQ(check(kAnnounce + "MSGTYPE FIDO,ECHO\n"), 3) << logged();
    const std::string log = logged();
    EXPECT_EQ(count(log, "Netmail path missing!"), 1u);
    EXPECT_EQ(count(log, "Echomail path missing!"), 1u);
    EXPECT_EQ(count(log, "No Hudson Board defined!"), 1u);

    EXPECT_EQ(check(kAnnounce + "MSGTYPE SQUISH\n"), 1);
    EXPECT_NE(logged().find("Squishmail areapath missing!"), std::string::npos);

    // A BOARD line without a number is read; only echomail asks for the board.
    EXPECT_EQ(check("[ECHOMAIL]\nBOARD abc\n"), 0) << logged();
    const size_t no_board = count(logged(), "No Hudson Board defined!");
    EXPECT_EQ(check(kAnnounce + "MSGTYPE ECHO\nECHOPATH " + home + "\n[ECHOMAIL]\nBOARD\n"), 1);
    EXPECT_EQ(count(logged(), "No Hudson Board defined!"), no_board + 1);

    touch(dir / "sq/base.sqd");
    EXPECT_EQ(check(kAnnounce + "MSGTYPE SQUISH,ECHO\nECHOPATH " + home +
                    "\n[ECHOMAIL]\n"
                    "BOARD 5\n[SQUISH]\nSQUISHPATH " +
                    (dir / "sq/base") + "\n"),
              0)
        << logged();
}

TEST_F(CheckCfg, NetmailTakesTheAnnounceNetpath) {
    EXPECT_EQ(check(kAnnounce + "MSGTYPE FIDO\nNETPATH " + home.substr(0, home.size() - 1) + "\n"),
              0)
        << logged();
    EXPECT_EQ(cfg.netmail_cfg.area_path, lhome.substr(0, lhome.size() - 1) + "\\");
}

TEST_F(CheckCfg, NothingAboutMessagesWithoutUpdateOrCreate) {
    EXPECT_EQ(check("[ANNOUNCE]\nUPDATELIST NO\nCREATEMESSAGE NO\nMSGTYPE FIDO,ECHO\n"), 0)
        << logged();
    EXPECT_EQ(cfg.announce_cfg.list_file, lhome + "kavrin.old");
    EXPECT_EQ(cfg.announce_cfg.output.header_files, "msghead.txt");
}

TEST_F(CheckCfg, MessageAddressesAreCompleted) {
    EXPECT_EQ(check("[SYSTEM]\nBBSADDRESS 2:246/100\n" + kAnnounce +
                    "[NETMAIL]\nDESTADDR 5:0/3\nORIGADDR 3:4/5\n"),
              0);
    EXPECT_EQ(format_address(cfg.netmail_cfg.dest_addr), "2:246/100");
    EXPECT_EQ(format_address(cfg.netmail_cfg.orig_addr), "3:4/5");
}

TEST_F(CheckCfg, HeaderListsAreResolved) {
    touch(cwd + "/a.txt");
    touch(cwd + "/b.txt");
    touch(home + "c.txt");
    EXPECT_EQ(check("[ANNOUNCE]\nMSGHEADER a.txt, b.txt\nMSGFOOTER c.txt,d.txt\n"), 1) << logged();
    EXPECT_EQ(cfg.announce_cfg.output.header_files, "a.txt,b.txt,");
    EXPECT_EQ(cfg.announce_cfg.output.footer_files, lhome + "c.txt," + lhome + "d.txt,");
    EXPECT_TRUE(has_report(logged(), "MSGFOOTER \"" + lhome + "d.txt\""));
}

TEST_F(CheckCfg, OverlongHeaderListKeepsTheNamesThatFit) {
    std::string names;
    for (char c = 'a'; c <= 'f'; ++c) {
        const std::string name = std::string(40, c) + ".txt";
        touch(home + name);
        names += name + ",";
    }
    const size_t each = lhome.size() + 44 + 1;
    const size_t fit = 255 / each;
    EXPECT_EQ(check("[ANNOUNCE]\nMSGHEADER " + names + "\nMSGFOOTER\n"), 0) << logged();
    EXPECT_EQ(cfg.announce_cfg.output.header_files.size(), fit * each);
    const std::string first_dropped = lhome + std::string(40, char('a' + fit)) + ".txt";
    EXPECT_EQ(count(logged(), "Too many filenames for MSGHEADER: "), 1u);
    EXPECT_TRUE(has_report(logged(), "Too many filenames for MSGHEADER: " + first_dropped + "."));
}

TEST_F(CheckCfg, FileListNamesAndTemplates) {
    touch(home + "listhead.txt");
    EXPECT_EQ(check("[FILELIST]\nLISTFOOTER\nINFOFILE info.txt\nAREAHEADER nothere.txt\n"), 0)
        << logged();
    EXPECT_EQ(cfg.list_cfg.all_files_list, lhome + "allfiles.txt");
    EXPECT_EQ(cfg.list_cfg.info_file, lhome + "info.txt");
    EXPECT_EQ(cfg.list_cfg.output.header_files, lhome + "listhead.txt,");
    EXPECT_EQ(cfg.list_cfg.output.area_template, lhome + "nothere.txt");  // optional

    EXPECT_EQ(check("[FILELIST]\nCREATEFILELIST NO\n"), 0);
    EXPECT_EQ(cfg.list_cfg.output.header_files, "listhead.txt");
}

TEST_F(CheckCfg, NotifyTarget) {
    struct Case {
        std::string lines;
        int problems;
        int type_after;
    };
    const std::string missing = dir / "none";
    const Case cases[] = {
        {"NOTIFYMSGTYPE ECHO\nNOTIFYMSGAREA 0", 1, kMsgEcho},
        {"NOTIFYMSGTYPE ECHO\nNOTIFYMSGAREA 201", 1, kMsgEcho},
        {"NOTIFYMSGTYPE ECHO\nNOTIFYMSGAREA 1", 0, kMsgEcho},
        {"NOTIFYMSGTYPE ECHO\nNOTIFYMSGAREA 200", 0, kMsgEcho},
        {"NOTIFYMSGTYPE FIDO,ECHO\nNOTIFYMSGAREA 5", 1, 0},
        {"NOTIFYMSGTYPE FIDO\nNOTIFYMSGAREA " + home, 0, kMsgFido},
        {"NOTIFYMSGTYPE TEXT\nNOTIFYMSGAREA " + missing + "/notify.txt", 1, kMsgText},
        {"NOTIFYMSGTYPE SQUISH\nNOTIFYMSGAREA " + home + "notify", 0, kMsgSquish},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check("[SYSTEM]\n" + c.lines + "\n"), c.problems) << c.lines;
        EXPECT_EQ(cfg.system_cfg.notify_type, c.type_after) << c.lines;
    }
    EXPECT_NE(logged().find("Value 201 is out of range for \"NOTIFYMSGAREA\"."), std::string::npos);
    EXPECT_NE(logged().find("Only one notify type allowed!"), std::string::npos);
}

TEST_F(CheckCfg, NotifyDirectoryGetsItsBackslashOnlyWhenItFits) {
    const std::string area = lower_copy(dir.path()) + "/n";
    check("[SYSTEM]\nNOTIFYMSGTYPE FIDO\nNOTIFYMSGAREA " + area + "\n");
    EXPECT_EQ(cfg.system_cfg.notify_area, area + "\\");

    const std::string full = "d:\\" + std::string(76, 'n');  // 79 characters
    EXPECT_EQ(check("[SYSTEM]\nNOTIFYMSGTYPE FIDO\nNOTIFYMSGAREA " + full + "\n"), 1);
    EXPECT_EQ(cfg.system_cfg.notify_area, full);
    EXPECT_TRUE(has_report(logged(), "NOTIFYMSGAREA \"" + full + "\\\": Path too long!"));
}

TEST_F(CheckCfg, RuleFiles) {
    touch(cwd + "/killall.lst");
    touch(home + "nokill.lst");
    touch(home + "comment.lst");
    touch(cwd + "/comment.lst");
    EXPECT_EQ(check("[SYSTEM]\n"), 0);
    EXPECT_EQ(cfg.rule_files.kill_all, "killall.lst");
    EXPECT_EQ(cfg.rule_files.no_kill, lhome + "nokill.lst");
    EXPECT_EQ(cfg.rule_files.comment_list, "comment.lst");
    EXPECT_EQ(cfg.rule_files.no_trash, "");
    EXPECT_EQ(cfg.rule_files.trash_all, "");
    // A second check keeps what the first one found.
    EXPECT_EQ(checkcfg(cfg, home), 0);
    EXPECT_EQ(cfg.rule_files.no_kill, lhome + "nokill.lst");
    EXPECT_EQ(cfg.rule_files.no_trash, "");
    EXPECT_EQ(cfg.announce_cfg.list_file, "");
}

TEST_F(CheckCfg, RepackNeedsExtensionAndTrashPath) {
    EXPECT_EQ(check("[REPACK]\nREPACKCOMMAND zip %s\n"), 2);
    EXPECT_NE(logged().find("Repack extension missing!"), std::string::npos);
    EXPECT_NE(logged().find("Trashpath missing!"), std::string::npos);
    // An empty TRASHPATH line leaves the path missing; it is not the root directory.
    EXPECT_EQ(check("[MAINTENANCE]\nTRASHFILE DLDS 1\nTRASHPATH\n"), 1);
    EXPECT_EQ(cfg.maint_cfg.trash_path, "");
    EXPECT_EQ(check("[MAINTENANCE]\nTRASHPATH\n"), 0);
    // An empty REPACKEXTENSION is read; it is missing only where a command needs it.
    EXPECT_EQ(check("[REPACK]\nREPACKEXTENSION\n"), 0) << logged();
    const size_t missing = count(logged(), "Repack extension missing!");
    EXPECT_EQ(check("[REPACK]\nREPACKCOMMAND zip %s\nREPACKEXTENSION\n[MAINTENANCE]\nTRASHPATH " +
                    home + "\n"),
              1);
    EXPECT_EQ(count(logged(), "Repack extension missing!"), missing + 1);
    EXPECT_EQ(check("[REPACK]\nREPACKCOMMAND zip %s\nREPACKEXTENSION zip\n[MAINTENANCE]\n"
                    "TRASHPATH " +
                    home + "\n"),
              0)
        << logged();
}

// The archive's path goes into the command's one "%s"; "%%" is a percent sign. A
// command without "%s" never names the archive (the archiver fails and every upload
// is trashed), and other conversions are none the run fills.
TEST_F(CheckCfg, RepackCommandNamesTheArchiveOnce) {
    const struct {
        const char* command;
        bool refused;
    } cases[] = {
        {"tozip.sh %s", false},   {"repack -p 100%% %s", false},
        {"repack %%s%s", false},  {"zip -9 -j -q %archive% %temppath%*.*", true},
        {"repack", true},         {"repack %s %s", true},
        {"repack %d %s", true},   {"repack %S", true},
        {"repack %s 100%", true}, {"repack %%s", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string report = std::string("REPACKCOMMAND \"") + c.command +
                                   "\": exactly one \"%s\" must stand for the archive; any other "
                                   "percent sign is written \"%%\"!";
        const size_t reports = count(squeeze(logged()), squeeze(report));
        EXPECT_EQ(check(std::string("[REPACK]\nREPACKEXTENSION ZIP\nREPACKCOMMAND ") + c.command +
                        "\n[MAINTENANCE]\nTRASHPATH " + home + "\n"),
                  c.refused ? 1 : 0)
            << logged();
        EXPECT_EQ(count(squeeze(logged()), squeeze(report)), reports + (c.refused ? 1u : 0u));
    }
}

// The problems of the check go into the error log, as the line errors of a read do;
// a configuration that passes leaves none.
TEST_F(CheckCfg, ProblemsGoIntoTheErrorLog) {
    EXPECT_EQ(read("[SYSTEM]\nSORTPATH " + (dir / "gone") +
                   "\n[REPACK]\nREPACKCOMMAND zip\n"
                   "REPACKEXTENSION ZIP\n[MAINTENANCE]\nTRASHPATH " +
                   home + "\n"),
              0);
    EXPECT_FALSE(errlog_exists());
    dos::forget_directory_cache();
    EXPECT_EQ(check_configuration(cfg, home), 2);
    const std::string log = errlog();
    EXPECT_NE(log.find("*** config error log opened 1.3.2024 at 13:05:09 ***"), std::string::npos)
        << log;
    EXPECT_TRUE(has_report(log, "SORTPATH \"" + lower_copy(dir / "gone") + "\": Error no 2"))
        << log;
    EXPECT_NE(log.find("\nREPACKCOMMAND \"zip\": exactly one \"%s\" must stand for the archive"),
              std::string::npos)
        << log;

    std::remove((dir / "cfgerror.log").c_str());
    reset_config();
    EXPECT_EQ(read("[SYSTEM]\nAREALISTPATH " + home + "\n"), 0);
    dos::forget_directory_cache();
    EXPECT_EQ(check_configuration(cfg, home), 0) << logged();
    EXPECT_FALSE(errlog_exists());
}

// A message definition's own header and footer lists stand in for MSGHEADER's and
// MSGFOOTER's: they are found in the current directory, else in the home directory,
// and a missing file is a problem, for every kind that is posted (the notify message
// too), and for no other.
TEST_F(CheckCfg, PrivateHeaderAndFooterListsAreResolved) {
    touch(cwd + "/here.txt");
    touch(home + "nethead.txt");
    touch(home + "sqhead.txt");
    const std::string paths =
        "MSGTYPE FIDO,SQUISH\nNETPATH " + home + "\n[SQUISH]\nSQUISHPATH " + home + "base\n";
    EXPECT_EQ(check(kAnnounce + paths +
                    "PRIVHEADER sqhead.txt\nPRIVFOOTER gone.txt\n[NETMAIL]\nPRIVHEADER "
                    "nethead.txt, here.txt\n[ECHOMAIL]\nPRIVHEADER echohead.txt\n"),
              1)
        << logged();
    EXPECT_EQ(cfg.netmail_cfg.priv_header, lhome + "nethead.txt,here.txt,");
    EXPECT_EQ(cfg.netmail_cfg.priv_footer, "");
    EXPECT_EQ(cfg.squish_cfg.priv_header, lhome + "sqhead.txt,");
    EXPECT_EQ(cfg.squish_cfg.priv_footer, lhome + "gone.txt,");
    EXPECT_TRUE(has_report(logged(), "PRIVFOOTER \"" + lhome + "gone.txt\": Error no 2"));
    // Echomail is not posted: its list is left as it is.
    EXPECT_EQ(cfg.echomail_cfg.priv_header, "echohead.txt");
    EXPECT_FALSE(has_report(logged(), "echohead.txt\": Error"));

    // The notify message is posted as echomail: its list counts.
    EXPECT_EQ(check("[SYSTEM]\nNOTIFYMSGTYPE ECHO\nNOTIFYMSGAREA 5\n[ECHOMAIL]\nPRIVHEADER "
                    "echohead.txt\n"),
              1)
        << logged();
    EXPECT_TRUE(has_report(logged(), "PRIVHEADER \"" + lhome + "echohead.txt\": Error no 2"));
    // Neither announcements nor a notify message: nothing is looked for.
    EXPECT_EQ(check("[ANNOUNCE]\nUPDATELIST NO\nCREATEMESSAGE NO\nMSGTYPE FIDO\n[NETMAIL]\n"
                    "PRIVHEADER gone.txt\n"),
              0)
        << logged();
    EXPECT_EQ(cfg.netmail_cfg.priv_header, "gone.txt");
}

// A "trashall.lst" trashes without TRASHFILE or a repacker: it needs TRASHPATH too,
// where "notrash.lst" alone (which only keeps files) does not.
TEST_F(CheckCfg, TrashAllListNeedsTrashPath) {
    touch(cwd + "/notrash.lst");
    EXPECT_EQ(check("[SYSTEM]\n"), 0) << logged();
    touch(home + "trashall.lst");
    EXPECT_EQ(check("[SYSTEM]\n"), 1);
    EXPECT_EQ(count(logged(), "Trashpath missing!"), 1u);
    EXPECT_EQ(check("[MAINTENANCE]\nTRASHPATH " + home + "\n"), 0) << logged();
}

// ProBoard's area files carry LONGDESCRMARK in the first column, where a "-" begins a
// comment and a file-name character a file line: such a mark cannot be read back.
// Reported, but no problem: the reading rules decide and the run goes on.
TEST_F(CheckCfg, AProBoardMarkThatCannotBeReadBack) {
    const struct {
        const char* type;
        const char* mark;
        int reported;
    } cases[] = {
        {"PB", "-", 1},     {"PB", "!", 1},    {"PB", "a", 1},   {"PB", "|", 0}, {"PB", "*", 0},
        {"PB", "SPACE", 0}, {"PB", "NONE", 0}, {"SBBS", "-", 0}, {"RA", "!", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.mark);
        const std::string report = std::string("LONGDESCRMARK \"") + c.mark +
                                   "\" can't be told from a comment or file line in a ProBoard "
                                   "area file!";
        const size_t reports = count(squeeze(logged()), squeeze(report));
        EXPECT_EQ(check("[SYSTEM]\nAREALISTPATH " + home + "\nBBSTYPE " + c.type +
                        "\n[MAINTENANCE]\nLONGDESCRMARK " + c.mark + "\n"),
                  0)
            << logged();
        EXPECT_EQ(count(squeeze(logged()), squeeze(report)), reports + size_t(c.reported));
    }
}

TEST_F(CheckCfg, OverlongHomePathIsAProblemNotACut) {
    const std::string deep = home + std::string(60, 'd') + "/";
    testutil::make_dirs(deep);
    dos::forget_directory_cache();
    EXPECT_EQ(read("[SYSTEM]\n" + kAnnounce + "MSGNAME message.txt\n"), 0);
    // MSGNAME and LISTFILE do not fit.
    EXPECT_EQ(checkcfg(cfg, deep), 2) << logged();
    EXPECT_EQ(cfg.announce_cfg.msg_name, lower_copy(deep) + "message.txt");
    EXPECT_TRUE(
        has_report(logged(), "MSGNAME \"" + lower_copy(deep) + "message.txt\": Path too long!"));
}

}  // namespace
}  // namespace kavrin
