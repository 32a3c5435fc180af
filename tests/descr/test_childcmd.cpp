// Command templates: words split first, then filled; values stay one argument each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descr/childcmd.h"

namespace kavrin {
namespace {

using Argv = std::vector<std::string>;

TEST(ChildCommand, WordsAreSplitBeforeTheyAreFilled) {
    CommandValues v;
    v.archive = "/bbs/my files/-x.zip";
    v.temppath = "/tmp/work dir/temp.000/";
    v.descrfiles = {"file_id.diz", "desc.sdi"};
    struct Case {
        const char* command;
        Argv argv;
    };
    const Case cases[] = {
        {"unzip -C -j %archive% %descrfiles% -d %temppath%",
         {"unzip", "-C", "-j", "/bbs/my files/-x.zip", "file_id.diz", "desc.sdi", "-d",
          "/tmp/work dir/temp.000/"}},
        // Any case; blanks between words do not make empty arguments.
        {"  arj   e %ARCHIVE%  %TempPath% ",
         {"arj", "e", "/bbs/my files/-x.zip", "/tmp/work dir/temp.000/"}},
        // Inside a word, and a list word with text around each name.
        {"x -o%temppath%out +%descrfiles%",
         {"x", "-o/tmp/work dir/temp.000/out", "+file_id.diz", "+desc.sdi"}},
    };
    for (const Case& c : cases) {
        const FilledCommand filled = fill_command(c.command, v);
        EXPECT_EQ(filled.argv, c.argv) << c.command;
        EXPECT_FALSE(filled.too_long);
    }
}

TEST(ChildCommand, AFilledValueIsNeverFilledAgain) {
    CommandValues v;
    v.archive = "/a/%temppath%.zip";
    v.temppath = "/t/";
    v.descrfiles = {"%archive%"};
    EXPECT_EQ(fill_command("p %archive% %descrfiles%", v).argv,
              (Argv{"p", "/a/%temppath%.zip", "%archive%"}));
}

TEST(ChildCommand, AtMost49ArgumentsAndNoCommandThatWasCut) {
    CommandValues v;
    v.descrfiles.assign(60, "n");
    const FilledCommand many = fill_command("p %descrfiles%", v);
    EXPECT_EQ(many.argv.size(), 50u);
    EXPECT_FALSE(many.too_long);

    v.descrfiles.clear();
    v.archive = std::string(250, 'a');
    EXPECT_TRUE(fill_command("unzip %archive%", v).too_long);
    EXPECT_FALSE(fill_command("u %archive%", v).too_long);  // 252 characters
}

// The repack command is no printf format: only its first "%s" takes the archive and
// "%%" a percent sign; any other "%" is kept, and a "%s" in the archive's name is
// never filled again.
TEST(ChildCommand, RepackCommandFillsOnlyItsFirstPercentS) {
    const std::string archive = "/bbs/my files/%s%d.zip";
    struct Case {
        const char* command;
        Argv argv;
    };
    const Case cases[] = {
        {"rearj -t%%zip %s", {"rearj", "-t%zip", archive}},
        {"pk %s %s %d %n 100%", {"pk", archive, "%s", "%d", "%n", "100%"}},
        {"pk -o%s.new %%s", {"pk", "-o" + archive + ".new", "%s"}},
        {"pk none", {"pk", "none"}},
    };
    for (const Case& c : cases) {
        const FilledCommand filled = fill_repack_command(c.command, archive);
        EXPECT_EQ(filled.argv, c.argv) << c.command;
        EXPECT_FALSE(filled.too_long);
    }
    EXPECT_TRUE(fill_repack_command("repack %s", std::string(250, 'a')).too_long);
    std::string many;
    for (int i = 0; i < 60; ++i) many += "w ";
    EXPECT_EQ(fill_repack_command(many, "").argv.size(), 50u);
}

}  // namespace
}  // namespace kavrin
