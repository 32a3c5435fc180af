// Area files: the text form, WME records and the WC3.x file database read as lines
// (records built byte by byte from their layouts), and the area file and the extra
// area file written back byte for byte.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/faults.h"
#include "runtime/output.h"
#include "support/area_fixture.h"
#include "support/boardbuild.h"
#include "support/bytes.h"

namespace kavrin {
namespace {

using testutil::Bytes;
using testutil::file_exists;
using testutil::names_in;
using testutil::read_file;
using testutil::write_file;

// Area-file records, built from their layouts.
std::string wme(std::string_view name, std::string_view text) {
    return boardbuild::wme_file(name, text);
}
using boardbuild::allfiles;

class AreaFiles : public AreaFixture {
  protected:
    // Every line the area file gives, as the reading of an area gets them.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        AreaFile file;
        if (!open_area_file(pass(), file)) return {"<not opened>"};
        std::string line;
        while (read_area_line(pass(), file, line)) out.push_back(line);
        close_area_file(file);
        return out;
    }
    size_t count_logged(const std::string& text) {
        const std::string all = capture.logged();
        size_t n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

    // The WC3.x board: "allfiles.dat" is the area file of every area.
    void use_allfiles(const std::string& contents) {
        set_type(BoardType::wc3);
        area().area_file = root + "lists\\allfiles.dat";
        write_area_file(contents);
    }
};

using Lines = std::vector<std::string>;

TEST_F(AreaFiles, TextLinesKeepAtMost1022Characters) {
    const std::string a1022(1022, 'a');
    const std::string a1023(1023, 'a');
    struct Case {
        const char* what;
        std::string contents;
        Lines lines;
        size_t warnings;
    };
    const Case cases[] = {
        {"1022 characters", a1022 + "\r\nnext\r\n", {a1022, "next"}, 0},
        {"1023 characters", a1023 + "\r\nnext\r\n", {a1022, "next"}, 1},
        {"1023 without a line end", a1023, {a1022}, 1},
        {"no final line end", "one\r\nlast line", {"one", "last line"}, 0},
        {"LF alone, a lone CR kept", "one\ntwo\rthree\r\n", {"one", "two\rthree"}, 0},
        {"Ctrl-Z ends the text", "one\r\n\x1Ahidden\r\n", {"one"}, 0},
    };
    const std::string warning =
        "\"" + testutil::slashed(area().area_file) + "\": Line too long - truncated!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = count_logged(warning);
        write_area_file(c.contents);
        EXPECT_EQ(lines(), c.lines);
        EXPECT_EQ(count_logged(warning) - before, c.warnings);
    }
}

TEST_F(AreaFiles, WmeRecordsReadAsLines) {
    set_type(BoardType::wme);
    area().area_file = root + "lists\\filearea.7";
    const std::string name22(22, 'N');
    const std::string text80(80, 'T');
    write_area_file(wme("FOO.ZIP", "Tool") + wme("", "ABC") + wme("", "") + wme(name22, text80) +
                    wme("END.ZIP", "").substr(0, 50));
    EXPECT_EQ(lines(), (Lines{"FOO.ZIP Tool", "+ABC", "", name22 + " " + text80, "END.ZIP "}));

    write_area_file(wme("FOO.ZIP", "Tool") + wme("", "more") + wme("BAR.ZIP", "Bar"));
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(dump(), "FOO.ZIP missing|Tool\\nmore\nBAR.ZIP missing|Bar\n");
}

TEST_F(AreaFiles, AllfilesRecordsOfTheAreaReadAsLines) {
    maint().counter_len = 2;
    // A name whose length byte says 200 ends at its field.
    std::string long_name = allfiles(7, "", 3, "Long");
    long_name[8] = char(200);
    long_name.replace(9, 39, std::string(39, 'L'));
    // A partial record at the end is no record.
    const std::string records =
        allfiles(7, "FOO.ZIP", 12, "Tool", "Joe") + allfiles(3, "BAR.ZIP", 1, "Bar") +
        allfiles(7, "DEL.ZIP", 0, "Deleted", "", 1) + allfiles(7, "BAZ.ZIP", 0, "Two\r\nlines") +
        long_name + std::string(100, '\0');
    use_allfiles(records);
    // The record's texts are an uploader's: a line break in them is a blank already.
    EXPECT_EQ(lines(), (Lines{"FOO.ZIP [12] Tool Uploader: Joe", "BAZ.ZIP [00] Two  lines",
                              std::string(39, 'L') + " [03] Long"}));
    area().number = 3;
    EXPECT_EQ(lines(), (Lines{"BAR.ZIP [01] Bar"}));
    area().number = 5;
    EXPECT_EQ(lines(), (Lines{}));

    // The database is only read: with AUTOCREATEAREAFILE it is opened in binary and
    // keeps every byte, a trailing Ctrl-Z too.
    maint().autocreate_area_file = 1;
    use_allfiles(records + "\x1A");
    area().number = 7;
    EXPECT_EQ(lines().size(), 3u);
    EXPECT_EQ(area_file_text(), records + "\x1A");
    ASSERT_EQ(read_area(), AreaRead::read);
    // The line break inside the record's description stays no break of the table's.
    EXPECT_EQ(dump(),
              "FOO.ZIP missing|[12] Tool Uploader: Joe\n"
              "BAZ.ZIP missing|[00] Two  lines\n"
              "# " +
                  std::string(39, 'L') + " [03] Long\n");
    update_area_file(pass());
    EXPECT_EQ(area_file_text(), records + "\x1A") << "never written";
}

TEST_F(AreaFiles, AllfilesIsIndexedOncePerRun) {
    const std::string first = allfiles(7, "FOO.ZIP", 1, "Foo");
    const std::string second = allfiles(3, "BAR.ZIP", 2, "Bar");
    use_allfiles(first + second);
    const std::string path = host(area().area_file);
    EXPECT_TRUE(dos::set_file_time(path, 1500000000));
    EXPECT_EQ(lines(), (Lines{"FOO.ZIP [01] Foo"}));

    // The same size and time: the index stands, records are read through it (a
    // record deleted in place since is passed over).
    write_file(path, first + allfiles(7, "BAR.ZIP", 2, "Bar"));
    EXPECT_TRUE(dos::set_file_time(path, 1500000000));
    EXPECT_EQ(lines(), (Lines{"FOO.ZIP [01] Foo"}));
    write_file(path, allfiles(7, "FOO.ZIP", 1, "Foo", "", 1) + allfiles(7, "BAR.ZIP", 2, "Bar"));
    EXPECT_TRUE(dos::set_file_time(path, 1500000000));
    EXPECT_EQ(lines(), (Lines{}));
    // A changed file is indexed again.
    write_file(path, first + allfiles(7, "BAR.ZIP", 2, "Bar"));
    EXPECT_TRUE(dos::set_file_time(path, 1500000001));
    EXPECT_EQ(lines(), (Lines{"FOO.ZIP [01] Foo", "BAR.ZIP [02] Bar"}));
}

TEST_F(AreaFiles, TheTextAreaFileIsRewrittenByteForByte) {
    disk_file("FOO.ZIP", 10);
    disk_file("bar.zip", 20);
    write_file(board / "filearea.txt", "Ignored\r\nHEADSTART\r\nArea ~# ~A\r\n~!\r\nHEADEND\r\n");
    maint().output.area_template = root + "filearea.txt";
    const std::string blanks34(34, ' ');
    write_area_file(dos_text({
        " \bOld header",
        "=== Utilities ===",
        "FOO.ZIP  Tool for foo",
        "+ second line",
        "BAR.ZIP      Bar",
        "GONE.ZIP Gone",
    }));
    ASSERT_EQ(read_area(), AreaRead::read);
    update_area_file(pass());
    const std::string expected = dos_text({
        " \bArea   7 Utilities" + std::string(31, ' '),
        "=== Utilities ===",
        "FOO.ZIP      Tool for foo",
        blanks34 + "second line",
        "BAR.ZIP      Bar",
        "GONE.ZIP     Gone",
    });
    EXPECT_EQ(area_file_text(), expected);

    ASSERT_EQ(read_area(), AreaRead::read);
    update_area_file(pass());
    EXPECT_EQ(area_file_text(), expected);
    EXPECT_EQ(names_in(board / "files"),
              (std::vector<std::string>{"FOO.ZIP", "bar.zip", "files.bbs"}));
}

// Every line the area template writes, an empty one too, is a header line that the
// next reading drops: the header is written once however often the file is rewritten.
TEST_F(AreaFiles, EmptyTemplateLinesStayHeaderLines) {
    disk_file("FOO.ZIP", 10);
    write_file(board / "filearea.txt",
               "HEADSTART\r\n\r\nArea ~# ~A\r\n   \r\n~!\r\n\r\nHEADEND\r\n");
    maint().output.area_template = root + "filearea.txt";
    for (const BoardType type : {BoardType::superbbs, BoardType::proboard}) {
        SCOPED_TRACE(board_number(type));
        set_type(type);
        const std::string prefix = board_profile(cfg()).area_file.layout.header_prefix;
        write_area_file(dos_text({"FOO.ZIP Tool", "=== a comment ==="}));
        ASSERT_EQ(read_area(), AreaRead::read);
        update_area_file(pass());
        const std::string once = area_file_text();
        EXPECT_EQ(once, dos_text({prefix, prefix + "Area   7 Utilities" + std::string(31, ' '),
                                  prefix, "FOO.ZIP      Tool", "=== a comment ===", prefix}));
        for (int k = 0; k < 9; ++k) {
            ASSERT_EQ(read_area(), AreaRead::read);
            update_area_file(pass());
        }
        EXPECT_EQ(area_file_text(), once);
    }
}

// Under AUTOWRAP SMART a description read and written back reads the same again: its
// lines end only where one blank joins them, in the text form and in WME records.
TEST_F(AreaFiles, SmartWrappedDescriptionsReadBackUnchanged) {
    disk_file("FOO.ZIP", 10);
    disk_file("LONGNAME.ZIP", 10);
    const std::string url = "http://files.example.org/pub/tools/dos/utilities/foo-1.2.zip";
    const std::string version = "Tool for every board there is, v1.2-beta.3/final (32-bit)";
    const std::string blanks = "Two  blanks  between  all  the  words  of  this  text  here";
    maint().auto_wrap = 2;
    for (const BoardType type : {BoardType::superbbs, BoardType::proboard, BoardType::wme}) {
        SCOPED_TRACE(board_number(type));
        set_type(type);
        if (type == BoardType::wme) {
            area().area_file = root + "lists\\filearea.7";
            write_area_file(wme("FOO.ZIP", version) + wme("LONGNAME.ZIP", "See " + url) +
                            wme("GONE.ZIP", blanks));
        } else {
            write_area_file(dos_text({"FOO.ZIP " + version, "LONGNAME.ZIP See " + url + url,
                                      "GONE.ZIP " + blanks, "BAR.ZIP " + url}));
        }
        ASSERT_EQ(read_area(), AreaRead::read);
        const std::string read = dump();
        EXPECT_NE(read.find(version), std::string::npos) << read;
        update_area_file(pass());
        const std::string once = area_file_text();
        ASSERT_EQ(read_area(), AreaRead::read);
        EXPECT_EQ(dump(), read);
        update_area_file(pass());
        EXPECT_EQ(area_file_text(), once);
    }
}

struct CutCase {
    const char* what;
    std::vector<std::string> lines;
    int counter_mode;  // FILEDLCOUNTER
    bool reported;     // the report of FOO.ZIP, or of the comment line
};

// Words of eight letters up to `length` characters.
std::string words(size_t length) {
    std::string text;
    while (text.size() < length) text += "abcdefgh ";
    text.resize(length);
    return text;
}

// Text that does not fit the area file is cut when the file is rewritten; the limits
// stay, but each description (or comment line) that loses text is reported once, in
// the log and in the notify log with its area and file, and counted for the run's
// summary, however many of its lines lost text.
TEST_F(AreaFiles, TextCutToFitTheAreaFileIsReportedOnce) {
    capture.settings().notify_type = kMsgText;
    capture.settings().work_dir = root;
    disk_file("FOO.ZIP", 10);
    // Continuation lines of SuperBBS hold 57 - 34 characters, 15 with a counter of 5.
    maint().auto_wrap = 1;
    maint().counter_len = 5;
    std::vector<std::string> ninety{"FOO.ZIP Tool"};
    for (int i = 10; i < 100; ++i)
        ninety.push_back("+ line " + std::to_string(i) + " of a long text");
    const CutCase cases[] = {
        {"a description that fits", {"FOO.ZIP " + words(1010)}, kCounterIgnore, false},
        {"a file line of 1022 characters: the name column takes the room",
         {"FOO.ZIP " + words(1014)},
         kCounterIgnore,
         true},
        {"a file line over 1022 characters, cut as read and as written",
         {"FOO.ZIP " + words(1100), "BAR.ZIP Bar"},
         kCounterIgnore,
         true},
        {"90 continuation lines", ninety, kCounterIgnore, true},
        {"more lines than the wrapped output holds", {"FOO.ZIP " + words(1000)}, kCounterFit, true},
        {"a comment line over 1022 characters", {std::string(1100, '=')}, kCounterIgnore, true},
    };
    const std::string foo =
        "File \"foo.zip\" in area no 7: Description too long for the area file - cut.";
    const std::string comment = "A comment line in area no 7 too long for the area file - cut.";
    const std::string notify_log = host(notify_log_path());
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        maint().output.format.dl_counter = c.counter_mode;
        std::filesystem::remove(notify_log);
        const bool is_comment = c.lines[0][0] == '=';
        const std::string report = is_comment ? comment : foo;
        const size_t logged_before = count_logged(report);
        const unsigned cut_before = run.description_cuts.count();
        write_area_file(dos_text(c.lines));
        ASSERT_EQ(read_area(), AreaRead::read);
        update_area_file(pass());
        const unsigned reports = c.reported ? 1 : 0;
        EXPECT_EQ(count_logged(report) - logged_before, reports);
        EXPECT_EQ(file_exists(notify_log) ? read_file(notify_log) : "",
                  c.reported ? report + "\r\n" : "");
        EXPECT_EQ(run.description_cuts.count() - cut_before, reports);

        // What was written is what the area file now holds: it reads back whole.
        const std::string written = area_file_text();
        ASSERT_EQ(read_area(), AreaRead::read);
        update_area_file(pass());
        EXPECT_EQ(run.description_cuts.count() - cut_before, reports);
        EXPECT_EQ(area_file_text(), written);
    }
}

