// Tests of the configuration reader: line syntax, section headers, the error log,
// the numbered sections in the full read, the value parsers and the sample file.
#include <gtest/gtest.h>

#include <string>

#include "config/cfg_table.h"
#include "config/readcfg.h"
#include "runtime/messages.h"
#include "support/config_fixture.h"

namespace kavrin {
namespace {

constexpr const char* kErrlogHeader = "\n*** config error log opened 1.3.2024 at 13:05:09 ***\n\n";

using ReadCfg = ConfigTest;

TEST_F(ReadCfg, LineSyntax) {
    EXPECT_EQ(read("; a comment line\n"
                   "\n"
                   "  [system]  ; a header in lower case\n"
                   "   SysopName   Joe Sysop ; the blank before ; is not kept\n"
                   "BBSNAME Joe's;Place\n"
                   "TEXTWINDOW\tNO\n"),
              1);
    EXPECT_EQ(cfg.system_cfg.sysop_name, "Joe Sysop");
    EXPECT_EQ(cfg.system_cfg.bbs_name, "Joe's");
    // A TAB does not end the keyword: the keyword holds the TAB and the value.
    EXPECT_EQ(errlog(), std::string(kErrlogHeader) +
                            "Line no 6: \"TEXTWINDOW\tNO\" is not a valid \"[SYSTEM]\" command!\n");
}

TEST_F(ReadCfg, KeywordIsCutToTwentyCharacters) {
    EXPECT_EQ(read("[SYSTEM]\nABCDEFGHIJKLMNOPQRSTUVWXYZ x\n"), 1);
    EXPECT_NE(errlog().find("Line no 2: \"ABCDEFGHIJKLMNOPQRST\" is not a valid"),
              std::string::npos);
}

TEST_F(ReadCfg, LineLengthLimit) {
    const std::string warning = "\": Line too long - truncated!";
    // 254 characters: no warning.
    read("[ANNOUNCE]\nMSGHEADER " + std::string(244, 'h') + "\n");
    EXPECT_EQ(logged().find(warning), std::string::npos);
    EXPECT_EQ(cfg.announce_cfg.output.header_files.size(), 244u);
    // 255 characters and a line feed: reported, although nothing is lost.
    read("[ANNOUNCE]\nMSGHEADER " + std::string(245, 'h') + "\nMSGFOOTER x\n");
    EXPECT_NE(logged().find(warning), std::string::npos);
    EXPECT_EQ(cfg.announce_cfg.output.header_files.size(), 245u);
    EXPECT_EQ(cfg.announce_cfg.output.footer_files, "x");
    // 300 characters: the first 255 count, the rest of the line is skipped, and the
    // line counts once.
    EXPECT_EQ(read("[ANNOUNCE]\nMSGHEADER " + std::string(290, 'h') + "\nBOGUS 1\n"), 1);
    EXPECT_EQ(cfg.announce_cfg.output.header_files.size(), 245u);
    EXPECT_NE(errlog().find("Line no 3: \"BOGUS\""), std::string::npos);
    // The last line needs no line feed; an over-long one ends at the end of the file.
    read("[ANNOUNCE]\nMSGFOOTER y");
    EXPECT_EQ(cfg.announce_cfg.output.footer_files, "y");
    read("[ANNOUNCE]\nMSGFOOTER " + std::string(300, 'z'));
    EXPECT_EQ(cfg.announce_cfg.output.footer_files.size(), 245u);
}

TEST_F(ReadCfg, ErrorLogHoldsOneLinePerErrorAndGoesAfterACleanRead) {
    EXPECT_EQ(read("[MAINTENANCE]\n"
                   "; comment lines count\n"
                   "COUNTERLEN 9\n"
                   "\n"
                   "NOSUCHKEYWORD yes\n"),
              2);
    EXPECT_EQ(errlog(), std::string(kErrlogHeader) +
                            "Line    3: Value 9 is out of range for \"COUNTERLEN\".\n"
                            "Line no 5: \"NOSUCHKEYWORD\" is not a valid \"[MAINTENANCE]\" "
                            "command!\n");
    // A second read with errors appends its own header and lines.
    const std::string first = errlog();
    EXPECT_EQ(read("COUNTERLEN 2\n"), 1);
    EXPECT_EQ(errlog(), first + kErrlogHeader +
                            "Line    1: Command \"COUNTERLEN\" without section identifier!\n");
    EXPECT_EQ(read("[MAINTENANCE]\nCOUNTERLEN 3\n"), 0);
    EXPECT_FALSE(errlog_exists());
    // Errors are shown and logged too.
    EXPECT_NE(logged().find("Line    3: Value 9 is out of range for \"COUNTERLEN\"."),
              std::string::npos);
}

TEST_F(ReadCfg, HeaderErrorsEndTheRun) {
    struct Case {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        {"[MAINTENANCE]\nADDNEWFILES YES\n[SYSTEM]\n",
         "Line    3: \"[SYSTEM]\" must be defined as first section!"},
        {"[SYSTEM]\n[SYSTEM]\n", "Line    2: \"[SYSTEM]\" must be defined as first section!"},
        {"[SYSTEM]\n[Files]\n", "Line    2: Unknown section identifier: \"[FILES]\"!"},
        {"[]\n", "Line    1: Unknown section identifier: \"[]\"!"},
    };
    for (const Case& c : cases) {
        testutil::write_file(cfg.cfg_name, c.file);
        try {
            readcfg(cfg, home);
            ADD_FAILURE() << c.file;
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.level, ExitLevel::error);
            EXPECT_EQ(end.text, "");
        }
        EXPECT_NE(errlog().find(std::string(c.error) + "\n"), std::string::npos) << c.file;
    }
}

TEST_F(ReadCfg, HeaderWithABlankIsAKeyword) {
    EXPECT_EQ(read("[SYS TEM]\n[SYSTEM]\n[ SYSTEM]\n"), 2);
    EXPECT_NE(errlog().find("Line    1: Command \"[SYS\" without section identifier!"),
              std::string::npos);
    EXPECT_NE(errlog().find("Line no 3: \"[\" is not a valid \"[SYSTEM]\" command!"),
              std::string::npos);
}

TEST_F(ReadCfg, FileWithoutSystemSectionKeepsItZero) {
    EXPECT_EQ(read("[MAINTENANCE]\nADDNEWFILES YES\n"), 0);
    EXPECT_EQ(cfg.system_cfg.sysop_name, "");
    EXPECT_EQ(cfg.system_cfg.log_file, "");
    EXPECT_EQ(cfg.announce_cfg.min_files, 0u);
    EXPECT_EQ(cfg.list_cfg.create_file_list, 0);
    // The board types are completed all the same.
    EXPECT_EQ(cfg.system_cfg.bbs_type, BoardType::superbbs);
    EXPECT_EQ(cfg.system_cfg.arealist_type, BoardType::superbbs);
}

TEST_F(ReadCfg, FileWithoutMaintenanceSectionKeepsItZero) {
    EXPECT_EQ(read("[SYSTEM]\n"), 0);
    const MaintCfg& m = cfg.maint_cfg;
    EXPECT_EQ(m.long_descr_mark, '\0');  // NONE: one line per entry
    EXPECT_EQ(m.blanks_as_comment, 0);
    EXPECT_EQ(m.auto_wrap, 0);
    EXPECT_EQ(m.backup_area_file, 0);
    EXPECT_EQ(m.missing_descr, "");
    EXPECT_EQ(m.output.area_template, "");
    // A zero here would put NUL bytes into the download counters of area files.
    EXPECT_EQ(m.left_bracket, '[');
    EXPECT_EQ(m.right_bracket, ']');
    EXPECT_EQ(m.counter_len, 2);
    // The section's header brings its defaults.
    EXPECT_EQ(read("[MAINTENANCE]\n"), 0);
    EXPECT_EQ(cfg.maint_cfg.long_descr_mark, ' ');
    EXPECT_EQ(cfg.maint_cfg.blanks_as_comment, 1);
}

TEST_F(ReadCfg, SecondHeaderAppliesTheDefaultsAgain) {
    read("[MAINTENANCE]\nCOUNTERLEN 4\nADDNEWFILES YES\n[MAINTENANCE]\n");
    EXPECT_EQ(cfg.maint_cfg.counter_len, 2);    // reset by the defaults
    EXPECT_EQ(cfg.maint_cfg.add_new_files, 1);  // not one of the defaults
}

TEST_F(ReadCfg, MessageSectionsReadOnlyTheBaseDefinition) {
    EXPECT_EQ(read("[NETMAIL]\n"
                   "MSGNO 1\n"  // the number in work already
                   "TO Joe\n"
                   "MSGNO 2\n"
                   "BOGUS 2\n"  // not looked at in this read
                   "SUBJECT Two\n"
                   "[ECHOMAIL]\n"
                   "BOGUS 1\n"  // reported; the rest of the section is passed over
                   "TO Jim\n"
                   "[FILELIST]\n"
                   "BOGUS 1\n"  // reported; the file list reads on
                   "MAXDAYS 20\n"),
              2);
    EXPECT_EQ(cfg.netmail_cfg.to, "Joe");
    EXPECT_EQ(cfg.netmail_cfg.subject, "New files at .");
    EXPECT_EQ(cfg.echomail_cfg.to, "ALL");
    EXPECT_EQ(cfg.list_cfg.max_days, 20u);
    EXPECT_NE(errlog().find("Line no 8: \"BOGUS\" is not a valid \"[ECHOMAIL]\" command!"),
              std::string::npos);
    EXPECT_NE(errlog().find("Line no 11: \"BOGUS\" is not a valid \"[FILELIST]\" command!"),
              std::string::npos);
}

TEST_F(ReadCfg, DefinitionNumbers) {
    struct Case {
        const char* file;
        const char* error;  // nullptr: no error
    };
    const Case cases[] = {
        {"[NETMAIL]\nMSGNO 0\n", "Line    2: Value 0 is out of range for \"MSGNO\".\n"},
        {"[SQUISH]\nMSGNO 65536\n", "Line    2: Value 0 is out of range for \"MSGNO\".\n"},
        {"[NETMAIL]\nMSGNO 3\nMSGNO 1\n", "Line    3: Message no 1 must be defined as first!\n"},
        {"[FILELIST]\nLISTNO 3\nLISTNO 1\n", "Line    3: List no 1 must be defined as first!\n"},
        {"[FILELIST]\nLISTNO 0\n", "Line    2: Value 0 is out of range for \"LISTNO\".\n"},
        {"[NETMAIL]\nMSGNO -1\nMSGNO 7\n", nullptr},
        {"[NETMAIL]\nMSGNO 1\nTO x\n", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.file), c.error ? 1 : 0) << c.file;
        if (c.error) {
            EXPECT_NE(errlog().find(c.error), std::string::npos) << c.file;
        }
    }
    // After an error the rest of the section is passed over.
    read("[FILELIST]\nLISTNO 0\nMAXDAYS 30\n");
    EXPECT_EQ(cfg.list_cfg.max_days, 10u);
}

