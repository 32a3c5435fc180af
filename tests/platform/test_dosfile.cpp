// DOS streams: text mode, line reads, positions, sharing locks between processes,
// error numbers, and replacing a file by writing beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "platform/faults.h"
#include "support/testutil.h"

namespace {

using dos::DosFile;
using dos::ReplaceFile;
using dos::ShareMode;
using testutil::file_exists;
using testutil::make_dirs;
using testutil::names_in;
using testutil::read_file;
using testutil::write_file;

// The count a read gave; a failed read fails the test.
size_t count_of(dos::Result<size_t> read) {
    EXPECT_TRUE(read) << read.number();
    return std::move(read).value_or(0);
}

class DosFileTest : public ::testing::Test {
  protected:
    void SetUp() override { dos::forget_directory_cache(); }
    void TearDown() override { dos::forget_directory_cache(); }
    std::string at(const std::string& relative) const { return root_ / relative; }

    std::vector<std::string> lines_of(const std::string& contents, const char* mode,
                                      size_t max_chars = 1000000) {
        write_file(at("in.txt"), contents);
        auto f = DosFile::open("c:\\in.txt", mode, ShareMode::deny_none);
        EXPECT_TRUE(f);
        std::vector<std::string> lines;
        if (!f) return lines;
        std::string line;
        bool truncated = false;
        while (f->read_line(line, max_chars, truncated)) lines.push_back(line);
        EXPECT_TRUE(f->eof());
        return lines;
    }

    testutil::TempDir root_;
    testutil::ScopedEnv drive_c_{"KAVRIN_DRIVE_C", root_.path().c_str()};
};

TEST_F(DosFileTest, WritesInTextAndBinaryMode) {
    struct Case {
        const char* mode;
        std::string text;
        std::string on_disk;
    };
    const Case cases[] = {
        {"wt", "a\nb\n", "a\r\nb\r\n"},
        {"w", "a\n\nb", "a\r\n\r\nb"},  // text unless "b"
        {"wb", "a\nb\n", "a\nb\n"},
        {"wt", "x\r\n", "x\r\r\n"},  // DOS writes what it is given, plus the CR
        {"w+b", "\x1a\n", "\x1a\n"},
    };
    for (const Case& c : cases) {
        auto f = DosFile::open("c:\\out.txt", c.mode, ShareMode::deny_all);
        ASSERT_TRUE(f) << c.mode;
        EXPECT_EQ(f->write(c.text.data(), c.text.size()), c.text.size());
        EXPECT_TRUE(f->close());
        EXPECT_EQ(read_file(at("out.txt")), c.on_disk) << c.mode;
    }
}

TEST_F(DosFileTest, LargeTextWritesAndFormattedOutput) {
    std::string text, expected;
    for (int i = 0; i < 20000; ++i) {
        std::string line = "line " + std::to_string(i);
        text += line + "\n";
        expected += line + "\r\n";
    }
    auto f = DosFile::open("c:\\big.txt", "wt", ShareMode::deny_all);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->write_text(text));
    EXPECT_EQ(f->printf("%s=%d\n", "count", 20000), 12);
    std::string wide(1000, 'w');
    EXPECT_EQ(f->printf("%s\n", wide.c_str()), 1001);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(at("big.txt")), expected + "count=20000\r\n" + wide + "\r\n");
}

// Where two large texts first differ (kSame when they are equal), so that a failure
// shows a place rather than both texts.
constexpr size_t kSame = std::string::npos;
size_t first_difference(const std::string& a, const std::string& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return at.first == a.end() && at.second == b.end() ? kSame : size_t(at.first - a.begin());
}

// Text written in pieces that put line feeds, CR LF pairs and long lines right at
// and across the 64 KiB blocks in which the stream takes and sends its bytes.
TEST_F(DosFileTest, TextWritesAcrossBlockBoundaries) {
    constexpr size_t kBlock = 64 * 1024;
    auto line_to = [](size_t end, char fill) { return std::string(end, fill) + "\n"; };
    struct Case {
        const char* what;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"a line feed as the last byte of a block", {line_to(kBlock - 1, 'a') + "tail\n"}},
        {"a line feed as the first byte of the next", {line_to(kBlock, 'a') + "tail"}},
        {"a line longer than a block", {line_to(kBlock + 7, 'a') + line_to(3 * kBlock, 'b')}},
        {"nothing but line feeds", {std::string(2 * kBlock + 1, '\n')}},
        {"CR LF pairs across the boundary",
         {std::string(kBlock - 1, 'c') + "\r\n\r\n" + std::string(kBlock, '\r')}},
        {"a buffer already partly full", {"head\n", line_to(kBlock - 3, 'd'), "\nend"}},
        {"a line split between writes", {std::string(kBlock - 2, 'e'), "ee", "\n", "\n\n"}},
        {"empty writes", {"", "x\n", ""}},
    };
    for (const Case& c : cases) {
        std::string expected;
        auto f = DosFile::open("c:\\out.txt", "wt", ShareMode::deny_all);
        ASSERT_TRUE(f) << c.what;
        for (const std::string& text : c.writes) {
            EXPECT_EQ(f->write(text.data(), text.size()), text.size()) << c.what;
            for (char ch : text) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        }
        EXPECT_TRUE(f->close());
        EXPECT_EQ(first_difference(read_file(at("out.txt")), expected), kSame) << c.what;
    }
}