TEST_F(AreaFiles, TheBackupIsACopyOfTheOldAreaFile) {
    maint().backup_area_file = 1;
    // The area file exists under another case: it is replaced under its own name.
    area().area_file = area().download_dir + "files.bbs";
    const std::string on_disk = board / "files/FILES.BBS";
    const std::string old_text = dos_text({"FOO.ZIP   Old spacing"});
    write_file(on_disk, old_text);
    write_file(board / "files/filesbbs.bak", "an older backup\r\n");
    ASSERT_EQ(read_area(), AreaRead::read);
    update_area_file(pass());
    EXPECT_EQ(read_file(on_disk), dos_text({"FOO.ZIP      Old spacing"}));
    EXPECT_EQ(read_file(board / "files/filesbbs.bak"), old_text);
    EXPECT_EQ(names_in(board / "files"), (std::vector<std::string>{"FILES.BBS", "filesbbs.bak"}));

    // A write that fails leaves the area file as it was.
    write_file(on_disk, old_text);
    ASSERT_EQ(read_area(), AreaRead::read);
    maint().output.area_template = board / "files";  // a directory: it cannot be read
    RunEnd end = run_end([&] { update_area_file(pass()); });
    EXPECT_EQ(end.level, ExitLevel::error);
    EXPECT_EQ(read_file(on_disk), old_text);
    EXPECT_EQ(names_in(board / "files"), (std::vector<std::string>{"FILES.BBS", "filesbbs.bak"}));
}

