// Tests of the re-read of numbered definitions, in simple and iterate mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/bbstype.h"
#include "config/readcfg.h"
#include "support/config_fixture.h"
#include "text/textcase.h"

namespace kavrin {
namespace {

class ReadNumber : public ConfigTest {
  protected:
    // Reads the whole file first, as a run does, then re-reads.
    void setup(const std::string& text) { ASSERT_EQ(read(text), 0) << errlog(); }

    // Reads a definition by number; it becomes the configuration in use.
    int simple(Section kind, unsigned& number) {
        Definition definition = read_definition(cfg, home, kind, number);
        number = definition.number;
        cfg = definition.cfg;
        return definition.problems;
    }

    // The next definition of a walk, read over the one before.
    int next(Section kind, DefinitionCursor& cursor) {
        Definition definition = next_definition(cfg, home, kind, cursor);
        cfg = definition.cfg;
        return definition.problems;
    }

    // The numbers an iteration visits, in order, ending with the 0.
    std::vector<unsigned> iterate(Section kind) {
        std::vector<unsigned> visited;
        DefinitionCursor cursor;
        do {
            if (next(kind, cursor) != 0) break;
            visited.push_back(cursor.number);
        } while (cursor.number != 0 && visited.size() < 10);
        return visited;
    }
};

const char* const kNetmail =
    "[SYSTEM]\n"
    "[NETMAIL]\n"
    "FROM Base\n"
    "MSGNO 2\n"
    "SUBJECT Two\n"
    "MSGNO 3\n"
    "TO Three\n";

TEST_F(ReadNumber, SimpleModeAppliesDefaultsBaseAndTheWantedDefinition) {
    setup(kNetmail);
    cfg.echomail_cfg.to = "untouched";
    unsigned number = 3;
    EXPECT_EQ(simple(Section::netmail, number), 0);
    EXPECT_EQ(number, 3u);
    EXPECT_EQ(cfg.netmail_cfg.from, "Base");
    EXPECT_EQ(cfg.netmail_cfg.to, "Three");
    EXPECT_EQ(cfg.netmail_cfg.subject, "New files at Somewhere BBS.");
    EXPECT_EQ(cfg.echomail_cfg.to, "untouched");
    EXPECT_FALSE(errlog_exists());

    number = 1;  // the base itself; the number comes back as 0
    EXPECT_EQ(simple(Section::netmail, number), 0);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(cfg.netmail_cfg.subject, "New files at Somewhere BBS.");
}

TEST_F(ReadNumber, UndefinedNumberIsReportedButNotLogged) {
    setup(kNetmail);
    unsigned number = 9;
    EXPECT_EQ(simple(Section::netmail, number), 1);
    EXPECT_NE(logged().find("Message no 9 not defined in \"[NETMAIL]\" section."),
              std::string::npos);
    EXPECT_FALSE(errlog_exists());

    setup("[SYSTEM]\n[FILELIST]\nLISTHEADER\nLISTFOOTER\n");
    number = 4;
    EXPECT_EQ(simple(Section::filelist, number), 1);
    EXPECT_NE(logged().find("List no 4 not defined in \"[FILELIST]\" section."), std::string::npos);
}

TEST_F(ReadNumber, IterateVisitsDefinitionsInFileOrder) {
    setup(kNetmail);
    EXPECT_EQ(iterate(Section::netmail), (std::vector<unsigned>{2, 3, 0}));

    setup("[SYSTEM]\n[ECHOMAIL]\nMSGNO 7\nMSGNO 4\n");
    EXPECT_EQ(iterate(Section::echomail), (std::vector<unsigned>{7, 4, 0}));

    // Nothing but the base: the first call already ends the iteration.
    setup("[SYSTEM]\n[SQUISH]\nTO x\n");
    EXPECT_EQ(iterate(Section::squish), (std::vector<unsigned>{0}));
}

TEST_F(ReadNumber, IterateLoadsOnlyTheNextDefinition) {
    setup(kNetmail);
    DefinitionCursor cursor;
    ASSERT_EQ(next(Section::netmail, cursor), 0);
    EXPECT_EQ(cursor.number, 2u);
    EXPECT_EQ(cfg.netmail_cfg.subject, "Two");
    EXPECT_EQ(cfg.netmail_cfg.to, "");
    ASSERT_EQ(next(Section::netmail, cursor), 0);
    EXPECT_EQ(cursor.number, 3u);
    EXPECT_EQ(cfg.netmail_cfg.subject, "New files at Somewhere BBS.");
    EXPECT_EQ(cfg.netmail_cfg.to, "Three");
}

// A definition is read over the one read before it: the fields its section's defaults
// leave alone (a netmail's TO) come from there, not from the base.
TEST_F(ReadNumber, ADefinitionKeepsWhatTheDefaultsLeaveFromTheOneBefore) {
    setup("[SYSTEM]\n[NETMAIL]\nMSGNO 2\nTO Two\nMSGNO 3\nSUBJECT Three\n");
    DefinitionCursor cursor;
    ASSERT_EQ(next(Section::netmail, cursor), 0);
    EXPECT_EQ(cfg.netmail_cfg.to, "Two");
    ASSERT_EQ(next(Section::netmail, cursor), 0);
    EXPECT_EQ(cursor.number, 3u);
    EXPECT_EQ(cfg.netmail_cfg.subject, "Three");
    EXPECT_EQ(cfg.netmail_cfg.to, "Two");
}

TEST_F(ReadNumber, NumberUsedTwice) {
    setup("[SYSTEM]\n[NETMAIL]\nMSGNO 2\nSUBJECT A\nMSGNO 3\nMSGNO 2\nFROM B\n");
    unsigned number = 2;
    EXPECT_EQ(simple(Section::netmail, number), 0);
    EXPECT_EQ(cfg.netmail_cfg.subject, "A");
    EXPECT_EQ(cfg.netmail_cfg.from, "B");
    EXPECT_EQ(iterate(Section::netmail), (std::vector<unsigned>{2, 3, 2, 0}));
}

TEST_F(ReadNumber, RepeatedNumberLineChangesNothing) {
    setup("[SYSTEM]\n[NETMAIL]\nMSGNO 2\nMSGNO 2\nTO Two\n");
    EXPECT_EQ(iterate(Section::netmail), (std::vector<unsigned>{2, 0}));
}

TEST_F(ReadNumber, SecondHeaderAppliesDefaultsAgain) {
    setup("[SYSTEM]\n[NETMAIL]\nSUBJECT First\nMSGNO 2\nFROM Two\n[NETMAIL]\nTO Base2\n");
    unsigned number = 2;
    EXPECT_EQ(simple(Section::netmail, number), 0);
    EXPECT_EQ(cfg.netmail_cfg.subject, "New files at Somewhere BBS.");
    EXPECT_EQ(cfg.netmail_cfg.from, "System Operator");
    EXPECT_EQ(cfg.netmail_cfg.to, "Base2");
}

TEST_F(ReadNumber, LineErrorsAreReportedButDoNotStopTheDefinition) {
    setup("[SYSTEM]\n");
    // An error in a message definition passes over the rest of the section.
    testutil::write_file(cfg.cfg_name, std::string("[SYSTEM]\n[NETMAIL]\nMSGNO 2\n"
                                                   "BOGUS 1\nTO Two\n"));
    unsigned number = 2;
    EXPECT_EQ(simple(Section::netmail, number), 0);
    EXPECT_EQ(cfg.netmail_cfg.to, "");
    EXPECT_NE(errlog().find("Line no 4: \"BOGUS\" is not a valid \"[NETMAIL]\" command!\n"),
              std::string::npos);
    // In a file list the next line is still applied.
    testutil::write_file(cfg.cfg_name, std::string("[SYSTEM]\n[FILELIST]\nLISTHEADER\n"
                                                   "LISTFOOTER\nLISTNO 2\nMAXDAYS 0\n"
                                                   "MAXLEVEL 7\n"));
    EXPECT_EQ(simple(Section::filelist, number), 0);
    EXPECT_EQ(cfg.list_cfg.max_days, 10u);
    EXPECT_EQ(cfg.list_cfg.max_level, 7u);
    EXPECT_NE(errlog().find("Line    6: Value 0 is out of range for \"MAXDAYS\".\n"),
              std::string::npos);
}

// A clean read of a later definition keeps what an earlier read of the same run wrote
// into cfgerror.log; the next run's clean read removes it.
TEST_F(ReadNumber, ACleanReadKeepsTheErrorsOfAnEarlierReadOfTheRun) {
    const std::string text = "[SYSTEM]\n[NETMAIL]\nMSGNO 2\nBOGUS 1\nMSGNO 3\nTO Three\n";
    const std::string error = "Line no 4: \"BOGUS\" is not a valid \"[NETMAIL]\" command!\n";
    setup(text);
    EXPECT_EQ(iterate(Section::netmail), (std::vector<unsigned>{2, 3, 0}));
    EXPECT_NE(errlog().find(error), std::string::npos) << errlog();

    setup(text);
    unsigned number = 2;
    EXPECT_EQ(simple(Section::netmail, number), 0);
    number = 3;
    EXPECT_EQ(simple(Section::netmail, number), 0);
    EXPECT_EQ(cfg.netmail_cfg.to, "Three");
    EXPECT_NE(errlog().find(error), std::string::npos) << errlog();

    setup(text);
    EXPECT_FALSE(errlog_exists());
}

TEST_F(ReadNumber, FileListReReadEmptiesTheNewFilesListUnlessNamed) {
    setup(
        "[SYSTEM]\n[FILELIST]\nLISTHEADER\nLISTFOOTER\nLISTNO 2\nALLFILESLIST two.txt\n"
        "LISTNO 3\nNEWFILESLIST three.txt\n");
    unsigned number = 2;
    EXPECT_EQ(simple(Section::filelist, number), 0);
    EXPECT_EQ(cfg.list_cfg.new_files_list, "");
    EXPECT_EQ(cfg.list_cfg.all_files_list, lower_copy(home) + "two.txt");
    number = 3;
    EXPECT_EQ(simple(Section::filelist, number), 0);
    EXPECT_EQ(cfg.list_cfg.new_files_list, lower_copy(home) + "three.txt");
}

TEST_F(ReadNumber, ResultIsTheCheckAfterReading) {
    // The file list's header file does not exist: the check finds one problem.
    setup("[SYSTEM]\n[FILELIST]\nLISTFOOTER\nLISTNO 2\n");
    unsigned number = 2;
    EXPECT_EQ(simple(Section::filelist, number), 1);
}

TEST_F(ReadNumber, LineWidthAfterReReadWithALongDescriptionMark) {
    setup("[SYSTEM]\n[MAINTENANCE]\nLONGDESCRMARK +\n[NETMAIL]\nMSGNO 2\n");
    EXPECT_EQ(board_profile(cfg).area_file.layout.format.line_len, 57);
    unsigned number = 2;
    EXPECT_EQ(simple(Section::netmail, number), 0);
    EXPECT_EQ(board_profile(cfg).area_file.layout.format.line_len, 78);

    setup("[SYSTEM]\n[MAINTENANCE]\n[NETMAIL]\nMSGNO 2\n");
    EXPECT_EQ(simple(Section::netmail, number), 0);
    EXPECT_EQ(board_profile(cfg).area_file.layout.format.line_len, 57);
}

}  // namespace
}  // namespace kavrin
