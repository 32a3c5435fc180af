// Tests of the template engine: area sections from templates with their tokens, the
// file lines of an area, outputs with header, footer and information files.
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <string>
#include <vector>

#include "filebase/template.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "runtime/runend.h"
#include "support/capture.h"
#include "support/program_home.h"
#include "support/testutil.h"
#include "text/textcase.h"

namespace kavrin {
namespace {

using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

constexpr int32_t kToday = 8464;     // Friday, 5 March 1993
// With kToday counted in days since 1970, as add() shows by handing day * kSecondsPerDay to
// gmtime_r, the day begins at 8464 * 86400 = 731289600; kNow is 50829 seconds later, which is
// 14:07:09, the value the $ token prints.
constexpr int64_t kNow = 731340429;  // that day, 14:07:09 UTC
constexpr int32_t kSecondsPerDay = 86400;

// The tail of the warning logged when a section has no "~!"; the tests expect it right after the
// template path, once for each section written.
const char kWarning[] = ": Token \"~!\" should be defined. Appended area automatically.\n";

std::string blanks(size_t n) {
    return std::string(n, ' ');
}

// The text of a DOS text file: CR LF as LF.
std::string from_dos(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Drops a CR only where an LF follows it, so a lone CR in the output would still show in
        // the comparison.
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    return text;
}

// An area with a few files, its configuration and an output directory.
class TemplateTest : public ::testing::Test {
  protected:
    TemplateTest() {
        // Every write_output in a test sees the same clock, so the time and date tokens print
        // fixed values.
        dos::set_now_for_test(kNow);
        // The table reads its entries and description pool from the fixture's vectors, which live
        // as long as the fixture.
        table.file = files.data();
        table.pool = pool.data();

        // With width 9 a date prints as eight characters and a blank, the form of the % token
        // value and of the date column in the file lines.
        cfg.system_cfg.date_format = "d-m-y";
        cfg.system_cfg.date_width = 9;
        cfg.system_cfg.time_format = "%H:%M:%S ";
        // The board type feeds board_profile in form_of; AreaFileLinesBehindTheHeaderPrefix
        // switches it to BoardType::robobbs to change the area-file form.
        cfg.system_cfg.bbs_type = BoardType::superbbs;
        // Files up to seven days before kToday count as new in lists: NEW.ZIP (0 days) and
        // EDGE.ZIP (7) get the mark, OLD.ZIP (8) does not.
        cfg.list_cfg.max_days = 7;
        // Printed in the size column for entries whose size is kMissingMarker, as GONE.ZIP shows.
        cfg.list_cfg.missing_file = "<missing>";

        // Number and name feed the # and A tokens and the default list head "*** Area no 7:
        // "Utilities" ***".
        area.number = 7;
        area.name = "Utilities";
    }
    // Passes -1 to set_now_for_test when each test ends, pairing with the kNow set in the
    // constructor.
    ~TemplateTest() override { dos::set_now_for_test(-1); }

    // Appends an entry at table.count, stamped at midnight UTC of `day`, and stores the
    // description in the pool at pool_used; callers keep within kMaxFiles entries and kPoolSize
    // pool bytes.
    void add(const char* name, uint32_t size, int32_t day, const char* descr, uint16_t flags = 0) {
        FileEntry& e = files[static_cast<size_t>(table.count++)];
        // snprintf cuts a name that is too long to fit the field and ends it with a zero.
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.size = size;
        e.mtime = day * kSecondsPerDay;
        e.flags = flags;
        std::time_t t = e.mtime;
        // gmtime_r reads the time as UTC, so the date fields agree with mtime whatever the host
        // time zone; tm_mon stays 0-based and tm_year counts from 1900, as gmtime gives them.
        std::tm tm{};
        gmtime_r(&t, &tm);
        e.tm.mday = static_cast<int16_t>(tm.tm_mday);
        e.tm.mon = static_cast<int16_t>(tm.tm_mon);
        e.tm.year = static_cast<int16_t>(tm.tm_year);
        e.tm.wday = static_cast<int16_t>(tm.tm_wday);
        // The description is found by its offset into the pool, kept in 16 bits.
        e.descr = static_cast<uint16_t>(table.pool_used);
        std::string text = descr;
        std::copy(text.begin(), text.end(), pool.begin() + table.pool_used);
        // The extra byte skips one zero of the zero-filled pool, and that zero ends the
        // description.
        table.pool_used += static_cast<uint32_t>(text.size() + 1);
    }
    // A comment is an entry with no name, the missing marker as its size and the comment flags;
    // its text lives in the description.
    void add_comment(const char* text) { add("", kMissingMarker, 0, text, kCommentFlags); }
    // The caller fills the index in area-file order before each section.
    void fill_index() {
        // Clears pointers left from the previous section, which may have been sorted, so each
        // section starts in area-file order with a null after the last entry.
        index.fill(nullptr);
        for (int k = 0; k < table.count; ++k)
            index[static_cast<size_t>(k)] = &files[static_cast<size_t>(k)];
    }