// A text write that fails part way reports the bytes it took, and exactly those
// reached the file, translated.
TEST_F(DosFileTest, AFailedTextWriteReportsWhatReachedTheFile) {
    std::string text;
    for (int i = 0; text.size() < 300 * 1024; ++i) text += "line " + std::to_string(i) + "\n";
    for (unsigned nth : {1u, 2u, 4u}) {
        dos::faults::Rule rule;
        rule.op = dos::faults::Op::write;
        rule.name = "out.txt";
        rule.nth = nth;
        rule.error = ENOSPC;
        dos::faults::arm(rule);
        auto f = DosFile::open("c:\\out.txt", "wt", ShareMode::deny_all);
        ASSERT_TRUE(f);
        const size_t taken = f->write(text.data(), text.size());
        dos::faults::disarm();
        EXPECT_TRUE(f->close());
        EXPECT_LT(taken, text.size()) << nth;
        std::string expected;
        for (char ch : text.substr(0, taken)) {
            expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        }
        EXPECT_EQ(first_difference(read_file(at("out.txt")), expected), kSame) << nth;
    }
}

TEST_F(DosFileTest, TextModeReadsLines) {
    struct Case {
        std::string contents;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\ntwo", {"one", "two"}},
        {"a\rb\r\n", {"a\rb"}},  // a lone CR stays
        {"x\r", {"x\r"}},
        {"\r\n\r\n", {"", ""}},
        {"one\r\n\x1a"
         "after\r\n",
         {"one"}},  // Ctrl-Z ends the file
        {"one\r\x1a"
         "two",
         {"one\r"}},
        {"ab\x1a"
         "cd\r\nnext\r\n",
         {"ab"}},  // also inside a line
        {"\r\r\n", {"\r"}},
        {"\x1a", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_of(c.contents, "rt"), c.lines) << testing::PrintToString(c.contents);
    }
    // Binary streams are never translated.
    EXPECT_EQ(lines_of("a\r\nb\x1a"
                       "c",
                       "rb"),
              (std::vector<std::string>{"a\r",
                                        "b\x1a"
                                        "c"}));
}

// Line ends, lone CRs and Ctrl-Z found at every place in a line, including across the
// end of a read block.
TEST_F(DosFileTest, TextModeFindsLineEndsAnywhereInALine) {
    struct Case {
        std::string after;               // what follows the run of x
        std::vector<std::string> lines;  // read, with X standing for the run
    };
    const Case cases[] = {
        {"\r\nnext\n", {"X", "next"}},
        {"\nnext\r\n", {"X", "next"}},
        {"\ry\r\nnext\n", {"X\ry", "next"}},
        {"\r\r\nnext\n", {"X\r", "next"}},
        {"\x1a"
         "y\r\nnext\n",
         {"X"}},
        {"", {"X"}},
    };
    const size_t block = 64 * 1024;
    const size_t lengths[] = {0,  1,  14, 15, 16,        17,        31,
                              32, 33, 47, 90, block - 2, block - 1, block};
    for (const Case& c : cases) {
        for (const size_t n : lengths) {
            const std::string run(n, 'x');
            std::vector<std::string> expected;
            for (std::string line : c.lines) {
                if (line[0] == 'X') line.replace(0, 1, run);
                expected.push_back(line);
            }
            // Nothing before the end of the file makes no line.
            if (n == 0 && (c.after.empty() || c.after[0] == '\x1a')) expected.clear();
            EXPECT_EQ(lines_of(run + c.after, "rt", 2 * block), expected)
                << n << " " << testing::PrintToString(c.after);
        }
    }
}

TEST_F(DosFileTest, EachLineSaysWhetherItsTextHeldANul) {
    using namespace std::string_literals;
    struct Case {
        std::string contents;
        size_t max_chars;
        std::vector<bool> held;  // per line read
    };
    const std::string block(65536 - 3, 'x');  // "x..x" + "ab" + NUL across two blocks
    const Case cases[] = {
        {"one\r\ntw\0o\r\nthree\r\n"s, 100, {false, true, false}},
        {"\0\r\n\0\0\n"s, 100, {true, true}},
        {"a\r\0b\r\n"s, 100, {true}},                  // after a lone CR
        {"abcdef\0gh\r\nnext\n"s, 4, {false, false}},  // in the part cut off
        {"last\0"s, 100, {true}},                      // no line feed at the end
        {block + "ab\r\n\0z\r\n"s, 100000, {false, true}},
        {block + "abc\0\r\nz\r\n"s, 100000, {true, false}},
    };
    for (const Case& c : cases) {
        write_file(at("in.txt"), c.contents);
        auto f = DosFile::open("c:\\in.txt", "rt", ShareMode::deny_none);
        ASSERT_TRUE(f);
        std::vector<bool> held;
        std::string line;
        bool truncated = false;
        while (f->read_line(line, c.max_chars, truncated)) held.push_back(f->line_held_nul());
        EXPECT_EQ(held, c.held) << testing::PrintToString(c.contents.substr(0, 40));
    }
}

