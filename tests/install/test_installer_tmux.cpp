// The installer on a real terminal (tmux, 80x25), installing from an installation
// archive made by the packaging script from the built programs (the dialogue's every
// path is tested in process, in test_installer.cpp). Every drive letter
// maps into the test's own directory, so "C:\kavrin" is <dir>/c/kavrin.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "install_package.h"
#include "support/testutil.h"
#include "support/tmux.h"

namespace {

using testutil::read_file;

using installtest::Package;

// One run of the installer in tmux, with the drives mapped below drives().
class InstallerRun {
  public:
    explicit InstallerRun(const std::vector<std::string>& env = {})
        : tmux_("kavrin-install" + std::to_string(++runs_)) {
        std::vector<std::string> args = {
            "new-session", "-d", "-s", "t",  "-x",
            "80",          "-y", "25", "-c", Package::of_the_builds().dir()};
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

    // Waits for `text` on the screen, then sends the keys.
    std::string answer(const std::string& text, const std::vector<std::string>& keys) {
        std::string pane = tmux_.capture_until(text, true);
        EXPECT_NE(pane.find(text), std::string::npos) << pane;
        tmux_.send_keys(keys);
        return pane;
    }
    // The exit code, once the installer has ended and the shell has written it whole
    // (-1 when it did not).
    int exit_code() {
        const std::string path = drives_ / "exit";
        if (!testutil::wait_for(testutil::kPatience, [&] {
                const std::string text = read_file(path);
                return !text.empty() && text.back() == '\n';
            })) {
            return -1;
        }
        return std::stoi(read_file(path));
    }
    std::string screen() { return tmux_.capture_until("", true); }
    // The screen with its colours and attributes, once `text` is on it.
    std::string styled_screen(const std::string& text) {
        tmux_.capture_until(text, true);
        return tmux_.capture_styled();
    }
    void keys(const std::vector<std::string>& keys) { tmux_.send_keys(keys); }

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
        ASSERT_TRUE(Package::of_the_builds().ok()) << Package::of_the_builds().output;
    }
};

bool is_executable(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
}

// Whether the first cell of `text` blinks on a screen captured with its attributes
// (SGR sequences, each line starting from the normal ones); false when it is not there.
bool blinks(const std::string& styled, const std::string& text) {
    const size_t at = styled.find(text);
    if (at == std::string::npos) return false;
    const size_t line = styled.rfind('\n', at);
    bool blink = false;
    for (size_t i = line == std::string::npos ? 0 : line + 1; i < at; ++i) {
        if (styled.compare(i, 2, "\x1b[") != 0) continue;
        const size_t end = styled.find('m', i);
        if (end == std::string::npos || end > at) break;
        std::vector<int> params;
        std::string field;
        for (size_t k = i + 2; k <= end; ++k) {
            if (k == end || styled[k] == ';') {
                params.push_back(field.empty() ? 0 : std::stoi(field));
                field.clear();
            } else {
                field += styled[k];
            }
        }
        for (size_t k = 0; k < params.size(); ++k) {
            if (params[k] == 38 || params[k] == 48) {
                k += params.size() > k + 1 && params[k + 1] == 2 ? 4 : 2;  // a colour's value
            } else if (params[k] == 0 || params[k] == 25) {
                blink = false;
            } else if (params[k] == 5) {
                blink = true;
            }
        }
        i = end;
    }
    return blink;
}

// From the start to the path field: language, build (when asked), information.
void to_path_field(InstallerRun& run, const std::string& language, const std::string& build,
                   const std::string& drive = "Enter") {
    run.answer("Please choose language:", {language});
    if (!build.empty()) run.answer("386 CPU", {build});
    run.answer("[ENTER]", {"Enter"});
    run.answer("(Default: \"C:\")", {drive});
}

// The terminal's keys reach the dialogue: the field editor's End, Left, Backspace,
// Right and Tab arrive as escape sequences and bytes; the German 80386 build is
// installed into the directory typed, and the installer's exit code is the shell's.
TEST_F(InstallerTest, AnInstallationOnARealTerminal) {
    InstallerRun run({"KAVRIN_CPU=386"});
    ASSERT_TRUE(run.started());
    to_path_field(run, "2", "2");
    run.answer("\\kavrin", {"End", "Left", "BSpace", "Right", "Tab"});
    run.answer("(j/N)", {"j"});
    run.answer("Installation beendet", {"Enter"});
    EXPECT_EQ(run.exit_code(), 0) << run.screen();
    EXPECT_EQ(testutil::names_in(run.c("kavrn")),
              (std::vector<std::string>{"kavrin", "kavrin.cfg", "kavrin.doc", "liesmich.txt",
                                        "supfiles"}));
    EXPECT_EQ(read_file(run.c("kavrn/kavrin")),
              read_file(Package::of_the_builds().builds() + "/kvr386-d"));
    EXPECT_TRUE(is_executable(run.c("kavrn/kavrin")));
}

// Only colours from 128 blink: the title of the build window (142, yellow on red)
// blinks, while the preset of the path field, shown selected in colour 112, does not.
TEST_F(InstallerTest, OnlyColoursFrom128Blink) {
    InstallerRun run({"KAVRIN_CPU=386"});
    ASSERT_TRUE(run.started());
    run.answer("Please choose language:", {"1"});
    const std::string build = run.styled_screen("386 CPU or better detected");
    EXPECT_TRUE(blinks(build, "386 CPU or better detected")) << build;
    EXPECT_FALSE(blinks(build, "1...Install 80286")) << build;
    run.keys({"2"});
    run.answer("[ENTER]", {"Enter"});
    run.answer("(Default: \"C:\")", {"Enter"});
    const std::string field = run.styled_screen("\\kavrin");
    EXPECT_NE(field.find("\\kavrin"), std::string::npos) << field;
    EXPECT_FALSE(blinks(field, "\\kavrin")) << field;
    run.keys({"Escape"});
    run.answer("(y/N)", {"n"});
    EXPECT_EQ(run.exit_code(), 2) << run.screen();
}

}  // namespace