    std::string path(const std::string& name) const { return dir / name; }
    // Writes the file and hands back its full path, for use in a definition or an expected
    // message.
    std::string make(const std::string& name, const std::string& text) {
        write_file(path(name), text);
        return path(name);
    }

    output_def list_def() {
        // A list with size and date columns on 79-character lines, its template read from
        // listarea.txt in the temporary directory.
        output_def def;
        def.kind = kKindList;
        def.area_template = path("listarea.txt");
        def.format.line_format = kShowSize | kShowDate;
        def.format.line_len = 79;
        return def;
    }
    output_def message_def() {
        // Same line format as a list; only the kind and the template differ, so behaviour that
        // belongs to lists, such as the new-file mark, shows by comparing the two.
        output_def def = list_def();
        def.kind = kKindMessage;
        def.area_template = path("msgarea.txt");
        return def;
    }

    // The form of the output `def`; an area file is written in `area_layout`.
    LineForm form_of(const output_def& def) {
        // The board profile is taken from cfg at each call, so a change of bbs_type between writes
        // takes effect.
        const BoardProfile board = board_profile(cfg);
        // Lists and messages get their form from the line format and the fixture's layout; an area
        // file uses a copy of area_layout with the output's format, which leaves the fixture's
        // layout unchanged.
        if (def.kind != kKindAreaFile)
            return line_form(cfg, board, def.kind, def.format, area_layout);
        AreaFileLayout layout = area_layout;
        layout.format = def.format;
        return area_file_form(cfg, board, layout, area);
    }

    // Writes an output with `sections` sections of the area; its text with LF ends.
    std::string write_output(const output_def& def, int sections = 1, std::string_view headers = "",
                             std::string_view footers = "") {
        const std::string out_path = path("OUT.TXT");
        // The headers string is a comma-separated list of files; when it is not empty it is used
        // instead of def.header_files, as HeaderAndFooterFiles shows.
        std::unique_ptr<dos::ReplaceFile> out = open_output(out_path, def, headers);
        EXPECT_TRUE(out);
        // On a failed open the test fails through the comparison instead of dereferencing a null
        // pointer.
        if (!out) return {};
        // Each section gets a fresh index and AreaSection, but buffers is shared, so a template
        // found missing stays remembered across sections and calls.
        for (int k = 0; k < sections; ++k) {
            fill_index();
            AreaSection section{cfg, area, table, index, kToday, buffers};
            write_area_section(out->file(), out_path, def, form_of(def), section);
        }
        // close_output takes the pointer by reference and leaves it empty, as the next line
        // checks.
        close_output(out, out_path, def, footers, cfg);
        EXPECT_FALSE(out);
        // The output is DOS text; from_dos turns its CR LF pairs into LF for the comparisons.
        return from_dos(read_file(out_path));
    }