TEST_F(DosFileTest, SeeksToWhereTheStreamStandsAndBack) {
    write_file(at("in.txt"), "abc\r\ndef\r\n");
    auto f = DosFile::open("c:\\in.txt", "rt", ShareMode::deny_none);
    ASSERT_TRUE(f);
    std::string line;
    bool truncated = false;
    ASSERT_TRUE(f->seek(0));  // where a new stream stands
    ASSERT_TRUE(f->read_line(line, 80, truncated));
    EXPECT_EQ(line, "abc");
    ASSERT_TRUE(f->seek(5));  // where the stream stands after the first line
    ASSERT_TRUE(f->read_line(line, 80, truncated));
    EXPECT_EQ(line, "def");
    EXPECT_FALSE(f->read_line(line, 80, truncated));
    EXPECT_TRUE(f->eof());
    ASSERT_TRUE(f->seek(0));  // back to the start after the end
    EXPECT_FALSE(f->eof());
    ASSERT_TRUE(f->read_line(line, 80, truncated));
    EXPECT_EQ(line, "abc");
    EXPECT_EQ(f->tell(), 5);
}

TEST_F(DosFileTest, TextModeReadsAndCharacters) {
    write_file(at("in.txt"),
               "ab\r\ncd\x1a"
               "ef");
    auto f = DosFile::open("c:\\IN.TXT", "r", ShareMode::deny_write);
    ASSERT_TRUE(f);
    char buffer[16] = {};
    EXPECT_EQ(count_of(f->read(buffer, sizeof buffer)), 5u);
    EXPECT_EQ(std::string(buffer, 5), "ab\ncd");
    EXPECT_TRUE(f->eof());
    EXPECT_EQ(f->get_char(), EOF);

    ASSERT_TRUE(f->seek(2));
    EXPECT_FALSE(f->eof());
    EXPECT_EQ(f->get_char(), '\n');
    EXPECT_EQ(f->tell(), 4);  // host offsets: the CR and LF were both read

    auto b = DosFile::open("c:\\in.txt", "rb", ShareMode::deny_none);
    ASSERT_TRUE(b);
    std::string all(20, '\0');
    all.resize(count_of(b->read(all.data(), all.size())));
    EXPECT_EQ(all,
              "ab\r\ncd\x1a"
              "ef");
}

TEST_F(DosFileTest, CrLfAcrossReadBlocks) {
    // The CR is the last byte of the first 64 KB block, its LF the first of the next.
    std::string first(65535, 'x');
    write_file(at("in.txt"), first + "\r\nend\r\n");
    EXPECT_EQ(lines_of(first + "\r\nend\r\n", "rt"), (std::vector<std::string>{first, "end"}));

    auto f = DosFile::open("c:\\in.txt", "rt", ShareMode::deny_none);
    ASSERT_TRUE(f);
    std::string all;
    for (int c; (c = f->get_char()) != EOF;) all += char(c);
    EXPECT_EQ(all, first + "\nend\n");
    // A line feed alone at the start of the next block.
    EXPECT_EQ(lines_of(first + "x\nend", "rt"), (std::vector<std::string>{first + "x", "end"}));
}

TEST_F(DosFileTest, LongLinesAreCutAndTheRestSkipped) {
    std::string exact(255, 'e');
    std::string longer(300, 'l');
    write_file(at("in.txt"), longer + "\r\n" + exact + "\r\nnext\r\n" + longer);
    auto f = DosFile::open("c:\\in.txt", "rt", ShareMode::deny_write);
    ASSERT_TRUE(f);
    std::string line;
    bool truncated = false;
    ASSERT_TRUE(f->read_line(line, 255, truncated));
    EXPECT_EQ(line, longer.substr(0, 255));
    EXPECT_TRUE(truncated);
    const char* storage = line.data();

    ASSERT_TRUE(f->read_line(line, 255, truncated));
    EXPECT_EQ(line, exact);
    EXPECT_FALSE(truncated);
    ASSERT_TRUE(f->read_line(line, 255, truncated));
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(truncated);
    EXPECT_EQ(line.data(), storage);  // the caller's string is reused, not reallocated
    ASSERT_TRUE(f->read_line(line, 255, truncated));  // the last line has no line feed
    EXPECT_EQ(line.size(), 255u);
    EXPECT_TRUE(truncated);
    EXPECT_FALSE(f->read_line(line, 255, truncated));
    EXPECT_TRUE(line.empty());
}

