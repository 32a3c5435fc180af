// Tests of the board types: keywords, completion from the environment, and the
// area-file layout of each type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "source/bbstype.h"

namespace kavrin {
namespace {

// Each test starts from a default SystemCfg and MaintCfg and from an environment without the four
// board variables that resolve_bbstype reads in the tests below.
class BoardType : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"SBBS", "QBBS", "PB", "RA"}) unsetenv(name);
    }
    // Clearing again after each test keeps a variable set with setenv from steering a later test
    // in the same process.
    void TearDown() override { SetUp(); }

    void resolve() { resolve_bbstype(system); }

    SystemCfg system;
    MaintCfg maint;
};

TEST_F(BoardType, Keywords) {
    struct Case {
        const char* text;
        int code;
        const char* upper;
    };
    // bbstype_of returns the board code and also upper-cases its argument in place. An unknown
    // keyword, the empty string and a keyword with a trailing blank all give 0 but are still
    // upper-cased, so a keyword must match exactly, with no trimming.
    const Case cases[] = {{"sbbs", 1, "SBBS"}, {"QBBS", 2, "QBBS"}, {"pb", 3, "PB"},
                          {"Ra", 4, "RA"},     {"rbbs", 5, "RBBS"}, {"wme", 6, "WME"},
                          {"wc3x", 7, "WC3X"}, {"WC3", 0, "WC3"},   {"", 0, ""},
                          {"RA ", 0, "RA "}};
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(bbstype_of(text), c.code) << c.text;
        EXPECT_EQ(text, c.upper);
    }
}

// With neither type configured, the one variable that is set supplies both types and the area-list
// path. The path comes back lower-cased with a backslash added: D:\QB becomes d:\qb\.
TEST_F(BoardType, NeitherConfiguredTakesTheEnvironment) {
    setenv("QBBS", "D:\\QB", 1);
    resolve();
    EXPECT_EQ(system.arealist_type, kBoardQuickBBS);
    EXPECT_EQ(system.bbs_type, kBoardQuickBBS);
    EXPECT_EQ(system.arealist_path, "d:\\qb\\");
}

// RA is set before SBBS, yet SBBS wins, so the variables are tried in a fixed order rather than
// the order they were set. A path that already ends in a slash gets no backslash.
TEST_F(BoardType, FirstVariableWins) {
    setenv("RA", "/ra", 1);
    setenv("SBBS", "/sbbs/", 1);
    resolve();
    EXPECT_EQ(system.arealist_type, kBoardSuperBBS);
    EXPECT_EQ(system.bbs_type, kBoardSuperBBS);
    EXPECT_EQ(system.arealist_path, "/sbbs/");
}

// With no variable and no type, both types default to SuperBBS and the configured path is kept as
// it is.
TEST_F(BoardType, NothingAnywhereMeansSuperBBS) {
    system.arealist_path = "c:\\bbs\\";
    resolve();
    EXPECT_EQ(system.arealist_type, kBoardSuperBBS);
    EXPECT_EQ(system.bbs_type, kBoardSuperBBS);
    EXPECT_EQ(system.arealist_path, "c:\\bbs\\");
}

// A configured board type takes no path from an unrelated variable such as RA. The area-list type
// follows the board type, and the path stays empty.
TEST_F(BoardType, BoardTypeWithoutAnEnvironmentVariable) {
    setenv("RA", "/ra", 1);
    system.bbs_type = kBoardWME;
    resolve();
    EXPECT_EQ(system.arealist_type, kBoardWME);
    EXPECT_EQ(system.bbs_type, kBoardWME);
    EXPECT_EQ(system.arealist_path, "");
}

// Only the area-list type is configured, so its own variable supplies the path: /RA becomes /ra\.
// The board type still comes from the first set variable, and PB is tried before RA.
TEST_F(BoardType, AreaListTypeConfigured) {
    setenv("RA", "/RA", 1);
    setenv("PB", "/pb", 1);
    system.arealist_type = kBoardRemoteAccess;
    resolve();
    EXPECT_EQ(system.arealist_path, "/ra\\");
    EXPECT_EQ(system.bbs_type, kBoardProBoard);  // the first variable that is set
}