TEST_F(ReadCfg, TablesStartEmptyInEveryRead) {
    read("[MAINTENANCE]\nUNPACKCOMMAND zip,unzip %archive%\n[REPACK]\nERRORLEVEL 3\n");
    EXPECT_EQ(cfg.unpack_cmd.size(), 1u);
    EXPECT_EQ(cfg.repack_msgs.size(), 1u);
    read("[MAINTENANCE]\n");
    EXPECT_TRUE(cfg.unpack_cmd.empty());
    EXPECT_TRUE(cfg.repack_msgs.empty());
}

TEST_F(ReadCfg, MissingConfigurationEndsTheRun) {
    cfg.cfg_name = dir / "none.cfg";
    try {
        readcfg(cfg, home);
        ADD_FAILURE();
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.level, ExitLevel::error);
        EXPECT_EQ(end.text,
                  "Can't open \"" + cfg.cfg_name + "\"! Error no 2: No such file or directory.");
    }
}

TEST_F(ReadCfg, SampleConfigurationReadsClean) {
    std::string source = __FILE__;
    source = source.substr(0, source.rfind("/tests/"));
    cfg.cfg_name = source + "/examples/kavrin.cfg";
    EXPECT_EQ(readcfg(cfg, home), 0) << errlog();
    EXPECT_EQ(cfg.system_cfg.bbs_address.zone, 2);
    EXPECT_EQ(cfg.system_cfg.bbs_type, BoardType::remote_access);
    EXPECT_EQ(cfg.system_cfg.arealist_path, "d:\\ra\\");
    EXPECT_EQ(cfg.unpack_cmd.size(), 2u);
    // No file is killed or trashed by age or downloads, none dropped for missing on
    // disk, and no extra area file is written.
    EXPECT_EQ(cfg.maint_cfg.kill_days, 0);
    EXPECT_EQ(cfg.maint_cfg.kill_dlds, 0);
    EXPECT_EQ(cfg.maint_cfg.remove_missing, 0);
    EXPECT_EQ(cfg.maint_cfg.trash_days, 0);
    EXPECT_EQ(cfg.maint_cfg.trash_dlds, 0);
    EXPECT_EQ(cfg.maint_cfg.extra_area_file_type, BoardType::none);
    // Repacking is off; the exit levels of the converter it shows are listed.
    EXPECT_EQ(cfg.repack_cfg.command, "");
    ASSERT_EQ(cfg.repack_msgs.size(), 4u);
    EXPECT_EQ(cfg.repack_msgs[3].errorlevel, 255);
    EXPECT_EQ(cfg.announce_cfg.msg_type, 15);
    EXPECT_EQ(cfg.netmail_cfg.to, "All");
    // The message sections take their sender, subject and addresses from [SYSTEM].
    EXPECT_EQ(cfg.netmail_cfg.from, "Joe Sysop");
    EXPECT_EQ(cfg.squish_cfg.subject, "New files at Joe's Place.");
    EXPECT_EQ(cfg.echomail_cfg.orig_addr.node, 100);
    EXPECT_EQ(cfg.list_cfg.all_files_list, "allfiles.txt");
}