TEST_F(DosFileTest, AppendingDropsAnEndingCtrlZInTextModeOnly) {
    struct Case {
        std::string before;
        const char* mode;
        std::string after;
    };
    const Case cases[] = {
        {"old\r\n\x1a", "at", "old\r\nnew\r\n"},  {"old\r\n\x1a", "a", "old\r\nnew\r\n"},
        {"old\r\n\x1a", "a+t", "old\r\nnew\r\n"}, {"old\r\n\x1a", "ab", "old\r\n\x1anew\n"},
        {"old\r\n", "at", "old\r\nnew\r\n"},      {"", "at", "new\r\n"},
    };
    for (const Case& c : cases) {
        write_file(at("log.txt"), c.before);
        auto f = DosFile::open("c:\\log.txt", c.mode, ShareMode::deny_all);
        ASSERT_TRUE(f) << c.mode;
        EXPECT_TRUE(f->write_text("new\n"));
        EXPECT_TRUE(f->close());
        EXPECT_EQ(read_file(at("log.txt")), c.after) << c.mode;
    }
    // A file that is not there is made.
    std::unique_ptr<DosFile> f = DosFile::open("c:\\new.log", "at", ShareMode::deny_all).take();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->write_text("x\n"));
    f.reset();
    EXPECT_EQ(read_file(at("new.log")), "x\r\n");
    // The look at the last byte gives no read access to a file opened to append only.
    f = DosFile::open("c:\\new.log", "at", ShareMode::deny_all).take();
    ASSERT_TRUE(f);
    char byte = 0;
    EXPECT_FALSE(f->read(&byte, 1));
    EXPECT_EQ(byte, 0);
}

TEST_F(DosFileTest, PositionsAndMixedReadWrite) {
    write_file(at("data.bin"), "abcdefgh");
    auto f = DosFile::open("c:\\data.bin", "r+b", ShareMode::deny_write);
    ASSERT_TRUE(f);
    char two[2];
    ASSERT_EQ(count_of(f->read(two, 2)), 2u);
    EXPECT_EQ(f->tell(), 2);
    EXPECT_EQ(f->write("XY", 2), 2u);  // goes where the reading stopped
    EXPECT_EQ(f->tell(), 4);
    EXPECT_EQ(f->get_char(), 'e');
    EXPECT_TRUE(f->seek(-1, SEEK_END));
    EXPECT_EQ(f->get_char(), 'h');
    EXPECT_EQ(f->get_char(), EOF);
    EXPECT_TRUE(f->eof());
    EXPECT_TRUE(f->seek(0, SEEK_END));
    EXPECT_TRUE(f->write_text("ij"));
    EXPECT_EQ(f->size(), 10);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(at("data.bin")), "abXYefghij");
}

// The stream keeps its own file position: it must follow reads that refill the buffer
// or bypass it, line reads across blocks, writes, seeks, and other writers' appends.
TEST_F(DosFileTest, TellFollowsEveryWayTheStreamMoves) {
    const size_t block = 64 * 1024;
    std::string text;
    for (int i = 0; text.size() < 3 * block; ++i) text += "line " + std::to_string(i) + "\r\n";
    write_file(at("big.txt"), text);

    auto t = DosFile::open("c:\\big.txt", "rt", ShareMode::deny_none);
    ASSERT_TRUE(t);
    std::string line;
    bool truncated = false;
    int64_t expected = 0;
    while (expected < int64_t(block + 100)) {
        ASSERT_TRUE(t->read_line(line, 1000, truncated));
        expected += int64_t(line.size() + 2);
        ASSERT_EQ(t->tell(), expected) << line;
    }

    auto b = DosFile::open("c:\\big.txt", "r+b", ShareMode::deny_none);
    ASSERT_TRUE(b);
    std::string chunk(2 * block, '\0');
    EXPECT_EQ(b->get_char(), 'l');
    EXPECT_EQ(count_of(b->read(chunk.data(), 10)), 10u);
    EXPECT_EQ(b->tell(), 11);
    EXPECT_EQ(count_of(b->read(chunk.data(), chunk.size())), chunk.size());  // past the buffer
    EXPECT_EQ(b->tell(), int64_t(11 + chunk.size()));
    EXPECT_EQ(b->write("XY", 2), 2u);
    EXPECT_EQ(b->tell(), int64_t(13 + chunk.size()));
    EXPECT_EQ(b->write(chunk.data(), block), block);  // straight to the file
    EXPECT_EQ(b->tell(), int64_t(13 + chunk.size() + block));
    const int64_t end = int64_t(13 + chunk.size() + block);  // the file grew
    ASSERT_EQ(b->size(), end);
    ASSERT_TRUE(b->seek(-5, SEEK_END));
    EXPECT_EQ(b->tell(), end - 5);
    EXPECT_TRUE(b->write_at(0, "Z", 1));  // a positioned write leaves the position
    EXPECT_EQ(b->tell(), end - 5);

    auto log = DosFile::open("c:\\new.log", "ab", ShareMode::deny_none);
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->write_text("abc"));
    EXPECT_EQ(log->tell(), 3);
    auto other = DosFile::open("c:\\new.log", "ab", ShareMode::deny_none);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->write_text("0123456789"));
    EXPECT_TRUE(other->close());
    EXPECT_TRUE(log->write_text("de"));
    EXPECT_EQ(log->tell(), 15);  // appends land after the other writer's
}