TEST_F(AreaFiles, NoBackupWithoutAnOldAreaFile) {
    maint().backup_area_file = 1;
    write_area_file(dos_text({"FOO.ZIP      Foo"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    std::filesystem::remove(host(area().area_file));
    write_file(board / "files/filesbbs.bak", "stale\r\n");
    update_area_file(pass());
    EXPECT_EQ(area_file_text(), dos_text({"FOO.ZIP      Foo"}));
    EXPECT_FALSE(file_exists(board / "files/filesbbs.bak"));
}

TEST_F(AreaFiles, AnAreaFileThatCannotBeWrittenIsReported) {
    write_area_file(dos_text({"FOO.ZIP      Foo"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    const std::string missing = root + "nowhere\\files.bbs";
    write_text_area_file(pass(), missing, board_profile(cfg()).area_file.layout, kWriteAreaFile);
    EXPECT_TRUE(
        logged("Can't open \"" + testutil::slashed(missing) + "\"! Error no 3: Path not found."));
}

TEST_F(AreaFiles, TheWriterWaitsForAnotherNodesLock) {
    write_area_file(dos_text({"FOO.ZIP   Foo"}));
    ASSERT_EQ(read_area(), AreaRead::read);
    std::unique_ptr<dos::DosFile> other =
        dos::DosFile::open(area().area_file, "rt", dos::ShareMode::deny_write).take();
    ASSERT_TRUE(other);

    // Esc gives the wait up: the area file stays.
    con::push_key_for_test(27);
    update_area_file(pass());
    const std::string shown = testutil::slashed(area().area_file);
    EXPECT_TRUE(logged("\"" + shown + "\" locked - retrying access."));
    EXPECT_TRUE(logged("Can't open \"" + shown + "\"! Error no 5: Permission denied."));
    EXPECT_EQ(area_file_text(), dos_text({"FOO.ZIP   Foo"}));

    // The writer waits again; once the other node lets go, the area file is written.
    bool waited = false;
    std::thread release([&] {
        waited = capture.wait_for_logged("\"" + shown + "\" locked - retrying access.", 2);
        other.reset();
    });
    update_area_file(pass());
    release.join();
    EXPECT_TRUE(waited) << "written without waiting for the lock";
    EXPECT_EQ(area_file_text(), dos_text({"FOO.ZIP      Foo"}));
}

struct UnsafeBytesCase {
    const char* what;
    std::string contents;
    bool rewritten;
    const char* table;
    unsigned line = 0;  // the line that holds the first such byte, reported by the pass
};

// Text behind a Ctrl-Z never reaches the table, and the table keeps texts up to a NUL:
// such an area file is read as the board reads it but never rewritten. Ctrl-Z bytes
// padding the end are no text.
TEST_F(AreaFiles, AnAreaFileWithCtrlZOrNulBeforeItsEndIsNotRewritten) {
    capture.settings().notify_type = kMsgText;
    capture.settings().work_dir = root;
    const std::string tail = "B1.ZIP second\r\nC1.ZIP third\r\n";
    const UnsafeBytesCase cases[] = {
        {"a Ctrl-Z inside a description", "A1.ZIP first \x1a arrow\r\n" + tail, false,
         "A1.ZIP missing|first\n", 1},
        {"a NUL inside a description", "A1.ZIP first " + std::string(1, '\0') + " nul\r\n" + tail,
         false, "A1.ZIP missing|first \nB1.ZIP missing|second\nC1.ZIP missing|third\n", 1},
        {"a NUL in the third line", tail + "C2.ZIP " + std::string(1, '\0') + "\r\n", false,
         "B1.ZIP missing|second\nC1.ZIP missing|third\nC2.ZIP missing|\n", 3},
        {"a Ctrl-Z before a line end", "A1.ZIP first\r\n\x1a\r\n", false, "A1.ZIP missing|first\n",
         2},
        {"text behind a long padding", "A1.ZIP first\r\n" + std::string(5000, '\x1a') + "x", false,
         "A1.ZIP missing|first\n", 2},
        {"one Ctrl-Z at the end", "A1.ZIP first\r\n\x1a", true, "A1.ZIP missing|first\n"},
        {"a long padding at the end", "A1.ZIP first\r\n" + std::string(5000, '\x1a'), true,
         "A1.ZIP missing|first\n"},
        {"no Ctrl-Z", "A1.ZIP first\r\n", true, "A1.ZIP missing|first\n"},
    };
    for (const UnsafeBytesCase& c : cases) {
        SCOPED_TRACE(c.what);
        write_area_file(c.contents);
        ASSERT_EQ(read_area(), AreaRead::read);
        EXPECT_EQ(dump(), c.table);
        EXPECT_EQ(pass().area_file_read.unsafe_line, c.line);
        const std::string report =
            "\"" + testutil::slashed(area().area_file) +
            "\" not rewritten: it holds a Ctrl-Z or NUL byte before its end.";
        const size_t reports = count_logged(report);
        update_area_file(pass());
        if (c.rewritten) {
            EXPECT_EQ(area_file_text(), "A1.ZIP       first\r\n");
            EXPECT_EQ(count_logged(report), reports);
        } else {
            EXPECT_EQ(area_file_text(), c.contents);
            EXPECT_EQ(count_logged(report), reports + 1);
            EXPECT_EQ(read_file(host(notify_log_path())), report + "\r\n");
            std::filesystem::remove(host(notify_log_path()));
        }
    }
}

struct ChangedFileCase {
    const char* what;
    BoardType type;
    void (*change)(const std::string& host_path);
};

// Another program (an upload processor) may add lines between the reading of an area
// file and its rewrite; the rewrite would drop them. The file is then left alone for
// the next run.
TEST_F(AreaFiles, AnAreaFileChangedAfterItWasReadIsNotRewritten) {
    capture.settings().notify_type = kMsgText;
    capture.settings().work_dir = root;
    const ChangedFileCase cases[] = {
        {"lines appended", BoardType::superbbs,
         [](const std::string& path) {
             write_file(path, read_file(path) + "NEW.ZIP  Uploaded meanwhile\r\n");
         }},
        {"records appended", BoardType::wme,
         [](const std::string& path) {
             write_file(path, read_file(path) + boardbuild::wme_file("NEW.ZIP", "Uploaded"));
         }},
        {"replaced by another file of the same size and time", BoardType::superbbs,
         [](const std::string& path) {
             dos::FileStatus status;
             ASSERT_TRUE(dos::file_status(path, status));
             const std::string other = path + ".new";
             write_file(other, read_file(path));
             EXPECT_TRUE(dos::set_file_time(other, status.mtime));
             std::filesystem::rename(other, path);
         }},
        {"written again in place", BoardType::superbbs,
         [](const std::string& path) { write_file(path, read_file(path)); }},
    };
    for (const ChangedFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        set_type(c.type);
        const bool wme_form = c.type == BoardType::wme;
        area().area_file = root + (wme_form ? "lists\\filearea.7" : "files\\files.bbs");
        write_area_file(wme_form ? boardbuild::wme_file("FOO.ZIP", "Tool")
                                 : dos_text({"FOO.ZIP   Tool"}));
        EXPECT_TRUE(dos::set_file_time(host(area().area_file), 1000000000));
        ASSERT_EQ(read_area(), AreaRead::read);
        c.change(host(area().area_file));
        const std::string changed = area_file_text();
        const std::string report = "\"" + testutil::slashed(area().area_file) +
                                   "\" not rewritten: it changed after it was read.";
        const size_t reports = count_logged(report);
        update_area_file(pass());
        EXPECT_EQ(area_file_text(), changed);
        EXPECT_EQ(count_logged(report), reports + 1);
        EXPECT_EQ(read_file(host(notify_log_path())), report + "\r\n");
        std::filesystem::remove(host(notify_log_path()));

        // Read again, the file is rewritten.
        ASSERT_EQ(read_area(), AreaRead::read);
        update_area_file(pass());
        EXPECT_EQ(count_logged(report), reports + 1);
        EXPECT_FALSE(file_exists(host(notify_log_path())));
    }
}

struct AppendedCase {
    const char* what;
    BoardType type;
    std::string before;  // the area file as read
    off_t at;            // where the other program writes into it; -1 at its end
    std::string written;
    std::string kept;  // what the rewritten area file gets of it
    bool reported;     // written over: the change is lost, and the sysop told
};

// A board program that takes no lock (DOS software under an emulator) appends an
// upload's line to the area file it opened while the file is replaced, even once the
// new file is in place: the line is kept in the new one, as written but for its Ctrl-Z
// end marks, a line or record it is still writing completed. One that writes the old
// file over instead is reported.
TEST_F(AreaFiles, LinesAppendedWhileTheAreaFileIsReplacedAreKept) {
    capture.settings().notify_type = kMsgText;
    capture.settings().work_dir = root;
    maint().auto_wrap = 1;  // FULL: the WME line width of 43 stands
    const std::string foo = dos_text({"FOO.ZIP   Tool"});
    const std::string line = "NEW.ZIP  Uploaded meanwhile\r\n";
    const AppendedCase cases[] = {
        {"a line", BoardType::superbbs, foo, -1, line, line, false},
        {"a line still being written", BoardType::superbbs, foo, -1, "NEW.ZIP  Uplo",
         "NEW.ZIP  Uplo\r\n", false},
        {"lines each ended by a Ctrl-Z", BoardType::superbbs, foo, -1,
         line + "\x1A" + "TWO.ZIP  Second\r\n\x1A", line + "TWO.ZIP  Second\r\n", false},
        {"behind the Ctrl-Z padding its end", BoardType::superbbs, foo + "\x1A\x1A", -1, line, line,
         false},
        {"over the Ctrl-Z padding its end", BoardType::superbbs, foo + "\x1A\x1A",
         off_t(foo.size()), line, line, false},
        {"a record", BoardType::wme, wme("FOO.ZIP", "Tool"), -1, wme("NEW.ZIP", "Uploaded"),
         wme("NEW.ZIP", "Uploaded"), false},
        {"a record still being written", BoardType::wme, wme("FOO.ZIP", "Tool"), -1,
         wme("NEW.ZIP", "Uploaded").substr(0, 26), wme("NEW.ZIP", "Uplo"), false},
        {"written over in place", BoardType::superbbs, foo, 0, "BAR", "", true},
    };
    for (const AppendedCase& c : cases) {
        SCOPED_TRACE(c.what);
        set_type(c.type);
        const bool wme_form = c.type == BoardType::wme;
        area().area_file = root + (wme_form ? "lists\\filearea.7" : "files\\files.bbs");
        write_area_file(c.before);
        ASSERT_EQ(read_area(), AreaRead::read);
        // The area file as the rewrite writes it when nobody else writes.
        std::filesystem::remove(board / "files/filesbbs.bak");
        update_area_file(pass());
        const std::string rewritten = area_file_text();
        write_area_file(c.before);
        ASSERT_EQ(read_area(), AreaRead::read);

        const std::string host_path = host(area().area_file);
        const int board_program = open(host_path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(board_program, 0);
        dos::faults::on_replaced([&](const std::string& replaced) {
            if (replaced != host_path) return;
            const off_t to = c.at >= 0 ? c.at : lseek(board_program, 0, SEEK_END);
            EXPECT_EQ(pwrite(board_program, c.written.data(), c.written.size(), to),
                      ssize_t(c.written.size()));
        });
        const std::string report = "\"" + testutil::slashed(area().area_file) +
                                   "\" was written over by another program while it was "
                                   "rewritten: that change is lost.";
        const size_t reports = count_logged(report);
        EXPECT_EQ(update_area_file(pass()), AreaWrite::written);
        dos::faults::on_replaced({});
        close(board_program);
        EXPECT_EQ(area_file_text(), rewritten + c.kept);
        EXPECT_EQ(count_logged(report), reports + (c.reported ? 1 : 0));
        if (c.reported) {
            EXPECT_EQ(read_file(host(notify_log_path())), report + "\r\n");
            std::filesystem::remove(host(notify_log_path()));
        }
    }
}

struct ListedMeanwhileCase {
    const char* what;
    BoardType type;
    std::string appended;  // what the board program appends while the area file is replaced
    bool keeps_appending;  // ... at every replace
    bool new_file_written;  // ... and, once the new file is in place, into it as well
    std::string kept;       // what the rewritten area file holds behind the table's lines
    std::string next_read;  // the entries the next run reads behind KEEP.ZIP's
    bool reported;          // the area file changed after it was written: told
};

// The run adds an upload it found on disk without a line (FOO.ZIP, no description),
// and the board program, which took the upload, appends its line (the uploader's text)
// while the run replaces the area file: the area file lists the upload once, by the
// board's line as written, and so does the next run's reading, which adds nothing. A
// line of a file the run did not add stays as it came. A board that goes on appending
// has its later lines appended as they come: the area file is written at most twice.
// One written again between the two writes keeps every line, FOO.ZIP's twice.
TEST_F(AreaFiles, AnUploadTheBoardListsWhileTheAreaFileIsReplacedIsListedOnce) {
    capture.settings().notify_type = kMsgText;
    capture.settings().work_dir = root;
    maint().auto_wrap = 1;  // FULL: the WME line width of 43 stands
    maint().add_new_files = 1;
    maint().ignore_file = "files.bbs,filesbbs.bak";
    maint().missing_descr = "No description available";
    const std::string line = "FOO.ZIP  the uploader's text\r\n";
    const std::string foo_read = "FOO.ZIP 10|the uploader's text\n";
    const std::string other = "NEW.ZIP  Not on disk yet\r\n";
    const ListedMeanwhileCase cases[] = {
        {"a line", BoardType::superbbs, line, false, false, line, foo_read, false},
        {"a line in lower case", BoardType::superbbs, "foo.zip  the uploader's text\r\n", false,
         false, "foo.zip  the uploader's text\r\n", foo_read, false},
        {"a line and its continuation line", BoardType::superbbs, line + "  and more of it\r\n",
         false, false, line + "  and more of it\r\n",
         "FOO.ZIP 10|the uploader's text\\nand more of it\n", false},
        {"a line behind another file's", BoardType::superbbs, other + line, false, false,
         other + line, "NEW.ZIP missing|Not on disk yet\n" + foo_read, false},
        {"a record and its continuation record", BoardType::wme,
         wme("FOO.ZIP", "the uploader's text") + wme("", "and more of it"), false, false,
         wme("FOO.ZIP", "the uploader's text") + wme("", "and more of it"),
         "FOO.ZIP 10|the uploader's text\\nand more of it\n", false},
        {"only another file's line", BoardType::superbbs, other, false, false,
         "FOO.ZIP      No description available\r\n" + other,
         "FOO.ZIP 10|No description available\nNEW.ZIP missing|Not on disk yet\n", false},
        {"a board that keeps appending", BoardType::superbbs, line, true, false, line + line,
         foo_read + foo_read, false},
        {"a new file written meanwhile", BoardType::superbbs, line, false, true,
         "FOO.ZIP      No description available\r\n" + other + line,
         "FOO.ZIP 10|No description available\nNEW.ZIP missing|Not on disk yet\n" + foo_read,
         true},
    };
    for (const ListedMeanwhileCase& c : cases) {
        SCOPED_TRACE(c.what);
        set_type(c.type);
        const bool wme_form = c.type == BoardType::wme;
        area().area_file = root + (wme_form ? "lists\\filearea.7" : "files\\files.bbs");
        const std::string before =
            wme_form ? wme("KEEP.ZIP", "Kept") : dos_text({"KEEP.ZIP Kept"});
        disk_file("KEEP.ZIP", 5);
        std::filesystem::remove(board / "files/FOO.ZIP");
        // The area file as the rewrite writes it without the upload.
        write_area_file(before);
        ASSERT_EQ(read_area(), AreaRead::read);
        update_area_file(pass());
        const std::string rewritten = area_file_text();

        disk_file("FOO.ZIP", 10);
        write_area_file(before);
        ASSERT_EQ(read_area(), AreaRead::read);
        ASSERT_EQ(area().counters.added, 1u);
        std::filesystem::remove(host(notify_log_path()));
        const std::string host_path = host(area().area_file);
        // The board program holds the area file open and appends to the file it opened.
        int board_program = open(host_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(board_program, 0);
        int replaces = 0;
        dos::faults::on_replaced([&](const std::string& replaced) {
            if (replaced != host_path) return;
            if (replaces++ == 0 || c.keeps_appending) {
                EXPECT_EQ(write(board_program, c.appended.data(), c.appended.size()),
                          ssize_t(c.appended.size()));
            }
            close(board_program);
            board_program = open(host_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (c.new_file_written && replaces == 1) {
                EXPECT_EQ(write(board_program, other.data(), other.size()), ssize_t(other.size()));
            }
        });
        const std::string report = "\"" + testutil::slashed(area().area_file) +
                                   "\" not rewritten: it changed after it was read.";
        const size_t reports = count_logged(report);
        EXPECT_EQ(update_area_file(pass()), AreaWrite::written);
        dos::faults::on_replaced({});
        close(board_program);
        EXPECT_LE(replaces, 2);
        EXPECT_EQ(area_file_text(), rewritten + c.kept);
        EXPECT_EQ(count_logged(report), reports + (c.reported ? 1 : 0));
        EXPECT_EQ(file_exists(host(notify_log_path())), c.reported);
        if (c.reported) {
            EXPECT_EQ(read_file(host(notify_log_path())), report + "\r\n");
        }

        // The next run.
        ASSERT_EQ(read_area(), AreaRead::read);
        EXPECT_EQ(area().counters.added, 0u);
        EXPECT_EQ(dump(), "KEEP.ZIP 5|Kept\n" + c.next_read);
    }
}

TEST_F(AreaFiles, TheWmeAreaFileIsRewrittenByteForByte) {
    set_type(BoardType::wme);
    maint().auto_wrap = 1;  // FULL: the WME line width of 43 stands
    maint().output.order = kOrderAlpha;
    maint().backup_area_file = 1;
    area().area_file = root + "lists\\filearea.7";
    const std::string records = wme("FOO.ZIP", "Line one") + wme("", "Line two") +
                                wme("", "Line three") + wme("BAR.ZIP", "Bar") +
                                wme("ALONE.ZIP", "");
    write_area_file(records);
    ASSERT_EQ(read_area(), AreaRead::read);
    EXPECT_EQ(dump(),
              "FOO.ZIP missing|Line one\\nLine two\\nLine three\nBAR.ZIP missing|Bar\n"
              "ALONE.ZIP missing|\n");
    update_area_file(pass());
    const std::string expected = wme("ALONE.ZIP", "") + wme("BAR.ZIP", "Bar") +
                                 wme("FOO.ZIP", "Line one") + wme("", "Line two") +
                                 wme("", "Line three");
    EXPECT_EQ(area_file_text(), expected);
    EXPECT_FALSE(file_exists(board / "files/filesbbs.bak")) << "WME area files have no backup";

    ASSERT_EQ(read_area(), AreaRead::read);
    update_area_file(pass());
    EXPECT_EQ(area_file_text(), expected);
}

TEST_F(AreaFiles, WmeDescriptionsAreWrappedIntoRecords) {
    set_type(BoardType::wme);
    maint().auto_wrap = 1;
    area().area_file = root + "lists\\filearea.7";
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa";
    write_area_file(wme("FOO.ZIP", words));
    ASSERT_EQ(read_area(), AreaRead::read);
    update_area_file(pass());
    // The first line breaks within the width of 43; the rest continues on one line.
    EXPECT_EQ(area_file_text(), wme("FOO.ZIP", "alpha beta gamma delta epsilon zeta eta") +
                                    wme("", "theta iota kappa"));
}

TEST_F(AreaFiles, TheExtraAreaFileIsWrittenInItsTypesLayout) {
    disk_file("FOO.ZIP", 10);
    maint().extra_list_path = root + "lists\\";
    maint().backup_area_file = 1;
    const std::string text = dos_text({"FOO.ZIP      Tool", "+ more"});
    write_area_file(text);
    ASSERT_EQ(read_area(), AreaRead::read);
    const MaintCfg before = maint();
    const AreaFileLayout before_layout = board_profile(cfg()).area_file.layout;

    struct Case {
        BoardType type;
        int filespec;
        const char* file;  // under lists/, "" for none
        std::string contents;
    };
    const Case cases[] = {
        {BoardType::wme, 0, "filearea.7", wme("FOO.ZIP", "Tool") + wme("", "more")},
        {BoardType::remote_access, 1, "files.7",
         dos_text({"FOO.ZIP      Tool", std::string(31, ' ') + "more"})},
        {BoardType::proboard, 0, "", ""},
        {BoardType::remote_access, 0, "", ""},
        {BoardType::wc3, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(board_number(c.type));
        std::filesystem::remove_all(board / "lists");
        testutil::make_dirs(board / "lists");
        maint().extra_area_file_type = c.type;
        maint().extra_filespec_name = c.filespec;
        write_extra_area_file(pass());
        if (*c.file) {
            EXPECT_EQ(read_file(board / ("lists/" + std::string(c.file))), c.contents);
        } else {
            EXPECT_TRUE(names_in(board / "lists").empty());
        }
        // The area's own area file, its layout and no backup.
        EXPECT_EQ(area_file_text(), text);
        EXPECT_FALSE(file_exists(board / "files/filesbbs.bak"));
        EXPECT_EQ(maint().output.format.line_len, before.output.format.line_len);
        EXPECT_EQ(maint().output.format.indent, before.output.format.indent);
        EXPECT_EQ(maint().output.format.dl_counter, before.output.format.dl_counter);
        EXPECT_EQ(maint().long_descr_mark, before.long_descr_mark);
        const AreaFileLayout layout = board_profile(cfg()).area_file.layout;
        EXPECT_EQ(layout.format.line_len, before_layout.format.line_len);
        EXPECT_EQ(layout.format.indent, before_layout.format.indent);
        EXPECT_EQ(layout.format.dl_counter, before_layout.format.dl_counter);
        EXPECT_EQ(layout.header_marker, before_layout.header_marker);
        EXPECT_EQ(layout.header_prefix, before_layout.header_prefix);
        EXPECT_EQ(layout.long_descr_mark, before_layout.long_descr_mark);
        EXPECT_EQ(layout.continuation, before_layout.continuation);
    }
}

// An extra area file that names the area file itself, under another spelling, drive or
// link, is never written over it: the area file keeps what its own write gave it, and
// the run says so once, however many areas it passes.
TEST_F(AreaFiles, TheExtraAreaFileIsNeverWrittenOverTheAreaFile) {
    disk_file("FOO.ZIP", 10);
    std::filesystem::create_directory_symlink(board / "files", board / "alias");
    setenv("KAVRIN_DRIVE_Q", (board / "files").c_str(), 1);
    maint().extra_area_file_type = BoardType::quickbbs;  // "files.bbs" in the download directory
    const std::string text = dos_text({"FOO.ZIP      Tool"});
    write_area_file(text);
    ASSERT_EQ(read_area(), AreaRead::read);
    // What the area file's own write left there.
    const std::string written = dos_text({"FOO.ZIP      Tool, as written"});
    struct Case {
        const char* what;
        std::string download_dir;  // the area file stays root\files\files.bbs
    };
    const Case cases[] = {
        {"the same name", root + "files\\"},
        {"in other case", root + "FILES\\"},
        {"through \"..\"", root + "lists\\..\\files\\"},
        {"on another drive", "q:\\"},
        {"through a link", root + "alias\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_area_file(written);
        area().download_dir = c.download_dir;
        write_extra_area_file(pass());
        EXPECT_EQ(area_file_text(), written);
    }
    EXPECT_EQ(count_logged("is its area file - not written"), 1u) << capture.logged();
    unsetenv("KAVRIN_DRIVE_Q");

    // An extra area file of its own is written as before.
    area().download_dir = root + "lists\\";
    write_extra_area_file(pass());
    EXPECT_EQ(read_file(board / "lists/files.bbs"), text);
    EXPECT_EQ(area_file_text(), written);
}

TEST_F(AreaFiles, ExtraAreaFileNames) {
    maint().extra_list_path = "d:\\lists\\";
    area().download_dir = "d:\\files\\util\\";
    area().number = 12;
    struct Case {
        BoardType type;
        int filespec;
        const char* name;
    };
    const Case cases[] = {
        {BoardType::none, 0, ""},
        {BoardType::superbbs, 1, "d:\\files\\util\\files.bbs"},
        {BoardType::quickbbs, 0, "d:\\files\\util\\files.bbs"},
        {BoardType::proboard, 0, "d:\\files\\util\\files.bbs"},
        {BoardType::remote_access, 0, "d:\\files\\util\\files.bbs"},
        {BoardType::remote_access, 1, "d:\\lists\\files.12"},
        {BoardType::robobbs, 1, "d:\\lists\\files.12"},
        {BoardType::wme, 0, "d:\\lists\\filearea.12"},
        {BoardType::wc3, 1, ""},
    };
    for (const Case& c : cases) {
        maint().extra_area_file_type = c.type;
        maint().extra_filespec_name = c.filespec;
        EXPECT_EQ(extra_area_file_name(pass()), c.name)
            << board_number(c.type) << "/" << c.filespec;
    }
    // A name longer than a path is reported and gives none.
    maint().extra_area_file_type = BoardType::wme;
    maint().extra_list_path = "d:\\" + std::string(70, 'x') + "\\";
    EXPECT_EQ(extra_area_file_name(pass()), "");
    EXPECT_TRUE(logged("Path too long!"));
}

}  // namespace
}  // namespace kavrin