// A configured path survives both when the types come from the environment and when the area-list
// type is configured. The second half starts again from a fresh SystemCfg.
TEST_F(BoardType, ConfiguredPathIsNeverReplaced) {
    setenv("QBBS", "/qb", 1);
    system.arealist_path = "d:\\mine\\";
    resolve();
    EXPECT_EQ(system.arealist_path, "d:\\mine\\");
    system = SystemCfg();
    system.arealist_type = kBoardQuickBBS;
    system.arealist_path = "d:\\mine\\";
    resolve();
    EXPECT_EQ(system.arealist_path, "d:\\mine\\");
}

// A variable that is set counts even when empty; its empty value does not become
// the root directory. A value too long for a path is kept whole for the check to
// report.
TEST_F(BoardType, EmptyAndOverlongValues) {
    // PB is defined but empty, which still selects ProBoard, while the path stays empty rather
    // than becoming a lone backslash.
    setenv("PB", "", 1);
    resolve();
    EXPECT_EQ(system.arealist_type, kBoardProBoard);
    EXPECT_EQ(system.arealist_path, "");

    system = SystemCfg();
    // The value is 91 characters long, and the expected path is that value plus one backslash, 92
    // characters with nothing cut.
    const std::string long_value = "/" + std::string(90, 'p');
    setenv("PB", long_value.c_str(), 1);
    resolve();
    EXPECT_EQ(system.arealist_path, long_value + "\\");
}

TEST_F(BoardType, AreaFileLayouts) {
    struct Case {
        int type;
        int line_len, indent;
        const char* prefix;
        char continuation;
    };
    // Each row gives the type code, line length, indent, header prefix and continuation character.
    // Codes 0 and 9 lie outside 1..7 and get the same values as code 1.
    const Case cases[] = {
        {1, 57, 34, " \b", ' '}, {2, 57, 34, " \b", ' '}, {3, 63, 29, "\b", '+'},
        {4, 59, 31, " \b", ' '}, {5, 57, 34, " \b", 0},   {6, 43, 0, " \b", '\r'},
        {7, 57, 0, " \b", '\r'}, {0, 57, 34, " \b", ' '}, {9, 57, 34, " \b", ' '},
    };
    for (const Case& c : cases) {
        MaintCfg m;
        // auto_wrap 2 gives the rows above. With auto_wrap 0 below, ProBoard's line length changes
        // from 63 to 78 while its indent stays 29.
        m.auto_wrap = 2;
        m.long_descr_mark = ' ';
        const AreaFileLayout layout = area_file_layout(m, c.type, m.output.format);
        EXPECT_EQ(layout.format.line_len, c.line_len) << c.type;
        EXPECT_EQ(layout.format.indent, c.indent) << c.type;
        EXPECT_EQ(layout.header_marker, 8) << c.type;
        EXPECT_EQ(layout.header_prefix, c.prefix) << c.type;
        EXPECT_EQ(layout.continuation, c.continuation) << c.type;
        // Only code 5 fits the download counter. Codes 6 and 7 replace the configured mark with a
        // carriage return.
        EXPECT_EQ(layout.format.dl_counter, c.type == 5 ? kCounterFit : kCounterIgnore);
        EXPECT_EQ(layout.long_descr_mark, (c.type == 6 || c.type == 7) ? '\r' : ' ') << c.type;
    }
    MaintCfg none;
    none.auto_wrap = 0;
    const AreaFileLayout unwrapped = area_file_layout(none, kBoardProBoard, none.output.format);
    EXPECT_EQ(unwrapped.format.line_len, 78);
    EXPECT_EQ(unwrapped.format.indent, 29);
}