TEST_F(DosFileTest, FixedSizeRecords) {
    write_file(at("recs.dat"), std::string(12, '.'));
    auto f = DosFile::open("c:\\recs.dat", "r+b", ShareMode::deny_none);
    ASSERT_TRUE(f);
    char record[4];
    EXPECT_EQ(f->get_char(), '.');  // buffered reading must not hide the positioned write
    EXPECT_TRUE(f->write_at(4, "ABCD", 4));
    ASSERT_TRUE(f->read_at(4, record, 4));
    EXPECT_EQ(std::string(record, 4), "ABCD");
    EXPECT_EQ(f->tell(), 1);
    char rest[3];
    EXPECT_EQ(count_of(f->read(rest, 3)), 3u);
    EXPECT_EQ(std::string(rest, 3), "...");
    EXPECT_EQ(f->get_char(), 'A');
    EXPECT_FALSE(f->read_at(10, record, 4));  // runs past the end
    EXPECT_TRUE(f->write_at(12, "EFGH", 4));  // a new record at the end
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(at("recs.dat")), "....ABCD....EFGH");

    // Cut in place: a pending write goes out first and is cut with the rest.
    f = DosFile::open("c:\\recs.dat", "r+b", ShareMode::deny_write);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->seek(0, SEEK_END));
    EXPECT_EQ(f->write("IJ", 2), 2u);
    EXPECT_TRUE(f->truncate(8));
    EXPECT_EQ(f->size(), 8);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(at("recs.dat")), "....ABCD");
    f = DosFile::open("c:\\recs.dat", "rb", ShareMode::deny_none);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->truncate(0));  // a reader cannot cut the file
}

TEST_F(DosFileTest, OpenErrors) {
    make_dirs(at("dir"));
    // Readers take regular files only, and find that out without waiting: a FIFO
    // without a writer, a device, a link to one. A file without the owner's write
    // permission is read-only for every user, root included.
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0666), 0);
    ASSERT_EQ(symlink("/dev/zero", at("zero").c_str()), 0);
    write_file(at("ro.txt"), "r");
    chmod(at("ro.txt").c_str(), 0444);
    struct Case {
        const char* path;
        const char* mode;
        int number;
    };
    // DOS has no number for a directory opened as a file: the host's error shows.
    const int is_dir = dos::dos_error_from_errno(EISDIR);
    const Case cases[] = {
        {"c:\\none.txt", "rt", 2},       {"c:\\nodir\\none.txt", "rt", 3},
        {"c:\\nodir\\new.txt", "wt", 3}, {"c:\\dir", "rb", is_dir},
        {"c:\\dir", "wb", is_dir},       {"c:\\x.txt", "q", 19},
        {"c:\\x.txt", "rw", 19},         {"q:\\x.txt", "rt", 15},
        {"c:\\fifo", "rt", 5},           {"c:\\fifo", "r+b", 5},
        {"c:\\fifo", "at", 15},          {"c:\\zero", "rb", 5},
        {"/dev/zero", "rt", 5},          {"c:\\ro.txt", "wt", 5},
        {"c:\\ro.txt", "at", 5},         {"c:\\ro.txt", "r+b", 5},
    };
    unsetenv("KAVRIN_DRIVE_Q");
    for (const Case& c : cases) {
        const auto failed = DosFile::open(c.path, c.mode, ShareMode::deny_none);
        EXPECT_FALSE(failed) << c.path;
        EXPECT_EQ(failed.number(), c.number) << c.path << " " << c.mode;
        EXPECT_FALSE(failed.lock_conflict());
    }
    EXPECT_EQ(read_file(at("ro.txt")), "r");
    EXPECT_TRUE(DosFile::open("c:\\ro.txt", "rt", ShareMode::deny_write));
}

TEST_F(DosFileTest, AppendThroughALinkOnlyWhereTheCallerAllowsIt) {
    write_file(at("outside/target.txt"), "t");
    make_dirs(at("area"));
    ASSERT_EQ(symlink(at("outside/target.txt").c_str(), at("area/descript.ion").c_str()), 0);
    ASSERT_EQ(symlink(at("outside/none.txt").c_str(), at("area/new.ion").c_str()), 0);
    for (const char* path : {"c:\\area\\descript.ion", "c:\\area\\new.ion"}) {
        for (const char* mode : {"at", "ab", "r+t"}) {
            const auto failed =
                DosFile::open(path, mode, ShareMode::deny_none, dos::LinkRule::refuse);
            EXPECT_FALSE(failed) << path << " " << mode;
            EXPECT_EQ(failed.number(), 5);
            EXPECT_TRUE(failed.link_refused());
        }
    }
    EXPECT_EQ(names_in(at("outside")), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(read_file(at("outside/target.txt")), "t");
    // Without the rule the link is followed.
    auto f = DosFile::open("c:\\area\\descript.ion", "at", ShareMode::deny_none);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->write_text("u"));
    EXPECT_TRUE(f->close());
    EXPECT_EQ(read_file(at("outside/target.txt")), "tu");
}

