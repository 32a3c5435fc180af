// The installer's whole dialogue in this process, on the console's grid, installing
// from an installation archive made by the packaging script from stand-ins for the
// built programs.
// Each time the installer waits for a key, the screen must show the next step's text,
// and the step's keys are typed. Every drive letter maps into the test's own
// directory, so "C:\kavrin" is <dir>/c/kavrin.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "install/installer.h"
#include "install_package.h"
#include "platform/breaks.h"
#include "platform/console.h"
#include "platform/dosmem.h"
#include "platform/faults.h"
#include "runtime/cpu.h"
#include "support/testutil.h"

namespace {

// Small stand-ins for the builds: what is tested is the dialogue and the file work.
const installtest::Package& package() {
    // Every test here uses this one package: run() makes its dir() the working directory, and
    // builds() holds the files that an installed program is compared with byte for byte.
    return installtest::Package::of_stand_ins();
}
using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

// What the installer waits at: a text the screen shows, and the keys typed then.
// Keys are named as tmux names them; any other name is typed character by character.
struct Step {
    // Found as a substring anywhere on the whole screen, so a short text such as "(" in the
    // fresh-install test matches any opening parenthesis shown.
    std::string screen;
    // Each entry is first looked up whole in named_keys(), so "C-y" is one key, while "\\BBS\\\\"
    // is no name and types its six characters one by one.
    std::vector<std::string> keys;
};
using Steps = std::vector<Step>;

// -1 lies outside the 0 to 255 range that every other code here comes from, so it cannot be
// confused with a typed byte.
constexpr int kBreak = -1;  // Ctrl-C: the break, as the terminal's interrupt key gives it

// DOS key codes (an extended key is 0 and its scan code).
const std::map<std::string, std::vector<int>>& named_keys() {
    // Built once on the first call and shared by every later lookup.
    static const std::map<std::string, std::vector<int>> keys = {
        {"Enter", {13}},   {"Escape", {27}},  {"Tab", {9}},      {"BTab", {0, 15}},
        {"Space", {' '}},  {"BSpace", {8}},   {"Up", {0, 72}},   {"Right", {0, 77}},
        {"Left", {0, 75}}, {"Home", {0, 71}}, {"End", {0, 79}},  {"IC", {0, 82}},
        {"DC", {0, 83}},   {"C-y", {25}},     {"C-c", {kBreak}},
    };
    return keys;
}

// A name missing from the table is typed as its bytes: "Enter" gives {13}, but "Ent" gives {69,
// 110, 116}.
std::vector<int> codes_of(const std::string& key) {
    const auto named = named_keys().find(key);
    if (named != named_keys().end()) return named->second;
    std::vector<int> codes;
    // The cast through unsigned char keeps bytes above 127 in 128 to 255 instead of making them
    // negative, as a plain char could.
    for (char c : key) codes.push_back(static_cast<unsigned char>(c));
    return codes;
}

// The screen as a terminal shows it: rows without their trailing blanks.
std::string screen() {
    // Rows 1 to kRows, each ending in a newline, so a step's text can only match within one row
    // unless it holds a newline itself.
    std::string text;
    char row[con::kColumns];
    for (int y = 1; y <= con::kRows; ++y) {
        std::string line(con::row_text_for_test(y, row));
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased and only its newline stays.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

// One installation in this process, its drives mapped below drives(), with `env`
// (KAVRIN_CPU, KAVRIN_FAULT, drive variables) set for it, in the archive's directory.
class Installation {
  public:
    // The drive variables are set before `env`, so an entry such as "KAVRIN_DRIVE_Q=" sets that
    // drive's variable again, to an empty value, as the unmapped-drive case needs.
    explicit Installation(const std::vector<std::string>& env = {}) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            // Letter 'C' gives directory "c" below drives_, and it is created at once, so every
            // drive exists before the installer starts.
            const std::string dir = drive(char(letter - 'A' + 'a'));
            testutil::make_dirs(dir);
            set(std::string("KAVRIN_DRIVE_") + letter, dir);
        }
        for (const std::string& e : env) {
            // Without '=' find gives npos, so the name is the whole entry and equals + 1 wraps to
            // 0, making the value the whole entry too.
            const size_t equals = e.find('=');
            set(e.substr(0, equals), e.substr(equals + 1));
        }
    }
    // Resets process-wide state that run() or the installer may have changed (CPU override, armed
    // faults, break checking, a pending break) so the next Installation starts clean; env_ and
    // drives_ are destroyed after this body.
    ~Installation() {
        kavrin::override_cpu_type(0);
        dos::faults::disarm();
        dos::set_break_checking(false);
        dos::clear_break();
    }

    // One entry per call of the key source, taken before that step's keys are queued, so back() is
    // the screen at the last step.
    std::vector<std::string> screens;  // the screen at each step

    // For example c("kavrin/kavrin") is <dir>/c/kavrin/kavrin, the host file for C:\kavrin\kavrin.
    std::string c(const std::string& relative) const { return drives_ / ("c/" + relative); }
    std::string drive(char letter) const { return drives_ / std::string(1, letter); }

    // Runs the installer through `steps`; its exit code. The screen stays as it ended.
    int run(const Steps& steps) {
        // Read here rather than in the constructor, but the constructor's ScopedEnv already set
        // it; "386" gives override_cpu_type(386).
        const char* cpu = std::getenv("KAVRIN_CPU");
        if (cpu != nullptr) kavrin::override_cpu_type(std::atoi(cpu));
        dos::faults::arm_from_environment();
        // Arena and console are set up again on every run, so no screen or memory left by an
        // earlier Installation is seen.
        dos::arena_init();
        con::init(con::Renderer::grid_only);
        size_t next = 0;
        // The lambda captures `next` and `steps` by reference; it is removed again before run()
        // returns, so it never outlives them.
        con::set_key_source_for_test([&] {
            if (next == steps.size()) return;  // no key comes: the keyboard is gone
            const Step& step = steps[next++];
            // Taken before any key of the step is queued, so it shows what the installer displayed
            // when it began to wait.
            const std::string shown = screen();
            screens.push_back(shown);
            EXPECT_NE(shown.find(step.screen), std::string::npos)
                << "step " << next << " waits for \"" << step.screen << "\":\n"
                << shown;
            for (const std::string& key : step.keys) {
                for (int code : codes_of(key)) {
                    // The break is raised and checked before the code is queued, so the installer
                    // finds it pending when it next reads a key.
                    if (code == kBreak) {
                        dos::raise_break_for_test();
                        dos::check_break();
                    }
                    con::push_key_for_test(code);
                }
            }
        });
        const std::string old_cwd = std::filesystem::current_path();
        // The installer is started in the package's directory, and the old directory is restored
        // afterwards even when steps failed.
        EXPECT_EQ(chdir(package().dir().c_str()), 0);
        const int code = install::install_main();
        EXPECT_EQ(chdir(old_cwd.c_str()), 0);
        con::set_key_source_for_test(nullptr);
        // `next` reaches steps.size() only if the installer waited for a key at every step; fewer
        // waits mean it stopped early.
        EXPECT_EQ(next, steps.size()) << "the installer ended before the last step:\n" << screen();
        return code;
    }

  private:
    void set(const std::string& name, const std::string& value) {
        // Each ScopedEnv is kept until the Installation is destroyed, so the variables hold for
        // the whole run().
        env_.push_back(std::make_unique<testutil::ScopedEnv>(name.c_str(), value.c_str()));
    }

    testutil::TempDir drives_;
    std::vector<std::unique_ptr<testutil::ScopedEnv>> env_;
};

class InstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before its body runs, so no dialogue starts without
        // arj or a packaged archive.
        ASSERT_FALSE(testutil::find_on_path("arj").empty()) << "Debian's arj is needed";
        ASSERT_TRUE(package().ok()) << package().output;
    }
};

