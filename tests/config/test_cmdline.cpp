// Tests of the two command-line passes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/cmdline.h"
#include "platform/console.h"
#include "support/config_fixture.h"
#include "support/screen.h"

namespace kavrin {
namespace {

// The run's all-definitions flags, 1 at program start.
struct AllDefinitions {
    int all_lists = 1, all_netmail = 1, all_echomail = 1, all_squish = 1;
};

class Cmdline : public ConfigTest {
  protected:
    // Runs the first pass over the arguments (the program name comes first).
    CmdlineResult first(std::vector<std::string> args) {
        // Putting the program name in front makes the vector look like main's argv, and argc
        // counts it.
        args.insert(args.begin(), "kavrin");
        // The pointers point into the strings of the local copy 'args', which stays alive and
        // unchanged until cmdline_first returns.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        // The four flags go in by reference, so the pass can clear them in 'all', where the cases
        // read them afterwards.
        return cmdline_first(cfg, all.all_lists, all.all_netmail, all.all_echomail, all.all_squish,
                             static_cast<int>(argv.size()), argv.data());
    }

    // The text of the run's end, or "" when the pass went through.
    std::string first_error(const std::vector<std::string>& args) {
        // A pass that ends the run throws RunEnd. A pass that returns must return go_on, so a
        // help_asked result fails the expectation and yields "".
        try {
            EXPECT_EQ(first(args), CmdlineResult::go_on);
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.level, ExitLevel::error);
            return end.text;
        }
        return {};
    }

    // The second pass gives nothing back. Its effects are the changes to cfg and to list_number.
    void second(std::vector<std::string> args, unsigned& list_number) {
        args.insert(args.begin(), "kavrin");
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        cmdline_second(cfg, list_number, static_cast<int>(argv.size()), argv.data());
    }

    // The fixture lives on across the cases in a loop, so the tests reset these flags themselves.
    AllDefinitions all;
};

TEST_F(Cmdline, FirstPassSwitches) {
    struct Case {
        std::vector<std::string> args;
        // Each case turns the state it checks into a string, so fields of different types share
        // one comparison.
        std::function<std::string(const Config&, const AllDefinitions&)> state;
        std::string expected;
    };
    // The digits follow the order lists, netmail, echomail, squish. For example, "/L3" clears only
    // the first flag and gives "0111".
    auto flags = [](const Config&, const AllDefinitions& a) {
        return std::to_string(a.all_lists) + std::to_string(a.all_netmail) +
               std::to_string(a.all_echomail) + std::to_string(a.all_squish);
    };
    auto silent = [](const Config& c, const AllDefinitions&) { return std::to_string(c.silent); };
    auto name = [](const Config& c, const AllDefinitions&) { return c.cfg_name; };
    auto extra = [](const Config& c, const AllDefinitions&) {
        return std::to_string(board_number(c.maint_cfg.extra_area_file_type));
    };
    // A numbered switch clears its flag and "A" or "0" leaves all four flags set. Digits followed
    // by junk ("/l12x") still count, and a second number ("/MN2", "/MN4") clears nothing more.
    const Case cases[] = {
        {{"/s"}, silent, "1"},
        {{"-S"}, silent, "1"},
        {{"/cD:\\Cfg\\My.CFG"}, name, "D:\\Cfg\\My.CFG"},
        {{"-c"}, name, ""},
        {{"/Owme"}, extra, "6"},
        {{"-oRA"}, extra, "4"},
        {{"/L3"}, flags, "0111"},
        {{"/l12x"}, flags, "0111"},
        {{"/LA", "/MA", "/MNA", "/mea", "/MSA", "/M0"}, flags, "1111"},
        {{"/MN2", "/MN4"}, flags, "1011"},
        {{"-me1"}, flags, "1101"},
        {{"/ms9"}, flags, "1110"},
        {{"/A5", "/D7", "/U1", "/a", "/d", "/u"}, flags, "1111"},
    };
    for (const Case& c : cases) {
        // Without both resets, a flag cleared by one case would still be 0 in the next.
        reset_config();
        all = AllDefinitions();
        EXPECT_EQ(first(c.args), CmdlineResult::go_on) << c.args[0];
        EXPECT_EQ(c.state(cfg, all), c.expected) << c.args[0];
    }
    // The log builds up over the loop, so only the last case's line is looked for. Its arguments
    // are joined by single blanks.
    EXPECT_NE(logged().find("Command line parameters: /A5 /D7 /U1 /a /d /u"), std::string::npos);
}

// Silent mode holds from its switch on: the command line reaches the log, and the
// screen only without the switch.
TEST_F(Cmdline, SilentModeKeepsTheCommandLineOffTheScreen) {
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "not silent");
        reset_config();
        // The screen and the silent setting are cleared on each pass, so row 1 and the silent
        // state reflect only this run.
        capture.settings().silent = false;
        con::clrscr();
        std::vector<std::string> args{"/A5"};
        if (silent) args.push_back("/S");
        EXPECT_EQ(first(args), CmdlineResult::go_on);
        const std::string text =
            silent ? "Command line parameters: /A5 /S" : "Command line parameters: /A5";
        // The command line must be on row 1 exactly when /S is absent, even though /S comes after
        // /A5. The log gets the line in both runs.
        EXPECT_EQ(testutil::row(1).find(text) != std::string::npos, !silent) << testutil::row(1);
        EXPECT_NE(logged().find(text), std::string::npos);
    }
}