TEST_F(DosFileTest, DescriptorsAreCloseOnExec) {
    auto f = DosFile::open("c:\\x.txt", "wt", ShareMode::deny_all);
    ASSERT_TRUE(f);
    EXPECT_TRUE(fcntl(f->fd(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(DosFileTest, SharingModesWithinOneProcess) {
    // Every open is its own lock owner, as every DOS open was its own sharing entry.
    write_file(at("shared.txt"), "s");
    struct Case {
        const char* first_mode;
        ShareMode first_share;
        const char* second_mode;
        ShareMode second_share;
        bool conflict;
    };
    const Case cases[] = {
        {"rt", ShareMode::deny_write, "rt", ShareMode::deny_write, false},
        {"rt", ShareMode::deny_write, "at", ShareMode::deny_write, true},
        {"at", ShareMode::deny_all, "rt", ShareMode::deny_write, true},
        {"at", ShareMode::deny_all, "rt", ShareMode::deny_none, false},
        {"rt", ShareMode::deny_none, "at", ShareMode::deny_all, false},
        {"r+t", ShareMode::deny_write, "rb", ShareMode::deny_all, true},
    };
    for (const Case& c : cases) {
        auto first = DosFile::open("c:\\shared.txt", c.first_mode, c.first_share);
        ASSERT_TRUE(first);
        auto second = DosFile::open("c:\\shared.txt", c.second_mode, c.second_share);
        EXPECT_EQ(!second, c.conflict) << c.first_mode << " then " << c.second_mode;
        EXPECT_EQ(second.lock_conflict(), c.conflict);
        if (c.conflict) {
            EXPECT_EQ(second.number(), 5);
        }
    }
}

TEST_F(DosFileTest, FileLockedByAnotherProcess) {
    write_file(at("area.dat"), "contents");
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = DosFile::open("c:\\area.dat", "r+b", ShareMode::deny_write);
        char c = held ? '1' : '0';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (read(release[0], &c, 1) != 1) _exit(3);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');

    const auto reading = DosFile::open("c:\\area.dat", "rt", ShareMode::deny_write);
    EXPECT_FALSE(reading);
    EXPECT_EQ(reading.number(), 5);
    EXPECT_TRUE(reading.lock_conflict());
    // "w" must not truncate a file somebody else holds.
    const auto writing = DosFile::open("c:\\area.dat", "wt", ShareMode::deny_all);
    EXPECT_FALSE(writing);
    EXPECT_TRUE(writing.lock_conflict());
    EXPECT_EQ(read_file(at("area.dat")), "contents");
    // Deny none takes no lock and is not kept out.
    EXPECT_TRUE(DosFile::open("c:\\area.dat", "rb", ShareMode::deny_none));

    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto f = DosFile::open("c:\\area.dat", "rt", ShareMode::deny_write);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f.lock_conflict());
    for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

TEST_F(DosFileTest, PlainPermissionErrorIsNotALockConflict) {
    std::string dos_path;
    if (geteuid() != 0) {
        write_file(at("secret.txt"), "s");
        chmod(at("secret.txt").c_str(), 0);
        dos_path = "c:\\secret.txt";
    } else {
        // Root passes every permission check on ordinary files. sysfs refuses to make
        // new files to everybody (EACCES), so creating one there is a permission error
        // root gets too.
        struct statfs fs;
        const long kSysfsMagic = 0x62656572;
        if (statfs("/sys", &fs) != 0 || long(fs.f_type) != kSysfsMagic) {
            GTEST_SKIP() << "no sysfs to provoke a permission error as root";
        }
        dos_path = "/sys/kavrin-test-no-such-file";
    }
    const auto failed = DosFile::open(dos_path, "wt", ShareMode::deny_all);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.number(), 5);
    EXPECT_FALSE(failed.lock_conflict());
}

TEST_F(DosFileTest, ReplaceCommitsUnderTheNameOnDiskKeepingTheMode) {
    write_file(at("area/FILES.BBS"), "old\r\n");
    chmod(at("area/FILES.BBS").c_str(), 0640);
    std::unique_ptr<ReplaceFile> r = ReplaceFile::open("c:\\area\\files.bbs", "wt").take();
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->file().write_text("new\n"));
    EXPECT_TRUE(r->file().flush());
    EXPECT_EQ(read_file(at("area/FILES.BBS")), "old\r\n");  // untouched until commit
    EXPECT_EQ(names_in(at("area")).size(), 2u);             // the file and its temporary

    // The old file stays locked for writing until the rename.
    const auto held = DosFile::open("c:\\area\\files.bbs", "rt", ShareMode::deny_write);
    EXPECT_FALSE(held);
    EXPECT_TRUE(held.lock_conflict());

    ASSERT_TRUE(r->commit());
    EXPECT_EQ(names_in(at("area")), std::vector<std::string>{"FILES.BBS"});
    EXPECT_EQ(read_file(at("area/FILES.BBS")), "new\r\n");
    struct stat st;
    ASSERT_EQ(stat(at("area/FILES.BBS").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(DosFile::open("c:\\area\\files.bbs", "rt", ShareMode::deny_write));
    r.reset();
    EXPECT_EQ(names_in(at("area")), std::vector<std::string>{"FILES.BBS"});
}

TEST_F(DosFileTest, ReplaceWithoutCommitLeavesTheOldFile) {
    write_file(at("area/files.bbs"), "old\r\n");
    {
        auto r = ReplaceFile::open("c:\\area\\FILES.BBS", "wb");
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->file().write_text(std::string(100000, 'n')));
    }
    EXPECT_EQ(names_in(at("area")), std::vector<std::string>{"files.bbs"});
    EXPECT_EQ(read_file(at("area/files.bbs")), "old\r\n");
    EXPECT_TRUE(DosFile::open("c:\\area\\files.bbs", "wt", ShareMode::deny_all));
}

TEST_F(DosFileTest, ReplaceMakesANewFileAndReportsErrors) {
    make_dirs(at("area"));
    auto r = ReplaceFile::open("c:\\area\\new.txt", "wt");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->file().write_text("a\n"));
    EXPECT_EQ(r->backup_old("c:\\area\\new.bak").number(), 2);  // there is no old file
    ASSERT_TRUE(r->commit());
    EXPECT_EQ(read_file(at("area/new.txt")), "a\r\n");
    EXPECT_FALSE(r->commit());

    EXPECT_EQ(ReplaceFile::open("c:\\nodir\\x.txt", "wt").number(), 3);
    EXPECT_EQ(ReplaceFile::open("c:\\area\\x.txt", "rt").number(), 19);
}

TEST_F(DosFileTest, ReplaceKeepsABackupOfTheOldFile) {
    write_file(at("area/files.bbs"), "old\r\n");
    const timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("area/files.bbs").c_str(), times, 0), 0);
    write_file(at("area/FILESBBS.BAK"), "older backup");
    auto r = ReplaceFile::open("c:\\area\\files.bbs", "wt");
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->backup_old("c:\\area\\filesbbs.bak"));
    EXPECT_TRUE(r->file().write_text("new\n"));
    ASSERT_TRUE(r->commit());
    EXPECT_EQ(names_in(at("area")), (std::vector<std::string>{"FILESBBS.BAK", "files.bbs"}));
    EXPECT_EQ(read_file(at("area/FILESBBS.BAK")), "old\r\n");
    EXPECT_EQ(read_file(at("area/files.bbs")), "new\r\n");
    struct stat st;
    ASSERT_EQ(stat(at("area/FILESBBS.BAK").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1500000000);
}