// The board's own area file and the extra area file each get their board type's row;
// the extra file keeps the board's counter mode, and only the board's own file takes a
// width the configuration forces. The configuration stays as it was.
TEST_F(BoardType, BoardAndExtraAreaFileLayouts) {
    struct Case {
        int board, extra, counter, forced_len;
        char mark;
        int board_len, board_counter;
        char board_mark;
        int extra_len, extra_counter;
        char extra_mark;
    };
    // The fourth case has a RoboBBS board that fits the counter, and its SuperBBS extra file
    // inherits that mode. The fifth shows a RoboBBS extra file fitting while the board keeps
    // kCounterStrip. The last shows the forced 78 reaching only the ProBoard file, while the
    // RemoteAccess extra file keeps 59.
    const Case cases[] = {
        {kBoardSuperBBS, kBoardWME, kCounterIgnore, 0, '|', 57, kCounterIgnore, '|', 43,
         kCounterIgnore, '\r'},
        {kBoardWME, kBoardSuperBBS, kCounterStrip, 0, '|', 43, kCounterStrip, '\r', 57,
         kCounterStrip, '|'},
        {kBoardWC3, kBoardQuickBBS, kCounterIgnore, 0, '\0', 57, kCounterIgnore, '\r', 57,
         kCounterIgnore, '\0'},
        {kBoardRoboBBS, kBoardSuperBBS, kCounterIgnore, 0, ' ', 57, kCounterFit, ' ', 57,
         kCounterFit, ' '},
        {kBoardSuperBBS, kBoardRoboBBS, kCounterStrip, 0, ' ', 57, kCounterStrip, ' ', 57,
         kCounterFit, ' '},
        {kBoardProBoard, kBoardRemoteAccess, kCounterIgnore, 78, '+', 78, kCounterIgnore, '+', 59,
         kCounterIgnore, '+'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.board) + " with extra " + std::to_string(c.extra));
        Config cfg;
        cfg.system_cfg.bbs_type = c.board;
        cfg.maint_cfg.extra_area_file_type = c.extra;
        cfg.maint_cfg.auto_wrap = 2;
        cfg.maint_cfg.long_descr_mark = c.mark;
        cfg.maint_cfg.output.format.dl_counter = c.counter;
        cfg.maint_cfg.output.format.line_len = c.forced_len;
        cfg.maint_cfg.output.format.eol_mark = "~";
        const AreaFileLayout board = board_area_file_layout(cfg);
        EXPECT_EQ(board.format.line_len, c.board_len);
        EXPECT_EQ(board.format.dl_counter, c.board_counter);
        EXPECT_EQ(board.long_descr_mark, c.board_mark);
        EXPECT_EQ(board.format.eol_mark, "~");
        const AreaFileLayout extra = extra_area_file_layout(cfg);
        EXPECT_EQ(extra.format.line_len, c.extra_len);
        EXPECT_EQ(extra.format.dl_counter, c.extra_counter);
        EXPECT_EQ(extra.long_descr_mark, c.extra_mark);
        EXPECT_EQ(extra.format.eol_mark, "~");
        // Both layouts are derived without writing back: the configuration's mark, counter mode
        // and line length are unchanged afterwards.
        EXPECT_EQ(cfg.maint_cfg.long_descr_mark, c.mark);
        EXPECT_EQ(cfg.maint_cfg.output.format.dl_counter, c.counter);
        EXPECT_EQ(cfg.maint_cfg.output.format.line_len, c.forced_len);
    }
}

// resolve_bbstype keeps the configured WME type, and board_area_file_layout then gives WME's
// 43-column line.
TEST_F(BoardType, ResolutionSetsTheLayout) {
    system.bbs_type = kBoardWME;
    maint.auto_wrap = 2;
    resolve();
    Config cfg;
    cfg.system_cfg = system;
    cfg.maint_cfg = maint;
    EXPECT_EQ(board_area_file_layout(cfg).format.line_len, 43);
}

}  // namespace
}  // namespace kavrin
