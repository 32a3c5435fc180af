// The field editor with keys queued on the console: what each key does to the text,
// how editing ends, scrolling with its marker, full texts and a refusing recheck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/fieldedit.h"
#include "platform/console.h"
#include "platform/dosmem.h"

namespace {

using install::edit_field;
using install::path_char_filter;

// Keys as the console gives them: an extended key is 0 followed by its scan code.
constexpr int kEnter = 13, kEsc = 27, kTab = 9, kBackspace = 8, kCtrlY = 25;
const std::vector<int> kLeft = {0, 75}, kRight = {0, 77}, kHome = {0, 71}, kEnd = {0, 79},
                       kIns = {0, 82}, kDel = {0, 83}, kShiftTab = {0, 15};

class FieldEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::arena_init();
        con::init(con::Renderer::grid_only);
        ASSERT_EQ(window.open(5, 14, 70, 5, 0), 0);
        window.print("\n ");
    }
    void TearDown() override { window.close(); }

    // Queues keys: characters as they are, and the pairs of extended keys.
    void keys(const std::vector<std::vector<int>>& sequence) {
        for (const auto& k : sequence) {
            for (int c : k) con::push_key_for_test(c);
        }
    }
    std::string row(int y) {
        char buffer[80];
        return std::string(con::row_text_for_test(y, buffer));
    }

    kavrin::TextWindow window;
};

TEST_F(FieldEditTest, KeysEditThePresetPath) {
    struct Case {
        std::vector<std::vector<int>> keys;
        std::string text;  // the caller's text afterwards
        int result;
    };
    const std::vector<Case> cases = {
        {{{'d'}, {kEnter}}, "d", 0},                            // the first typed key replaces
        {{kEnd, {'x'}, {kEnter}}, "\\kavrinx", 0},              // End first keeps the preset
        {{kRight, {'x'}, {kTab}}, "\\xkavrin", -3},             // insert at the cursor; Tab
        {{kRight, kIns, {'x'}, kShiftTab}, "\\xavrin", -2},     // overwrite; Shift-Tab
        {{kEnd, kLeft, {kBackspace}, {kEnter}}, "\\kavrn", 0},  // Left, then Backspace
        {{{kBackspace}, {kEnter}}, "kavrin", 0},                // Backspace at the very start
        {{kEnd, kHome, kDel, {kEnter}}, "kavrin", 0},           // Home, Del
        {{{'d'}, {'i'}, {kEsc}}, "\\kavrin", 0},                // Esc keeps the caller's text
        {{{kCtrlY}, {'A'}, {0x8E}, {' '}, {'*'}, {kEnter}}, "a\x8E", 0},  // filtered typing
        {{{' '}, {kEnter}}, "", 0},  // a refused blank as first key still empties the preset
    };
    for (const Case& c : cases) {
        keys(c.keys);
        std::string text = "\\kavrin";
        EXPECT_EQ(edit_field(window, text, 80, 68, "", path_char_filter, nullptr), c.result);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(install::field_error(), 0);
        window.set_cursor(2, 2);
    }
}

TEST_F(FieldEditTest, LongTextsScrollBehindTheMarker) {
    const std::string long_text(70, 'a');
    std::string text = long_text + "bcdef";  // 75 characters, 67 visible
    keys({kEnd, {kEnter}});
    EXPECT_EQ(edit_field(window, text, 80, 68, "", nullptr, nullptr), 0);
    // Afterwards the field shows the start again with the more marker.
    EXPECT_EQ(row(16).substr(6, 68), std::string(67, 'a') + "+");

    // The end shown while editing: checked through a recheck that sees the screen.
    static std::string shown;
    keys({kEnd, {kEnter}});
    auto recheck = [](const std::string&) {
        char buffer[80];
        shown = std::string(con::row_text_for_test(16, buffer)).substr(6, 68);
        return 0;
    };
    (void)edit_field(window, text, 80, 68, "", nullptr, recheck);
    EXPECT_EQ(shown, std::string(62, 'a') + "bcdef+");
    EXPECT_EQ(window.cursor_x(), 2);  // the cursor back at the field start

    std::string short_text = "ab";
    keys({{kEnter}});
    (void)edit_field(window, short_text, 80, 68, "", nullptr, nullptr);
    EXPECT_EQ(row(16).substr(6, 68), "ab" + std::string(65, ' ') + "\xFE");
}

TEST_F(FieldEditTest, AFullTextTakesNoMoreCharacters) {
    struct Case {
        std::vector<std::vector<int>> keys;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{kEnd, {'x'}, {kEnter}}, "abcd"},                // insert mode: refused
        {{kHome, {'x'}, {kEnter}}, "abcd"},               // inside the text too
        {{kHome, kIns, {'x'}, {'y'}, {kEnter}}, "xycd"},  // overwrite inside the text
        {{kEnd, kIns, {'x'}, {kEnter}}, "abcd"},          // but not at its end
    };
    for (const Case& c : cases) {
        keys(c.keys);
        std::string text = "abcd";
        (void)edit_field(window, text, 5, 10, "", nullptr, nullptr);
        EXPECT_EQ(text, c.text);
        window.set_cursor(2, 2);
    }
    // A set of allowed characters refuses the others.
    keys({{kCtrlY}, {'1'}, {'x'}, {'2'}, {kEnter}});
    std::string digits = "0";
    (void)edit_field(window, digits, 5, 10, "0123456789", nullptr, nullptr);
    EXPECT_EQ(digits, "12");
}

TEST_F(FieldEditTest, ARefusingRecheckKeepsTheUserInTheField) {
    static int checks = 0;
    checks = 0;
    auto recheck = [](const std::string& text) {
        ++checks;
        return text == "bad" ? 1 : 0;
    };
    keys({{'b'}, {'a'}, {'d'}, {kEnter}, kEnd, {'!'}, {kEnter}});
    std::string text = "\\kavrin";
    EXPECT_EQ(edit_field(window, text, 80, 68, "", nullptr, recheck), 0);
    EXPECT_EQ(text, "bad!");
    EXPECT_EQ(checks, 2);
}

TEST(CharFilters, PathCharacters) {
    struct Case {
        int key;
        int path;
        int alnum;
    };
    const std::vector<Case> cases = {
        {'A', 'a', 'A'}, {'z', 'z', 'z'}, {'7', '7', '7'}, {'\\', '\\', 0},
        {'.', '.', 0},   {' ', -1, 0},    {'*', -1, 0},    {';', -1, 0},
        {0x84, 0x84, 0}, {0xE1, 0xE1, 0}, {0x82, -1, 0},   {13, 13, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(install::path_char_filter(c.key), c.path) << c.key;
        EXPECT_EQ(install::alnum_char_filter(c.key), c.alnum) << c.key;
    }
    EXPECT_EQ(install::path_list_char_filter(';'), ';');
}

}  // namespace