// The files a replace leaves alone: a link (to a file outside, or to nothing), a file
// without the owner's write permission (for root too), and entries that are no file.
TEST_F(DosFileTest, ReplaceLeavesLinksReadOnlyFilesAndSpecialFilesAlone) {
    write_file(at("outside/passwd"), "root:x:0:0\n");
    make_dirs(at("area"));
    ASSERT_EQ(symlink(at("outside/passwd").c_str(), at("area/link.bbs").c_str()), 0);
    ASSERT_EQ(symlink(at("outside/none").c_str(), at("area/dangling.bbs").c_str()), 0);
    write_file(at("area/ro.bbs"), "read only\r\n");
    chmod(at("area/ro.bbs").c_str(), 0444);
    ASSERT_EQ(mkfifo(at("area/fifo.bbs").c_str(), 0666), 0);
    struct Case {
        const char* path;
        bool link;
    };
    const Case cases[] = {
        {"c:\\area\\link.bbs", true},
        {"c:\\area\\dangling.bbs", true},
        {"c:\\area\\ro.bbs", false},
        {"c:\\area\\fifo.bbs", false},
    };
    for (const Case& c : cases) {
        const auto failed = ReplaceFile::open(c.path, "wt");
        EXPECT_FALSE(failed) << c.path;
        EXPECT_EQ(failed.number(), 5) << c.path;
        EXPECT_EQ(failed.link_refused(), c.link) << c.path;
    }
    EXPECT_EQ(read_file(at("outside/passwd")), "root:x:0:0\n");
    EXPECT_EQ(names_in(at("outside")), std::vector<std::string>{"passwd"});
    EXPECT_EQ(read_file(at("area/ro.bbs")), "read only\r\n");
    EXPECT_EQ(names_in(at("area")).size(), 4u);  // no temporary file left

    // A backup name that is a link is left alone too, and the replace goes on.
    write_file(at("area/files.bbs"), "old\r\n");
    ASSERT_EQ(symlink(at("outside/passwd").c_str(), at("area/filesbbs.bak").c_str()), 0);
    auto r = ReplaceFile::open("c:\\area\\files.bbs", "wt");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->backup_old("c:\\area\\filesbbs.bak").link_refused());
    EXPECT_TRUE(r->file().write_text("new\n"));
    ASSERT_TRUE(r->commit());
    EXPECT_TRUE(testutil::is_symlink(at("area/filesbbs.bak")));
    EXPECT_EQ(read_file(at("outside/passwd")), "root:x:0:0\n");
    EXPECT_EQ(read_file(at("area/files.bbs")), "new\r\n");
}

