// The installer on a real terminal (tmux, 80x25), installing from an installation
// archive made by the packaging script from the built programs. Every drive letter
// maps into the test's own directory, so "C:\kavrin" is <dir>/c/kavrin.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/testutil.h"
#include "support/tmux.h"

namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

// The installation archive, made once for all tests.
class Package {
  public:
    static const Package& get() {
        static Package package;
        return package;
    }
    std::string dir() const { return dir_.path(); }
    bool ok() const { return ok_; }
    std::string output;

  private:
    Package() {
        const testutil::RunResult made = testutil::run_program(
            {MAKE_INSTALL_ARCHIVE, dir_.path(), BUILDS_DIR, INSTALL_EXE}, {}, dir_.path());
        ok_ = made.exit_code == 0 && file_exists(dir_ / "kavrin.dat");
        output = made.output;
    }
    testutil::TempDir dir_;
    bool ok_ = false;
};

// One run of the installer in tmux, with the drives mapped below drives().
class InstallerRun {
  public:
    explicit InstallerRun(const std::vector<std::string>& env = {})
        : tmux_("kavrin-install" + std::to_string(++runs_)) {
        std::vector<std::string> args = {"new-session", "-d", "-s", "t",  "-x",
                                         "80",          "-y", "25", "-c", Package::get().dir()};
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const std::string dir = drives_ / std::string(1, char(letter - 'A' + 'a'));
            testutil::make_dirs(dir);
            args.insert(args.end(), {"-e", std::string("KAVRIN_DRIVE_") + letter + "=" + dir});
        }
        for (const std::string& e : env) args.insert(args.end(), {"-e", e});
        // The shell catches Ctrl-C, so that it still writes the installer's exit code.
        args.push_back("trap : INT; " + std::string(INSTALL_EXE) + "; echo $? >" +
                       (drives_ / "exit") + "; sleep 60");
        started_ = tmux_.run(args).exit_code == 0;
    }
    bool started() const { return started_ && tmux_.available(); }
    // The host path of a DOS path below drive C.
    std::string c(const std::string& relative) const { return drives_ / ("c/" + relative); }
    std::string drive(char letter) const { return drives_ / std::string(1, letter); }

    // Waits for `text` on the screen, then sends the keys.
    std::string answer(const std::string& text, const std::vector<std::string>& keys) {
        std::string pane = screen_with(text);
        EXPECT_NE(pane.find(text), std::string::npos) << pane;
        tmux_.send_keys(keys);
        return pane;
    }
    std::string screen_with(const std::string& text, int tries = 10) {
        std::string pane;
        for (int i = 0; i < tries; ++i) {
            pane = tmux_.capture_until(text, true);
            if (pane.find(text) != std::string::npos) break;
        }
        return pane;
    }
    // The exit code, once the installer has ended (-1 when it did not).
    int exit_code() {
        if (!testutil::wait_for_file(drives_ / "exit", 20000)) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::stoi(read_file(drives_ / "exit"));
    }
    std::string screen() { return tmux_.capture_until("", true); }

  private:
    static inline int runs_ = 0;  // each run has a tmux server of its own
    testutil::TmuxSession tmux_;
    testutil::TempDir drives_;
    bool started_ = false;
};

class InstallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (testutil::find_on_path("tmux").empty()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_FALSE(testutil::find_on_path("arj").empty()) << "Debian's arj is needed";
        ASSERT_TRUE(Package::get().ok()) << Package::get().output;
    }
};

bool is_executable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
}