TEST_F(Cmdline, BadOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    };
    // A name of 80 characters after "/C" is refused, while 79 is accepted.
    const std::string long_name = "/C" + std::string(80, 'x');
    // The first bad argument ends the scan, so "/?" after "-q" is never reached. The bad letters
    // after "/O" are reported in upper case.
    const Case cases[] = {
        {{"kavrin.cfg"}, "kavrin.cfg"},
        {{"/"}, "/"},
        {{"/Z"}, "/Z"},
        {{"/L"}, "/L"},
        {{"/LX"}, "/LX"},
        {{"/M"}, "/M"},
        {{"/MX"}, "/MX"},
        {{"/MN"}, "/MN"},
        {{"/M5"}, "/M5"},
        {{"/MEx"}, "/MEx"},
        {{"/Oxyz"}, "XYZ"},
        {{"/O"}, ""},
        {{"/s", "-q", "/?"}, "-q"},
        {{long_name}, long_name},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(first_error(c.args), "Bad command line option: " + c.named + ".") << c.named;
    }
    // A name that fits the field is taken.
    EXPECT_EQ(first_error({"/C" + std::string(79, 'x')}), "");
}

TEST_F(Cmdline, HelpEndsTheFirstPassAtOnce) {
    EXPECT_EQ(first({"/?"}), CmdlineResult::help_asked);
    EXPECT_EQ(first({"-h"}), CmdlineResult::help_asked);
    // Help returns at once, before "/bogus" is looked at.
    EXPECT_EQ(first({"/s", "/H", "/bogus"}), CmdlineResult::help_asked);
}

TEST_F(Cmdline, SecondPassOverridesTheConfiguration) {
    struct Case {
        std::vector<std::string> args;
        std::function<std::string(const Config&)> field;
        std::string expected;
    };
    auto text_window = [](const Config& c) { return std::to_string(c.system_cfg.text_window); };
    auto update_area = [](const Config& c) { return std::to_string(c.maint_cfg.update_area_file); };
    auto update_4dos = [](const Config& c) {
        return std::to_string(c.maint_cfg.update_4dos_descr);
    };
    auto update_list = [](const Config& c) { return std::to_string(c.announce_cfg.update_list); };
    auto create_msg = [](const Config& c) { return std::to_string(c.announce_cfg.create_message); };
    auto create_list = [](const Config& c) { return std::to_string(c.list_cfg.create_file_list); };
    const Case cases[] = {
        {{"/s"}, text_window, "0"},         {{"-A1"}, update_area, "1"},
        {{"/a1", "/a0"}, update_area, "0"}, {{"/A5"}, update_area, "7"},
        {{"/D2"}, update_4dos, "2"},        {{"/d0"}, update_4dos, "0"},
        {{"/D7"}, update_4dos, "7"},        {{"/U0"}, update_list, "0"},
        {{"/U1"}, update_list, "7"},        {{"/M0"}, create_msg, "0"},
        {{"/MN0"}, create_msg, "7"},        {{"/L0"}, create_list, "0"},
        {{"s", "M0"}, create_msg, "7"},
    };
    for (const Case& c : cases) {
        reset_config();
        // Each field starts at 7 so that any change shows. A switch that leaves 7, such as "/A5",
        // "/U1", "/MN0", or one without its '/' or '-', is ignored by this pass.
        cfg.system_cfg.text_window = 7;
        cfg.maint_cfg.update_area_file = 7;
        cfg.maint_cfg.update_4dos_descr = 7;
        cfg.announce_cfg.update_list = 7;
        cfg.announce_cfg.create_message = 7;
        cfg.list_cfg.create_file_list = 7;
        // The case expects 0 when no /L switch sets the number.
        unsigned list_number = 0;
        second(c.args, list_number);
        EXPECT_EQ(c.field(cfg), c.expected) << c.args[0];
    }
}

TEST_F(Cmdline, ListNumber) {
    struct Case {
        std::vector<std::string> args;
        unsigned list_number;
    };
    // "/L1" wins in either order, and otherwise the last number counts. "/LA" leaves 0, and 65537
    // comes out as 1, that is 65537 - 65536.
    const Case cases[] = {
        {{"/L3"}, 3}, {{"/L1", "/L3"}, 1}, {{"/L3", "/L1"}, 1}, {{"/L0"}, 0},
        {{"/LA"}, 0}, {{"/l12x"}, 12},     {{"/L2", "/L5"}, 5}, {{"/L65537"}, 1},
    };
    for (const Case& c : cases) {
        unsigned list_number = 0;
        second(c.args, list_number);
        EXPECT_EQ(list_number, c.list_number) << c.args[0];
    }
}

}  // namespace
}  // namespace kavrin