// Checks only the owner's execute bit.
bool is_executable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
}

// Texts the installer shows when it waits; kBuild only appears when the CPU allows the 386 build,
// and kPath is the path field's preset.
const std::string kLanguage = "Please choose language:";
const std::string kBuild = "386 CPU";
const std::string kInformation = "[ENTER]";
const std::string kDrive = "(Default: \"C:\")";
const std::string kPath = "\\kavrin";

// From the start to the path field: language, build (when asked), information, drive.
Steps to_path_field(const std::string& language, const std::string& build,
                    const std::string& drive = "Enter") {
    // Languages and builds are chosen by key: "1" English, "2" German; at the build question "1"
    // the 286 build, "2" the 386 build.
    Steps steps = {{kLanguage, {language}}};
    if (!build.empty()) steps.push_back({kBuild, {build}});
    steps.push_back({kInformation, {"Enter"}});
    steps.push_back({kDrive, {drive}});
    return steps;
}

// `first` is taken by value, so adding steps never changes the caller's list.
Steps operator+(Steps first, const Steps& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST_F(InstallerTest, FreshInstallOfEachBuildAndLanguage) {
    struct Case {
        std::string cpu;
        std::string language_key;
        std::string build_key;  // empty: no build question
        std::string build;
        std::string language_file;
        std::string completion;
    };
    // Enter at both questions picks English and the 286 build; with CPU 286 no build question
    // comes and the German 286 build is installed.
    const std::vector<Case> cases = {
        {"386", "Enter", "Enter", "kvr286-e", "readme.txt", "Installation complete!"},
        {"386", "1", "2", "kvr386-e", "readme.txt", "Installation complete!"},
        {"386", "2", "1", "kvr286-d", "liesmich.txt", "Installation beendet"},
        {"286", "2", "", "kvr286-d", "liesmich.txt", "Installation beendet"},
        {"386", "2", "2", "kvr386-d", "liesmich.txt", "Installation beendet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build + " on " + c.cpu);
        Installation run({"KAVRIN_CPU=" + c.cpu});
        // "j" answers the German yes/no question and "y" the English one; the step's screen "("
        // just finds the question's parentheses.
        EXPECT_EQ(run.run(to_path_field(c.language_key, c.build_key) +
                          Steps{{kPath, {"Enter"}},
                                {"(", {c.language_key == "2" ? "j" : "y"}},
                                {c.completion, {"Enter"}}}),
                  0)
            << screen();

        EXPECT_EQ(testutil::names_in(run.c("kavrin")),
                  (std::vector<std::string>{"kavrin", "kavrin.cfg", "kavrin.doc", c.language_file,
                                            "supfiles"}));
        EXPECT_EQ(testutil::names_in(run.c("kavrin/supfiles")),
                  (std::vector<std::string>{"deutsch.arj", "english.arj"}));
        // The installed program must equal the chosen build byte for byte.
        EXPECT_EQ(read_file(run.c("kavrin/kavrin")), read_file(package().builds() + "/" + c.build));
        EXPECT_TRUE(is_executable(run.c("kavrin/kavrin")));
    }
}

// Installs into C:\kavrin over earlier files, answering the question about them.
TEST_F(InstallerTest, UpgradeKeepsNumberedBackupsAndAnewReplaces) {
    // kavrin.cf0 already exists, so a backup of kavrin.cfg must take the next free number, cf1;
    // areas.cfg is no installed file and must survive both answers.
    const std::vector<std::pair<std::string, std::string>> earlier = {{"kavrin", "old program"},
                                                                      {"kavrin.cfg", "old cfg"},
                                                                      {"kavrin.cf0", "older cfg"},
                                                                      {"readme.txt", "old readme"},
                                                                      {"areas.cfg", "mine"}};
    struct Case {
        Steps answers;                                              // after the path
        std::string renamed;                                        // shown at the completion
        std::vector<std::pair<std::string, std::string>> expected;  // name, contents
        std::vector<std::string> names;
    };
    // With "u" kavrin.cfg becomes kavrin.cf1 and readme.txt becomes readme.tx0; with "A" and "Y"
    // both are replaced with no backup, and the empty `renamed` matches any screen.
    const std::vector<Case> cases = {
        {{{"In \"C:\\kavrin\" already exists a copy", {"u"}},
          {"Installation complete!", {"Enter"}}},
         "Renamed old file to \"c:\\kavrin\\kavrin.cf1\".",
         {{"kavrin.cf1", "old cfg"},
          {"kavrin.cf0", "older cfg"},
          {"readme.tx0", "old readme"},
          {"areas.cfg", "mine"}},
         {"areas.cfg", "kavrin", "kavrin.cf0", "kavrin.cf1", "kavrin.cfg", "kavrin.doc",
          "readme.tx0", "readme.txt", "supfiles"}},
        {{{"In \"C:\\kavrin\" already exists a copy", {"A"}},
          {"will be overwritten", {"Y"}},
          {"Installation complete!", {"Enter"}}},
         "",
         {{"kavrin.cf0", "older cfg"}, {"areas.cfg", "mine"}},
         {"areas.cfg", "kavrin", "kavrin.cf0", "kavrin.cfg", "kavrin.doc", "readme.txt",
          "supfiles"}},
    };
    for (const Case& c : cases) {
        // The first key answered after the path, "u" or "A", names the case in failure output.
        SCOPED_TRACE(c.answers[0].keys[0]);
        Installation run;
        testutil::make_dirs(run.c("kavrin"));
        for (const auto& [name, contents] : earlier) write_file(run.c("kavrin/" + name), contents);
        // Read-only, so the installer has to replace the configuration even when it is
        // write-protected.
        chmod(run.c("kavrin/kavrin.cfg").c_str(), 0444);
        EXPECT_EQ(run.run(to_path_field("1", "Enter") + Steps{{kPath, {"Enter"}}} + c.answers), 0);
        EXPECT_NE(run.screens.back().find(c.renamed), std::string::npos) << run.screens.back();
        EXPECT_EQ(testutil::names_in(run.c("kavrin")), c.names);
        for (const auto& [name, contents] : c.expected) {
            EXPECT_EQ(read_file(run.c("kavrin/" + name)), contents) << name;
        }
        EXPECT_EQ(read_file(run.c("kavrin/kavrin")), read_file(package().builds() + "/kvr286-e"));
        // The configuration is a new one in both cases, not the old contents.
        EXPECT_NE(read_file(run.c("kavrin/kavrin.cfg")), "old cfg");
    }
}

TEST_F(InstallerTest, ANonEmptyDirectoryIsFilledAfterAsking) {
    Installation run;
    testutil::make_dirs(run.drive('d') + "/bbs");
    write_file(run.drive('d') + "/bbs/one.txt", "1");
    write_file(run.drive('d') + "/bbs/two.txt", "2");
    EXPECT_EQ(run.run(to_path_field("1", "2", "d") +
                      Steps{{kPath, {"C-y", "\\BBS\\\\", "Enter"}},
                            {"\"D:\\bbs\" is not empty. Continue anyway (y/N)?", {"y"}},
                            {"Installation complete!", {"Enter"}}}),
              0);
    // Files already in the directory are kept next to the installed ones.
    EXPECT_EQ(read_file(run.drive('d') + "/bbs/one.txt"), "1");
    EXPECT_EQ(read_file(run.drive('d') + "/bbs/kavrin"),
              read_file(package().builds() + "/kvr386-e"));
}

// The field editor's keys: arrows, Home, End, Ins, Del, Backspace, Shift-Tab, and a
// first typed key that replaces the preset. The path shows in the question about the
// earlier installation prepared there.
TEST_F(InstallerTest, FieldEditorKeys) {
    struct Case {
        std::vector<std::string> keys;
        std::string path;  // below drive C, as the question shows it
    };
    // Case one: Home and DC delete the leading backslash, IC and X overwrite 'k' with 'x', Space
    // and '*' are refused, '2' is appended, giving "xavrin2" without a backslash.
    const std::vector<Case> cases = {
        {{"Right", "Home", "DC", "IC", "X", "End", "Space", "*", "2", "BTab"}, "xavrin2"},
        {{"End", "Left", "BSpace", "Right", "Tab"}, "\\kavrn"},
        {{"D", "i", "r", "Escape"}, "\\kavrin"},
        {{"n", "E", "w", "Enter"}, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Installation run;
        // A path without its leading backslash is relative to drive C's directory, so only the
        // backslash is stripped to find the host directory.
        std::string dir = c.path[0] == '\\' ? c.path.substr(1) : c.path;
        testutil::make_dirs(run.c(dir));
        // An existing "kavrin" file makes the directory an earlier installation, so the question
        // shows the path the editor produced; "q" then ends with code 2.
        write_file(run.c(dir + "/kavrin"), "old");
        EXPECT_EQ(
            run.run(to_path_field("1", "1") +
                    Steps{{kPath, c.keys}, {"In \"C:" + c.path + "\" already exists", {"q"}}}),
            2);
    }
}

TEST_F(InstallerTest, EveryAbortKeyEndsWithItsCode) {
    struct Case {
        std::string name;
        std::vector<std::string> env;
        Steps steps;
        int code;
        std::string shown;
    };
    // English and the 286 build, stopping just before the drive question.
    const Steps to_drive = {{kLanguage, {"1"}}, {kBuild, {"1"}}, {kInformation, {"Enter"}}};
    // "too old" stops right after the language, since a CPU of 186 gets no build question; "cannot
    // create" uses C:\file, a plain file, as a parent directory.
    const std::vector<Case> cases = {
        {"language", {}, {{kLanguage, {"Escape"}}}, 3, "INSTALL aborted."},
        {"build", {}, {{kLanguage, {"1"}}, {kBuild, {"3"}}}, 3, "INSTALL aborted."},
        {"too old",
         {"KAVRIN_CPU=186"},
         {{kLanguage, {"1"}}},
         3,
         "won't run on a 80186 based machine"},
        {"information",
         {},
         {{kLanguage, {"2"}}, {kBuild, {"1"}}, {"Weiter mit", {"x"}}},
         2,
         "INSTALL abgebrochen."},
        {"drive B", {}, to_drive + Steps{{kDrive, {"b"}}}, 3, "INSTALL aborted."},
        {"unmapped drive",
         {"KAVRIN_DRIVE_Q="},
         to_drive + Steps{{kDrive, {"q"}}},
         3,
         "Invalid drive!"},
        {"create",
         {},
         to_drive + Steps{{kDrive, {"Enter"}}, {kPath, {"Enter"}}, {"(y/N)", {"n"}}},
         2,
         "INSTALL aborted."},
        {"cannot create",
         {},
         to_drive +
             Steps{{kDrive, {"Enter"}}, {kPath, {"C-y", "\\file\\sub", "Enter"}}, {"(y/N)", {"y"}}},
         2,
         "Unable to create directory! Error no 35: File already exists"},
        {"earlier installation",
         {},
         to_drive + Steps{{kDrive, {"e"}}, {kPath, {"C-y", "\\old", "Enter"}}, {"(u/a/Q)", {"x"}}},
         2,
         "INSTALL aborted."},
        {"anew not confirmed",
         {},
         to_drive + Steps{{kDrive, {"e"}},
                          {kPath, {"C-y", "\\old", "Enter"}},
                          {"(u/a/Q)", {"a"}},
                          {"overwritten", {"n"}}},
         2,
         "INSTALL aborted."},
        {"not empty",
         {},
         to_drive +
             Steps{{kDrive, {"e"}}, {kPath, {"C-y", "\\full", "Enter"}}, {"not empty", {"n"}}},
         2,
         "INSTALL aborted."},
        {"Ctrl-C", {}, {{kLanguage, {"1"}}, {kBuild, {"1"}}, {kInformation, {"C-c"}}}, 2, ""},
        {"rename fails",
         {"KAVRIN_FAULT=rename@kavrin.cfg:1:EACCES"},
         to_drive + Steps{{kDrive, {"e"}},
                          {kPath, {"C-y", "\\old", "Enter"}},
                          {"(u/a/Q)", {"a"}},
                          {"overwritten", {"y"}}},
         3,
         "Unable to install \"e:\\old\\kavrin.cfg\"! Error no 5: Permission denied"},
        {"build rename fails",
         {"KAVRIN_FAULT=rename@kavrin:1:EIO"},
         to_drive + Steps{{kDrive, {"e"}}, {kPath, {"C-y", "\\old", "Enter"}}, {"(u/a/Q)", {"u"}}},
         3,
         "Unable to install \"E:\\old\\kavrin\"! Error no 19: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation run(c.env);
        // C:\file is a plain file, E:\old an earlier installation and E:\full a non-empty
        // directory, prepared for each case whatever it uses.
        write_file(run.c("file"), "a file");
        testutil::make_dirs(run.drive('e') + "/old");
        write_file(run.drive('e') + "/old/kavrin", "old program");
        write_file(run.drive('e') + "/old/kavrin.cfg", "old cfg");
        testutil::make_dirs(run.drive('e') + "/full");
        write_file(run.drive('e') + "/full/a", "a");
        write_file(run.drive('e') + "/full/b", "b");
        EXPECT_EQ(run.run(c.steps), c.code);
        const std::string pane = screen();
        EXPECT_NE(pane.find(c.shown), std::string::npos) << pane;
        // The Ctrl-C case expects "" on the screen, which always matches, and checks for no
        // incomplete-installation text.
        if (c.name != "Ctrl-C") {
            EXPECT_NE(pane.find(c.name == "information" ? "Installation unvollst"
                                                        : "Installation incomplete."),
                      std::string::npos)
                << pane;
        }
        // Nothing is created before the target directory is confirmed, and an earlier
        // installation keeps its files when installing fails.
        EXPECT_FALSE(file_exists(run.c("kavrin")));
        EXPECT_EQ(read_file(run.drive('e') + "/old/kavrin"), "old program");
        // Either the configuration is untouched or it was already moved to kavrin.cf0 before the
        // failure; in both cases its contents survive.
        EXPECT_TRUE(read_file(run.drive('e') + "/old/kavrin.cfg") == "old cfg" ||
                    read_file(run.drive('e') + "/old/kavrin.cf0") == "old cfg");
    }
}

}  // namespace