// From the start to the path field: language, build (when asked), information.
void to_path_field(InstallerRun& run, const std::string& language, const std::string& build,
                   const std::string& drive = "Enter") {
    run.answer("Please choose language:", {language});
    if (!build.empty()) run.answer("386 CPU", {build});
    run.answer("[ENTER]", {"Enter"});
    run.answer("(Default: \"C:\")", {drive});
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
    const std::vector<Case> cases = {
        {"386", "Enter", "Enter", "kvr286-e", "readme.txt", "Installation complete!"},
        {"386", "1", "2", "kvr386-e", "readme.txt", "Installation complete!"},
        {"386", "2", "1", "kvr286-d", "liesmich.txt", "Installation beendet"},
        {"286", "2", "", "kvr286-d", "liesmich.txt", "Installation beendet"},
        {"386", "2", "2", "kvr386-d", "liesmich.txt", "Installation beendet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build + " on " + c.cpu);
        InstallerRun run({"KAVRIN_CPU=" + c.cpu});
        ASSERT_TRUE(run.started());
        to_path_field(run, c.language_key, c.build_key);
        run.answer("\\kavrin", {"Enter"});
        run.answer("(", {c.language_key == "2" ? "j" : "y"});
        run.answer(c.completion, {"Enter"});
        EXPECT_EQ(run.exit_code(), 0) << run.screen();

        EXPECT_EQ(testutil::names_in(run.c("kavrin")),
                  (std::vector<std::string>{"kavrin", "kavrin.cfg", "kavrin.doc", c.language_file,
                                            "supfiles"}));
        EXPECT_EQ(testutil::names_in(run.c("kavrin/supfiles")),
                  (std::vector<std::string>{"deutsch.arj", "english.arj"}));
        EXPECT_EQ(read_file(run.c("kavrin/kavrin")),
                  read_file(std::string(BUILDS_DIR) + "/" + c.build));
        EXPECT_TRUE(is_executable(run.c("kavrin/kavrin")));
    }
}

// Installs into C:\kavrin over what `prepare` put there, answering the question about
// the earlier files with `keys`.
struct Earlier {
    std::vector<std::pair<std::string, std::string>> files;  // name below c/kavrin, contents
};

TEST_F(InstallerTest, UpgradeKeepsNumberedBackupsAndAnewReplaces) {
    const Earlier earlier = {{{"kavrin", "old program"},
                              {"kavrin.cfg", "old cfg"},
                              {"kavrin.cf0", "older cfg"},
                              {"readme.txt", "old readme"},
                              {"areas.cfg", "mine"}}};
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::pair<std::string, std::string>> expected;  // name, contents ("" new)
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {{"u"},
         {{"kavrin.cf1", "old cfg"},
          {"kavrin.cf0", "older cfg"},
          {"readme.tx0", "old readme"},
          {"areas.cfg", "mine"}},
         {"areas.cfg", "kavrin", "kavrin.cf0", "kavrin.cf1", "kavrin.cfg", "kavrin.doc",
          "readme.tx0", "readme.txt", "supfiles"}},
        {{"A", "Y"},
         {{"kavrin.cf0", "older cfg"}, {"areas.cfg", "mine"}},
         {"areas.cfg", "kavrin", "kavrin.cf0", "kavrin.cfg", "kavrin.doc", "readme.txt",
          "supfiles"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys[0]);
        InstallerRun run;
        ASSERT_TRUE(run.started());
        testutil::make_dirs(run.c("kavrin"));
        for (const auto& [name, contents] : earlier.files)
            write_file(run.c("kavrin/" + name), contents);
        chmod(run.c("kavrin/kavrin.cfg").c_str(), 0444);
        to_path_field(run, "1", "Enter");
        run.answer("\\kavrin", {"Enter"});
        std::string pane = run.answer("(u/a/Q)?", {c.keys[0]});
        EXPECT_NE(pane.find("In \"C:\\kavrin\" already exists a copy"), std::string::npos) << pane;
        if (c.keys.size() > 1) {
            pane = run.answer("will be overwritten", {c.keys[1]});
        }
        pane = run.answer("Installation complete!", {"Enter"});
        if (c.keys[0] == "u") {
            EXPECT_NE(pane.find("Renamed old file to \"c:\\kavrin\\kavrin.cf1\"."),
                      std::string::npos)
                << pane;
        }
        EXPECT_EQ(run.exit_code(), 0);
        EXPECT_EQ(testutil::names_in(run.c("kavrin")), c.names);
        for (const auto& [name, contents] : c.expected) {
            EXPECT_EQ(read_file(run.c("kavrin/" + name)), contents) << name;
        }
        EXPECT_EQ(read_file(run.c("kavrin/kavrin")),
                  read_file(std::string(BUILDS_DIR) + "/kvr286-e"));
        EXPECT_NE(read_file(run.c("kavrin/kavrin.cfg")), "old cfg");
    }
}

TEST_F(InstallerTest, ANonEmptyDirectoryIsFilledAfterAsking) {
    InstallerRun run;
    ASSERT_TRUE(run.started());
    testutil::make_dirs(run.drive('d') + "/bbs");
    write_file(run.drive('d') + "/bbs/one.txt", "1");
    write_file(run.drive('d') + "/bbs/two.txt", "2");
    to_path_field(run, "1", "2", "d");
    run.answer("\\kavrin", {"C-y", "\\BBS\\\\", "Enter"});
    run.answer("\"D:\\bbs\" is not empty. Continue anyway (y/N)?", {"y"});
    run.answer("Installation complete!", {"Enter"});
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(read_file(run.drive('d') + "/bbs/one.txt"), "1");
    EXPECT_EQ(read_file(run.drive('d') + "/bbs/kavrin"),
              read_file(std::string(BUILDS_DIR) + "/kvr386-e"));
}

// The terminal's keys reach the field editor: arrows, Home, End, Ins, Del, Backspace,
// Shift-Tab, and a first typed key that replaces the preset. The path shows in the
// question about the earlier installation prepared there.
TEST_F(InstallerTest, FieldEditorKeysFromTheTerminal) {
    struct Case {
        std::vector<std::string> keys;
        std::string path;  // below drive C, as the question shows it
    };
    const std::vector<Case> cases = {
        {{"Right", "Home", "DC", "IC", "X", "End", "Space", "*", "2", "BTab"}, "xavrin2"},
        {{"End", "Left", "BSpace", "Right", "Tab"}, "\\kavrn"},
        {{"D", "i", "r", "Escape"}, "\\kavrin"},
        {{"n", "E", "w", "Enter"}, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        InstallerRun run;
        ASSERT_TRUE(run.started());
        std::string dir = c.path[0] == '\\' ? c.path.substr(1) : c.path;
        testutil::make_dirs(run.c(dir));
        write_file(run.c(dir + "/kavrin"), "old");
        to_path_field(run, "1", "1");
        run.answer("\\kavrin", c.keys);
        run.answer("In \"C:" + c.path + "\" already exists", {"q"});
        EXPECT_EQ(run.exit_code(), 2);
    }
}

TEST_F(InstallerTest, EveryAbortKeyEndsWithItsCode) {
    struct Case {
        std::string name;
        std::vector<std::string> env;
        std::vector<std::pair<std::string, std::vector<std::string>>> steps;  // screen, keys
        int code;
        std::string shown;
    };
    const std::string lang = "Please choose language:";
    const std::string info = "[ENTER]";
    const std::string drive = "(Default: \"C:\")";
    const std::vector<Case> cases = {
        {"language", {}, {{lang, {"Escape"}}}, 3, "INSTALL aborted."},
        {"build", {}, {{lang, {"1"}}, {"386 CPU", {"3"}}}, 3, "INSTALL aborted."},
        {"too old", {"KAVRIN_CPU=186"}, {{lang, {"1"}}}, 3, "won't run on a 80186 based machine"},
        {"information",
         {},
         {{lang, {"2"}}, {"386 CPU", {"1"}}, {"Weiter mit", {"x"}}},
         2,
         "INSTALL abgebrochen."},
        {"drive B",
         {},
         {{lang, {"1"}}, {"386 CPU", {"1"}}, {info, {"Enter"}}, {drive, {"b"}}},
         3,
         "INSTALL aborted."},
        {"unmapped drive",
         {"KAVRIN_DRIVE_Q="},
         {{lang, {"1"}}, {"386 CPU", {"1"}}, {info, {"Enter"}}, {drive, {"q"}}},
         3,
         "Invalid drive!"},
        {"create",
         {},
         {{lang, {"1"}},
          {"386 CPU", {"1"}},
          {info, {"Enter"}},
          {drive, {"Enter"}},
          {"\\kavrin", {"Enter"}},
          {"(y/N)", {"n"}}},
         2,
         "INSTALL aborted."},
        {"cannot create",
         {},
         {{lang, {"1"}},
          {"386 CPU", {"1"}},
          {info, {"Enter"}},
          {drive, {"Enter"}},
          {"\\kavrin", {"C-y", "\\file\\sub", "Enter"}},
          {"(y/N)", {"y"}}},
         2,
         "Unable to create directory! Error no 35: File already exists"},
        {"earlier installation",
         {},
         {{lang, {"1"}},
          {"386 CPU", {"1"}},
          {info, {"Enter"}},
          {drive, {"e"}},
          {"\\kavrin", {"C-y", "\\old", "Enter"}},
          {"(u/a/Q)", {"x"}}},
         2,
         "INSTALL aborted."},
        {"anew not confirmed",
         {},
         {{lang, {"1"}},
          {"386 CPU", {"1"}},
          {info, {"Enter"}},
          {drive, {"e"}},
          {"\\kavrin", {"C-y", "\\old", "Enter"}},
          {"(u/a/Q)", {"a"}},
          {"overwritten", {"n"}}},
         2,
         "INSTALL aborted."},
        {"not empty",
         {},
         {{lang, {"1"}},
          {"386 CPU", {"1"}},
          {info, {"Enter"}},
          {drive, {"e"}},
          {"\\kavrin", {"C-y", "\\full", "Enter"}},
          {"not empty", {"n"}}},
         2,
         "INSTALL aborted."},
        {"Ctrl-C", {}, {{lang, {"1"}}, {"386 CPU", {"1"}}, {info, {"C-c"}}}, 2, ""},
        {"rename fails",
         {"KAVRIN_FAULT=rename@kavrin.cfg:1:EACCES"},
         {{lang, {"1"}},
          {"386 CPU", {"1"}},
          {info, {"Enter"}},
          {drive, {"e"}},
          {"\\kavrin", {"C-y", "\\old", "Enter"}},
          {"(u/a/Q)", {"a"}},
          {"overwritten", {"y"}}},
         3,
         "Unable to install \"e:\\old\\kavrin.cfg\"! Error no 5: Permission denied"},
        {"build rename fails",
         {"KAVRIN_FAULT=rename@kavrin:1:EIO"},
         {{lang, {"1"}},
          {"386 CPU", {"1"}},
          {info, {"Enter"}},
          {drive, {"e"}},
          {"\\kavrin", {"C-y", "\\old", "Enter"}},
          {"(u/a/Q)", {"u"}}},
         3,
         "Unable to install \"E:\\old\\kavrin\"! Error no 19: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstallerRun run(c.env);
        ASSERT_TRUE(run.started());
        write_file(run.c("file"), "a file");
        testutil::make_dirs(run.drive('e') + "/old");
        write_file(run.drive('e') + "/old/kavrin", "old program");
        write_file(run.drive('e') + "/old/kavrin.cfg", "old cfg");
        testutil::make_dirs(run.drive('e') + "/full");
        write_file(run.drive('e') + "/full/a", "a");
        write_file(run.drive('e') + "/full/b", "b");
        for (const auto& [screen, keys] : c.steps) run.answer(screen, keys);
        EXPECT_EQ(run.exit_code(), c.code);
        const std::string pane = run.screen();
        EXPECT_NE(pane.find(c.shown), std::string::npos) << pane;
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
        EXPECT_TRUE(read_file(run.drive('e') + "/old/kavrin.cfg") == "old cfg" ||
                    read_file(run.drive('e') + "/old/kavrin.cf0") == "old cfg");
    }
}

}  // namespace