// The value parsers shared by the sections.
TEST(ValueParsers, SortOrder) {
    struct Case {
        const char* value;
        int order, reverse;
        bool error;
    };
    const Case cases[] = {
        {"NEW,!SIZE", 9, 1, false},   {"size", 1, 0, false},      {"!alpha", 3, 1, false},
        {"IGNORE,DATE", 2, 0, false}, {"date,new", 10, 0, false}, {"SIZE,DATE", 1, 0, true},
        {"SIZZE", 0, 0, true},        {"", 0, 0, false},
    };
    for (const Case& c : cases) {
        int order = 99, reverse = 0;
        std::string error = cfg_order(order, reverse, c.value);
        EXPECT_EQ(order, c.order) << c.value;
        EXPECT_EQ(reverse, c.reverse) << c.value;
        EXPECT_EQ(error, c.error ? "There can be only one sort order and optional NEW." : "")
            << c.value;
    }
}

TEST(ValueParsers, MessageTypes) {
    int bits = 1;
    std::string value = "fido, echo";
    EXPECT_EQ(cfg_msgtype(value, bits), "");
    EXPECT_EQ(bits, 7);
    EXPECT_EQ(value, "FIDO, ECHO");
    bits = 0;
    value = "FIDO,MAIL,SQUISH";
    EXPECT_EQ(cfg_msgtype(value, bits), "\"MAIL\" is not a valid \"MSGTYPE\" command!");
    EXPECT_EQ(bits, 2);
}

TEST(ValueParsers, Words) {
    int result = 7;
    EXPECT_EQ(cfg_yesno(result, "KEEPDIZ", "yEs"), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cfg_yesno(result, "KEEPDIZ", "Y"),
              "\"KEEPDIZ\" command accepts either \"YES\" or \"NO\".");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cfg_choice2(result, "DISKSORT", "always", "AUTO", "ALWAYS"), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cfg_choice2(result, "DISKSORT", "", "AUTO", "ALWAYS"),
              "\"DISKSORT\" command accepts either \"AUTO\" or \"ALWAYS\" only.");
    EXPECT_EQ(cfg_choice3(result, "LOGLEVEL", "Debug", "NORMAL", "FULL", "DEBUG"), "");
    EXPECT_EQ(result, 2);
    EXPECT_EQ(cfg_choice3(result, "LOGLEVEL", "2", "NORMAL", "FULL", "DEBUG"),
              "\"LOGLEVEL\" command accepts \"NORMAL\", \"FULL\" or \"DEBUG\" only.");
}

}  // namespace
}  // namespace kavrin