TEST_F(DosFileTest, ReplaceKeepsTheOwnerOfTheOldFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const uid_t kOwner = 4321;
    const gid_t kGroup = 4322;
    write_file(at("area/files.bbs"), "old\r\n");
    ASSERT_EQ(chown(at("area/files.bbs").c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(chmod(at("area/files.bbs").c_str(), 0604), 0);
    auto r = ReplaceFile::open("c:\\area\\files.bbs", "wt");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->file().write_text("new\n"));
    ASSERT_TRUE(r->commit());
    struct stat st;
    ASSERT_EQ(stat(at("area/files.bbs").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(read_file(at("area/files.bbs")), "new\r\n");
}

// Another program that opened the old file before the rename (and takes no lock) may
// still write into it once the new file is in place: the last look reads what the old
// file gained past the length watched, through the descriptor the replace holds on it.
// One that wrote the file over or cut it instead of appending is told apart.
TEST_F(DosFileTest, ReplaceLooksLastAtWhatTheOldFileGained) {
    struct Case {
        const char* what;
        off_t at;  // where the other program writes; -1 at the end
        std::string written;
        off_t cut_to;  // the length it cuts the file to; -1 none
        std::string appended;
        bool overwritten;
    };
    const Case cases[] = {
        {"a line appended", -1, "NEW.ZIP  New\r\n", -1, "\x1ANEW.ZIP  New\r\n", false},
        {"a line still being written", -1, "NEW.ZIP  Ne", -1, "\x1ANEW.ZIP  Ne", false},
        {"nothing", -1, "", -1, "\x1A", false},
        {"the byte behind what was read written over", 5, "MORE\r\n", -1, "MORE\r\n", false},
        {"the last byte of what was read written over", 4, "!\r\nNEW", -1, "", true},
        {"written over in place", 0, "FOO", -1, "", true},
        {"cut", -1, "", 3, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The new contents were made from the first 5 bytes, the text before the Ctrl-Z.
        write_file(at("area/files.bbs"), "old\r\n\x1A");
        const int other = open(at("area/files.bbs").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        auto r = ReplaceFile::open("c:\\area\\files.bbs", "wt");
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->watch_old(5));
        EXPECT_TRUE(r->file().write_text("new\n"));
        ASSERT_TRUE(r->commit());
        const off_t to = c.at >= 0 ? c.at : lseek(other, 0, SEEK_END);
        EXPECT_EQ(pwrite(other, c.written.data(), c.written.size(), to), ssize_t(c.written.size()));
        if (c.cut_to >= 0) {
            EXPECT_EQ(ftruncate(other, c.cut_to), 0);
        }
        close(other);
        const dos::Result<dos::OldFileGain> gain = r->last_look();
        ASSERT_TRUE(gain);
        EXPECT_EQ(gain->overwritten, c.overwritten);
        EXPECT_EQ(gain->appended, c.appended);
        EXPECT_EQ(read_file(at("area/files.bbs")), "new\r\n");
        // Looked at once, the old file is let go.
        const dos::Result<dos::OldFileGain> again = r->last_look();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->appended, "");
    }

    // A replace that watched nothing has nothing to look at.
    write_file(at("area/files.bbs"), "old\r\n");
    auto r = ReplaceFile::open("c:\\area\\files.bbs", "wt");
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->commit());
    const dos::Result<dos::OldFileGain> gain = r->last_look();
    ASSERT_TRUE(gain);
    EXPECT_FALSE(gain->overwritten);
    EXPECT_EQ(gain->appended, "");
}

// A killed run leaves its temporary file beside the file it replaced; the next replace
// in that directory removes it, but never one of a run that is still alive or one
// that somebody holds locked.
TEST_F(DosFileTest, ReplaceRemovesTheLeftoversOfDeadRuns) {
    const std::string dead = std::to_string(testutil::dead_pid());
    const std::string live = std::to_string(getppid());
    write_file(at("area/files.bbs"), "old\r\n");
    write_file(at("area/.kvr" + dead + ".0.tmp"), "half written");
    write_file(at("area/.kvr" + dead + ".1.tmp"), "held by another host");
    write_file(at("area/.kvr" + live + ".0.tmp"), "being written");
    write_file(at("area/.kvrx.0.tmp"), "not ours");
    auto held = DosFile::open("c:\\area\\.kvr" + dead + ".1.tmp", "r+b", ShareMode::deny_write);
    ASSERT_TRUE(held);
    auto r = ReplaceFile::open("c:\\area\\files.bbs", "wt");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->file().write_text("new\n"));
    ASSERT_TRUE(r->commit());
    std::vector<std::string> kept = {".kvr" + dead + ".1.tmp", ".kvr" + live + ".0.tmp",
                                     ".kvrx.0.tmp", "files.bbs"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names_in(at("area")), kept);
}

}  // namespace