    // Collects what the run logs; the text grows over a test, so checks compare against the log
    // from before the step plus the new part.
    testutil::OutputCapture capture;
    Config cfg;
    testutil::TempDir dir;
    std::vector<FileEntry> files = std::vector<FileEntry>(kMaxFiles);
    std::vector<char> pool = std::vector<char>(kPoolSize);
    FileTable table;
    FileIndex index{};
    AreaEntry area;
    AreaFileLayout area_layout;  // no continuation mark, no header prefix
    // Shared by all sections of a test; among other things it holds the set of templates found
    // missing.
    TemplateBuffers buffers;
};

// The one file of most tests, as a message or list line.
const char kFooLine[] = "FOO.ZIP         12345 05-03-93 Foo tool\n";

TEST_F(TemplateTest, TokensInBothForms) {
    area.second_number = 3;
    area.level = 100;
    area.counters.size = 5000000;
    area.counters.files = 12;
    area.counters.rated = 15;
    area.counters.downloads = 42;
    area.counters.new_files = 3;
    area.counters.new_size = 3000;
    area.request_long = "Requests welcome";
    area.request_short = "Req ok";
    struct Case {
        char token;
        std::string value;
    };
    // Each token must give the same value in upper and lower case. A pads the nine letters of
    // "Utilities" with 31 blanks to 40, B aligns them right in 40, and R pads "Req ok" to 10. The
    // 5000000 bytes give S as 4882, which matches 5000000 / 1024 with the fraction dropped. X, ~
    // and a blank are no tokens and stay as written.
    const Case cases[] = {
        {'#', "  7"},
        {'+', "  3"},
        {'$', "14:07:09 "},
        {'%', "05-03-93 "},
        {'A', "Utilities" + blanks(31)},
        {'B', blanks(31) + "Utilities"},
        {'D', "  42"},
        {'F', "   12"},
        {'G', "   15"},
        {'L', "       100"},
        {'M', "     4"},
        {'N', "   3"},
        {'O', "     2"},
        {'R', "Req ok    "},
        {'S', "  4882"},
        {'T', blanks(31) + "Requests welcome"},
        {'X', "~X"},
        {'~', "~~"},
        {' ', "~ "},
    };
    const output_def def = message_def();
    for (const Case& c : cases) {
        for (char token : {c.token, static_cast<char>(std::tolower(c.token))}) {
            // Brackets around the token show its padding; with no files added, ~! itself writes
            // nothing.
            make("msgarea.txt", std::string("HEADSTART\n~!\n[~") + token + "]\nHEADEND\n");
            std::string value = c.value;
            // An expected value that starts with ~ is copied as written, so its second character
            // takes the case of the token under test, as in "~x".
            if (value[0] == '~') value[1] = token;
            EXPECT_EQ(write_output(def), "[" + value + "]\n") << token;
        }
    }
    // Each template holds ~!, so no warning is logged.
    EXPECT_EQ(capture.logged(), "");
}

TEST_F(TemplateTest, TextsAreArgumentsCutToTheirWidths) {
    // Texts are written as given, not used as format strings, so the % sequences stay and only the
    // width cuts: the 46-character name loses its last six characters, " Sysop".
    area.name = "100% %s %n Tools and Utilities for Every Sysop";  // 46 characters
    area.request_short = "Requests %d welcome";
    // A tilde at the end of a line is no token and is kept.
    make("msgarea.txt", "HEADSTART\n~!\n~A|\n~B|\n~R|\nend ~\nHEADEND\n");
    EXPECT_EQ(write_output(message_def()),
              "100% %s %n Tools and Utilities for Every|\n"
              "100% %s %n Tools and Utilities for Every|\n"
              "Requests %|\n"
              "end ~\n");
}

TEST_F(TemplateTest, LongRequestTextCentredOnTheLineWidth) {
    struct Case {
        int line_len;
        std::string text;
        std::string expected;
    };
    // T centres the text with (width - length) / 2 leading blanks: 79 gives (79 - 16) / 2 = 31, 19
    // gives 1, 17 gives 0, and widths at or below the length add none; an empty text on width 10
    // prints five blanks.
    const Case cases[] = {
        {79, "Requests welcome", blanks(31) + "Requests welcome"},
        {19, "Requests welcome", " Requests welcome"},
        {17, "Requests welcome", "Requests welcome"},
        {16, "Requests welcome", "Requests welcome"},
        {10, "Requests welcome", "Requests welcome"},
        {0, "Requests welcome", "Requests welcome"},
        {10, "", blanks(5)},
    };
    make("msgarea.txt", "HEADSTART\n~!\n~T|\nHEADEND\n");
    for (const Case& c : cases) {
        output_def def = message_def();
        def.format.line_len = c.line_len;
        area.request_long = c.text;
        EXPECT_EQ(write_output(def), c.expected + "|\n") << c.line_len << " " << c.text;
    }
}

TEST_F(TemplateTest, SectionBetweenHeadstartAndHeadend) {
    add("FOO.ZIP", 12345, kToday, "Foo tool");
    struct Case {
        const char* name;
        std::string templ;
        std::string expected;
        bool warned;
    };
    // The section runs from a line that is exactly HEADSTART after trimming, in any case, to the
    // first line holding HEADEND anywhere, or to the end of the template; lines in between are
    // written with trailing whitespace removed.
    const Case cases[] = {
        {"text outside the section is not written",
         "Intro ~# text\nHEADSTART\nArea ~#: ~A\n~!\nHEADEND\nTrailer\n",
         "Area   7: Utilities" + blanks(31) + "\n" + kFooLine, false},
        {"HEADSTART trimmed in any case; no HEADEND runs to the end",
         "  headstart \t\nTop\n~!\nBottom\n", std::string("Top\n") + kFooLine + "Bottom\n", false},
        {"HEADEND anywhere in a line ends the section",
         "HEADSTART\nTop\n~!\nThe end: xHeadEndx\nAfter\n", std::string("Top\n") + kFooLine, false},
        {"HEADSTART with other text on the line starts nothing",
         "HEADSTART here\nHEADSTART\nTop\n~!\nHEADEND\n", std::string("Top\n") + kFooLine, false},
        {"trailing whitespace goes, empty lines and a later HEADSTART stay",
         "HEADSTART\n  Top \t \n\n~!\nHEADSTART\nHEADEND",
         std::string("  Top\n\n") + kFooLine + "HEADSTART\n", false},
        {"the character after ~! is dropped", "HEADSTART\nFiles: ~!X more\nHEADEND\n",
         std::string("Files: ") + kFooLine + " more\n", false},
        {"without ~! the file lines follow the section", "HEADSTART\nNo file lines here\nHEADEND\n",
         std::string("No file lines here\n") + kFooLine, true},
        {"without HEADSTART the section is empty", "Area ~A\n~!\n", kFooLine, true},
        {"an empty template", "", kFooLine, true},
    };
    const output_def def = message_def();
    for (const Case& c : cases) {
        // The log from before the case, so that each case checks only what it adds.
        const std::string log_before = capture.logged();
        make("msgarea.txt", c.templ);
        EXPECT_EQ(write_output(def), c.expected) << c.name;
        // A warning is expected whenever the section has no ~!, including an empty template or one
        // without HEADSTART; it starts with the template path.
        const std::string warning = c.warned ? def.area_template + kWarning : "";
        EXPECT_EQ(capture.logged(), log_before + warning) << c.name;
    }
}

TEST_F(TemplateTest, ListSectionsWithoutFileLinesTokenOrTemplate) {
    add("FOO.ZIP", 12345, kToday - 30, "Foo tool");
    // Thirty days old, beyond max_days, so the list line carries no new mark.
    const std::string foo = "FOO.ZIP         12345 03-02-93 Foo tool\n";
    const std::string head = "\n*** Area no 7: \"Utilities\" ***\n\n";
    const output_def def = list_def();

    // Without "~!": the section, the default head, the file lines; a warning per area.
    make("listarea.txt", "HEADSTART\nArea ~#\nHEADEND\n");
    // Two sections: each writes its template section, then the default head, then the file lines,
    // and logs its own warning.
    EXPECT_EQ(write_output(def, 2), "Area   7\n" + head + foo + "Area   7\n" + head + foo);
    EXPECT_EQ(capture.logged(), def.area_template + kWarning + def.area_template + kWarning);

    // Without the template: the default head and the file lines, no warning.
    std::remove(def.area_template.c_str());
    EXPECT_EQ(write_output(def, 2), head + foo + head + foo);
    EXPECT_EQ(capture.logged(), def.area_template + kWarning + def.area_template + kWarning);
    // A template missing at its first area is not looked for again in the run.
    make("listarea.txt", "HEADSTART\nArea ~#\nHEADEND\n");
    EXPECT_EQ(write_output(def, 1), head + foo);
    buffers.missing_templates.clear();  // the next run
    EXPECT_EQ(write_output(def, 1), "Area   7\n" + head + foo);
    std::remove(def.area_template.c_str());

    // A message or an area file without its template: the file lines alone.
    output_def message = message_def();
    // A template in a directory that does not exist counts as missing too.
    message.area_template = path("nodir/none.txt");
    EXPECT_EQ(write_output(message), foo);
    output_def area_file = message;
    area_file.kind = kKindAreaFile;
    area_file.format.line_format = 0;
    // With line_format 0 an area-file line holds only the name padded to 12, a blank and the
    // description.
    EXPECT_EQ(write_output(area_file), "FOO.ZIP      Foo tool\n");
}

// A warning names the template as reports name paths: a name the program joined onto a
// host directory, and a DOS path with the host path beside it, each spelt as on disk.
TEST_F(TemplateTest, WarningsNameTheTemplateAsTheHostHasIt) {
    add("FOO.ZIP", 12345, kToday - 30, "Foo tool");
    // KAVRIN_DRIVE_T set to the temporary directory lets the DOS path t:\msgarea.txt name a file
    // there, as the expected log shows.
    testutil::ScopedEnv drive("KAVRIN_DRIVE_T", dir.path().c_str());
    // Created with a spelling other than the one the definitions use; each warning must show this
    // spelling, as found on disk.
    const std::string on_disk = make("MsgArea.TXT", "HEADSTART\nNo file lines here\nHEADEND\n");
    struct Case {
        std::string area_template;
        std::string named;
    } const cases[] = {
        {dir.path() + "\\msgarea.txt", on_disk},
        {"t:\\msgarea.txt", "t:\\msgarea.txt (" + on_disk + ")"},
    };
    for (const Case& c : cases) {
        output_def def = message_def();
        def.area_template = c.area_template;
        const std::string log_before = capture.logged();
        write_output(def);
        // Compared without blanks: the log wraps the longer line.
        EXPECT_EQ(testutil::squeezed(capture.logged()),
                  testutil::squeezed(log_before + c.named + kWarning))
            << c.area_template;
    }
}

TEST_F(TemplateTest, AreaFileLinesBehindTheHeaderPrefix) {
    add_comment("=== Tools ===");
    add("FOO.ZIP", 12345, kToday, "Foo tool");
    // Template lines of an area file get this prefix; comment lines and file lines do not.
    area_layout.header_prefix = "!! ";
    output_def def;
    def.kind = kKindAreaFile;
    // Traced: the empty line and the blank-only line, once trimmed, become "!! "; in "No ~! prefix
    // ~a" the prefix goes before "No ", the comment and file lines follow, the blank after ~! is
    // dropped, and "prefix" with the name goes out without a prefix.
    def.area_template =
        make("filearea.txt", "HEADSTART\n\nArea ~A\n~!\n   \nNo ~! prefix ~a\nHEADEND\n");
    def.format.line_len = 79;
    const std::string name = "Utilities" + blanks(31);
    // Empty lines get the prefix too, so that the reader drops them with the rest.
    EXPECT_EQ(write_output(def),
              "!! \n"
              "!! Area " +
                  name +
                  "\n"
                  "=== Tools ===\n"
                  "FOO.ZIP      Foo tool\n"
                  "!! \n"
                  "No === Tools ===\n"
                  "FOO.ZIP      Foo tool\n"
                  "prefix " +
                  name + "\n");

    // RoboBBS area files have no template and no comment lines.
    cfg.system_cfg.bbs_type = BoardType::robobbs;
    // The same definition under BoardType::robobbs leaves out the comment entry and the template,
    // and logs nothing.
    EXPECT_EQ(write_output(def), "FOO.ZIP      Foo tool\n");
    EXPECT_EQ(capture.logged(), "");
}

TEST_F(TemplateTest, NewFilesMarkedInListsOnly) {
    add("NEW.ZIP", 100, kToday, "Dated today");
    add("EDGE.ZIP", 200, kToday - 7, "Seven days old");
    add("OLD.ZIP", 300, kToday - 8, "Eight days old");
    add("FUTURE.ZIP", 400, kToday + 1, "Dated tomorrow");
    add("GONE.ZIP", kMissingMarker, kToday, "Missing file");
    add_comment("--- comment ---");
    add("A-B.ZIP", 500, kToday, "Tool - more text");
    make("listarea.txt", "HEADSTART\n~!\nHEADEND\n");
    make("msgarea.txt", "HEADSTART\n~!\nHEADEND\n");
    output_def list = list_def();
    list.format.eol_mark = "-";  // searched for in the description only
    output_def message = message_def();
    message.format.eol_mark = "-";

    // In lists a new file gets * in place of the blank before its description; FUTURE.ZIP, dated
    // tomorrow, and the missing GONE.ZIP get none, and A-B.ZIP's description ends at the mark with
    // its trailing blank gone.
    EXPECT_EQ(write_output(list),
              "NEW.ZIP           100 05-03-93*Dated today\n"
              "EDGE.ZIP          200 26-02-93*Seven days old\n"
              "OLD.ZIP           300 25-02-93 Eight days old\n"
              "FUTURE.ZIP        400 06-03-93 Dated tomorrow\n"
              "GONE.ZIP     <missing>         Missing file\n"
              "--- comment ---\n"
              "A-B.ZIP           500 05-03-93*Tool\n");
    // Messages cut the description at the mark too, but mark no file as new.
    EXPECT_EQ(write_output(message),
              "NEW.ZIP           100 05-03-93 Dated today\n"
              "EDGE.ZIP          200 26-02-93 Seven days old\n"
              "OLD.ZIP           300 25-02-93 Eight days old\n"
              "FUTURE.ZIP        400 06-03-93 Dated tomorrow\n"
              "GONE.ZIP     <missing>         Missing file\n"
              "--- comment ---\n"
              "A-B.ZIP           500 05-03-93 Tool\n");
}

TEST_F(TemplateTest, FileLinesSortedAndWrapped) {
    add("BBB.ZIP", 1, kToday - 1, "Second by name, dated yesterday");
    add("CCC.ZIP", 1, kToday - 2,
        "Taken from the archive: a description too long for one line of this width",
        kFlagDescrFromArchive);
    add("AAA.ZIP", 1, kToday - 3, "First by name");
    make("msgarea.txt", "HEADSTART\n~!\nHEADEND\n");
    output_def def = message_def();
    def.format.line_format = 0;
    def.format.line_len = 50;
    // Reverse alphabetical order puts CCC first; the 50-character width wraps its long
    // description, and the rest continues 13 blanks in, under the description column.
    def.order = kOrderAlpha;
    def.reverse = 1;
    const std::string wrapped = "CCC.ZIP      Taken from the archive: a description\n" +
                                blanks(13) + "too long for one line of this width\n";
    const std::string kept =
        "CCC.ZIP      Taken from the archive: a description too long for one line of\n" +
        blanks(13) + "this width\n";
    const std::string others =
        "BBB.ZIP      Second by name, dated yesterday\n"
        "AAA.ZIP      First by name\n";
    EXPECT_EQ(write_output(def), wrapped + others);
    cfg.maint_cfg.keep_diz = 1;  // archive descriptions are broken at 78 only
    EXPECT_EQ(write_output(def), kept + others);
}

TEST_F(TemplateTest, HeaderAndFooterFiles) {
    add("FOO.ZIP", 12345, kToday, "Foo tool");
    // Trailing blanks and tabs go from copied header lines, and a last line without a line end
    // gets one, as "Header two" shows.
    const std::string h1 = make("Head1.txt", "Header one  \t\nsecond line\n");
    const std::string h2 = make("head2.txt", "Header two");
    const std::string f1 = make("foot1.txt", "Footer one \n");
    make("msgarea.txt", "HEADSTART\n~!\nHEADEND\n");
    output_def def = message_def();
    def.header_files = h2;
    def.footer_files = f1;
    struct Case {
        std::string headers;
        std::string footers;
        std::string expected;
    };
    // Non-empty headers and footers replace the lists in def: items split at commas, blanks and
    // tabs around them trimmed, empty items skipped, a file named twice copied twice; a list of
    // only blanks and commas copies nothing.
    const Case cases[] = {
        {"", "", "Header two\n" + std::string(kFooLine) + "Footer one\n"},
        {" " + h1 + " ,\t" + h2 + " ", h1,
         "Header one\nsecond line\nHeader two\n" + std::string(kFooLine) +
             "Header one\nsecond line\n"},
        {h1 + ",," + h1 + ",", " ,",
         "Header one\nsecond line\nHeader one\nsecond line\n" + std::string(kFooLine)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write_output(def, 1, c.headers, c.footers), c.expected) << c.headers;
    }
    // Written as DOS text.
    EXPECT_EQ(read_file(path("OUT.TXT")),
              "Header one\r\nsecond line\r\nHeader one\r\nsecond line\r\n"
              "FOO.ZIP         12345 05-03-93 Foo tool\r\n");

    // Lists configured empty copy nothing.
    def.header_files.clear();
    // Empty lists in def together with empty arguments copy no header or footer.
    def.footer_files.clear();
    EXPECT_EQ(write_output(def), kFooLine);
    EXPECT_EQ(capture.logged(), "");
}

TEST_F(TemplateTest, EmptyPathOpensNothing) {
    output_def def = list_def();
    def.header_files = path("missing.txt");
    def.footer_files = path("missing.txt");
    // An empty output path opens nothing: open_output gives null without ending the run over the
    // missing header, and close_output leaves the null pointer as it is.
    std::unique_ptr<dos::ReplaceFile> out = open_output("", def, "");
    EXPECT_FALSE(out);
    close_output(out, "", def, "", cfg);
    EXPECT_FALSE(out);
}

TEST_F(TemplateTest, InfoFileAppendedToListsWithAppendInfo) {
    add("FOO.ZIP", 12345, kToday, "Foo tool");
    make("listarea.txt", "HEADSTART\n~!\nHEADEND\n");
    make("msgarea.txt", "HEADSTART\n~!\nHEADEND\n");
    const std::string info = make("info.txt", "Info line  \n\nlast line ");
    const std::string footer = make("footer.txt", "Footer\n");
    struct Case {
        int kind;
        int append_info;
        std::string info_file;
        bool appended;
    };
    // The info file follows the footer only for a list with append_info set and an info file
    // named; a message does not get it.
    const Case cases[] = {
        {kKindList, 1, info, true},
        {kKindList, 0, info, false},
        {kKindList, 1, "", false},
        {kKindMessage, 1, info, false},
    };
    for (const Case& c : cases) {
        output_def def = c.kind == kKindList ? list_def() : message_def();
        def.footer_files = footer;
        cfg.list_cfg.append_info = c.append_info;
        cfg.list_cfg.info_file = c.info_file;
        // Lines of the info file are copied unchanged, each with the line end it had.
        const std::string line =
            c.kind == kKindList ? "FOO.ZIP         12345 05-03-93*Foo tool\n" : kFooLine;
        // Unlike header lines, info lines keep their trailing blanks, and the last line gets no
        // added line end.
        EXPECT_EQ(write_output(def),
                  line + "Footer\n" + (c.appended ? "Info line  \n\nlast line " : ""))
            << c.kind << " " << c.append_info << " " << c.info_file;
    }
}

TEST_F(TemplateTest, LongLinesCutAndReported) {
    // 260 characters: lines longer than 255 are cut to 255, and each cut is logged with the file's
    // path in quotes.
    const std::string long_line = std::string(255, 'a') + "bbbbb";
    const std::string header = make("header.txt", long_line + "\nnext\n");
    const std::string footer = make("footer.txt", "Footer\n");
    const std::string info = make("info.txt", long_line + "\n" + long_line);
    cfg.list_cfg.append_info = 1;
    cfg.list_cfg.info_file = info;
    output_def def = list_def();
    def.footer_files = footer;
    // The cut also drops the ~# at the end of this template line, so no area number is written.
    make("listarea.txt", "HEADSTART\n~!\n" + long_line + "~#\nHEADEND\n");
    const std::string cut = std::string(255, 'a');
    // The header line, the template line and both info lines come out cut; "next" and the footer
    // pass unchanged.
    EXPECT_EQ(write_output(def, 1, header),
              cut + "\nnext\n" + cut + "\nFooter\n" + cut + "\n" + cut);
    EXPECT_EQ(capture.logged(), "\"" + header + "\": Line too long - truncated!\n" + "\"" +
                                    def.area_template + "\": Line too long - truncated!\n" + "\"" +
                                    info + "\": Line too long - truncated!\n" + "\"" + info +
                                    "\": Line too long - truncated!\n");
}

TEST_F(TemplateTest, FilesThatCannotBeOpenedEndTheRun) {
    // An existing output that each failing case must leave as it was.
    make("OUT.TXT", "old list\n");
    make("listarea.txt", "HEADSTART\n~!\nHEADEND\n");
    const std::string missing = path("NoSuch.TXT");
    struct Case {
        const char* name;
        std::string out_path;
        std::string headers, footers, info;
        std::string text;
    };
    // A missing file gives DOS error 2 and a missing directory error 3; each ends the run by
    // throwing RunEnd at error level with this text.
    const Case cases[] = {
        {"header", path("OUT.TXT"), missing, "", "",
         "Can't open \"" + missing + "\"! Error no 2: No such file or directory."},
        {"footer", path("OUT.TXT"), "", missing, "",
         "Can't open \"" + missing + "\"! Error no 2: No such file or directory."},
        {"info file", path("OUT.TXT"), "", "", missing,
         "Can't open \"" + missing + "\"! Error no 2: No such file or directory."},
        {"output", path("NoDir/LIST.TXT"), "", "", "",
         "Can't open \"" + path("NoDir/LIST.TXT") + "\"! Error no 3: Path not found."},
    };
    for (const Case& c : cases) {
        output_def def = list_def();
        def.header_files = c.headers;
        def.footer_files = c.footers;
        cfg.list_cfg.append_info = 1;
        cfg.list_cfg.info_file = c.info;
        // Which call throws depends on which file is missing, so the whole sequence sits in the
        // try; reaching its end is a failure.
        try {
            std::unique_ptr<dos::ReplaceFile> out = open_output(c.out_path, def, "");
            fill_index();
            AreaSection section{cfg, area, table, index, kToday, buffers};
            write_area_section(out->file(), c.out_path, def, form_of(def), section);
            close_output(out, c.out_path, def, "", cfg);
            ADD_FAILURE() << c.name << ": no end of the run";
        } catch (const RunEnd& end) {
            EXPECT_EQ(end.level, ExitLevel::error) << c.name;
            EXPECT_EQ(end.text, c.text) << c.name;
        }
        // The old output stays as it was.
        EXPECT_EQ(read_file(path("OUT.TXT")), "old list\n") << c.name;
    }
}

TEST_F(TemplateTest, LockedTemplateEndsTheRun) {
    output_def def = list_def();
    make("listarea.txt", "HEADSTART\n~!\nHEADEND\n");
    // A handle opened with deny_all on the template keeps the run from opening it, which gives DOS
    // error 5.
    std::unique_ptr<dos::DosFile> holder =
        dos::DosFile::open(def.area_template, "at", dos::ShareMode::deny_all).take();
    ASSERT_TRUE(holder);
    // The output itself opens; the failure comes only when the section reads its template.
    std::unique_ptr<dos::ReplaceFile> out = open_output(path("OUT.TXT"), def, "");
    fill_index();
    AreaSection section{cfg, area, table, index, kToday, buffers};
    try {
        write_area_section(out->file(), path("OUT.TXT"), def, form_of(def), section);
        ADD_FAILURE() << "no end of the run";
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.level, ExitLevel::error);
        EXPECT_EQ(end.text,
                  "Can't open \"" + def.area_template + "\"! Error no 5: Permission denied.");
    }
    out.reset();  // never finished: no output appears
    EXPECT_FALSE(file_exists(path("OUT.TXT")));
}

}  // namespace
}  // namespace kavrin
