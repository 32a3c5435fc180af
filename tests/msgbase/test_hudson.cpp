// The Hudson message base: parts written as messages, read back by a reader made from
// the record layouts; bases whose files do not fit together, failed writes, boards
// outside the table, a lock held by another node and two nodes posting at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "msgbase/hudson.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/faults.h"
#include "runtime/output.h"
#include "support/bytes.h"
#include "support/capture.h"
#include "support/hudsonread.h"
#include "support/testutil.h"
#include "text/charconvert.h"
#include "text/textcase.h"

namespace kavrin {
namespace {

using testutil::read_file;
using testutil::write_file;

// 4 March 2026, 05:06:07 UTC.
constexpr int64_t kNow = 1772600767;
const char* const kNames[] = {"msghdr.bbs", "msgidx.bbs", "msgtoidx.bbs", "msginfo.bbs",
                              "msgtxt.bbs"};

class HudsonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        dos::set_now_for_test(kNow);
        echo = base.path() + "/";
        msg.from = "Kavrin";
        msg.to = "All";
        msg.subject = "New files";
        msg.orig_addr = {2, 240, 5, 0, ""};
        msg.dest_addr = {2, 241, 7, 0, ""};
        msg.attr = 0x1A3;  // only the low byte is the message's attribute byte
        msg.board = 7;
    }
    void TearDown() override {
        dos::faults::disarm();
        dos::set_now_for_test(-1);
    }

    PostResult post(const std::string& text) {
        return write_hudson_part(msg, echo, {"\x01MSGID: x\n", text, "\r--- t\r"}, false);
    }
    // The five files as they are (a missing file as "-").
    std::string files() const {
        std::string all;
        for (const char* name : kNames) {
            const std::string path = base / name;
            all += std::string(name) + ":" + (testutil::file_exists(path) ? read_file(path) : "-");
        }
        return all;
    }

    testutil::OutputCapture capture;
    testutil::TempDir base;
    std::string echo;
    MsgCfg msg;
};

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A block as it lies in msgtxt.bbs: the length byte, the characters, zeros.
std::string block(const std::string& chars) {
    std::string b(1, static_cast<char>(chars.size()));
    b += chars;
    b.resize(256, '\0');
    return b;
}

TEST_F(HudsonTest, NewBaseThenExistingBase) {
    capture.settings().notify_type = 4;
    capture.settings().work_dir = capture.dir().path() + "/";
    ASSERT_EQ(post("Line one\n\x01 not a control line\n"), PostResult::posted);
    const std::string long_text(300, 'x');
    ASSERT_EQ(post(long_text), PostResult::posted);

    // The first header, byte by byte.
    const std::string expected_header = testutil::Bytes(187)
                                            .u16(0, 1)     // number
                                            .u16(8, 0)     // first block
                                            .u16(10, 1)    // blocks
                                            .u16(12, 241)  // destination net
                                            .u16(14, 7)    // destination node
                                            .u16(16, 240)  // origin net
                                            .u16(18, 5)    // origin node
                                            .u8(20, 2)     // destination zone
                                            .u8(21, 2)     // origin zone
                                            .u8(24, 0xA3)  // attributes
                                            .u8(26, 7)     // board
                                            .pascal(27, "05:06")
                                            .pascal(33, "03-04-26")
                                            .pascal(42, "All")
                                            .pascal(78, "Kavrin")
                                            .pascal(114, "New files")
                                            .str();
    EXPECT_EQ(read_file(base / "msghdr.bbs").substr(0, 187), expected_header);

    const testutil::HudsonBase read = testutil::read_hudson_base(base.path());
    EXPECT_EQ(read.problem, "");
    ASSERT_EQ(read.messages.size(), 2u);
    EXPECT_EQ(read.lowest, 1);
    EXPECT_EQ(read.highest, 2);
    EXPECT_EQ(read.total, 2);
    for (size_t board = 0; board < 200; ++board) {
        EXPECT_EQ(read.active[board], board == 6 ? 2 : 0) << "board " << board + 1;
    }
    // The control lines keep their control byte, the body shows it as "@".
    EXPECT_EQ(read.messages[0].text, "\x01MSGID: x\rLine one\r@ not a control line\r\r--- t\r");
    const testutil::HudsonMessage& second = read.messages[1];
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.first_block, 1);
    EXPECT_EQ(second.block_count, 2);
    EXPECT_EQ(second.text, "\x01MSGID: x\r" + long_text + "\r--- t\r");
    EXPECT_EQ(second.index_number, 2);
    EXPECT_EQ(second.to_index, "All");
    EXPECT_EQ(read.blocks, 3u);

    // Logged once (the log wraps the long path) and noted for the sysop.
    EXPECT_EQ(count_of(capture.logged(), "Created new message base files in path"), 1u);
    EXPECT_EQ(count_of(read_file(notify_log_path()),
                       "Created new message base files in path \"" + echo + "\"."),
              1u);
}

TEST_F(HudsonTest, TextBlocks) {
    struct Case {
        std::string text;
        int conversion;
        bool flush;
        std::string blocks;
        std::string current;
    };
    const std::string a254(254, 'a');
    const Case cases[] = {
        // Full blocks of 255 characters, the last one zero-filled.
        {std::string(300, 'a'), kConvertNone, true,
         block(std::string(255, 'a')) + block(std::string(45, 'a')), ""},
        // A replacement of three characters is split between two blocks.
        {a254 + "\xAB", kConvertIbmToAsc, true, block(a254 + "1") + block("/2"), ""},
        {a254 + "\xAB", kConvertStrip, true, block(a254), ""},
        // Line feeds become carriage returns; without the flush the block stays open.
        {"ab\ncd", kConvertNone, false, "", "ab\rcd"},
        {"", kConvertNone, true, "", ""},
    };
    for (const Case& c : cases) {
        TextBlocks out;
        put_text_blocks(out, c.text, c.flush, c.conversion);
        EXPECT_EQ(out.blocks, c.blocks) << c.text.size() << " characters, mode " << c.conversion;
        EXPECT_EQ(out.count, c.blocks.size() / 256);
        EXPECT_EQ(out.current, c.current);
    }
}

TEST_F(HudsonTest, FilesThatDoNotFitTogetherAreLeftAlone) {
    ASSERT_EQ(post("first"), PostResult::posted);
    std::map<std::string, std::string> good;
    for (const char* name : kNames) good[name] = read_file(base / name);
    struct Case {
        const char* what;
        const char* name;
        std::string contents;
    };
    const Case cases[] = {
        {"two headers, one index entry", "msghdr.bbs", good["msghdr.bbs"] + good["msghdr.bbs"]},
        {"a header cut short", "msghdr.bbs", good["msghdr.bbs"].substr(0, 186)},
        {"text blocks not whole", "msgtxt.bbs", good["msgtxt.bbs"] + "xyz"},
        {"an index entry too many", "msgidx.bbs", good["msgidx.bbs"] + "abc"},
        {"an empty base record beside a message", "msginfo.bbs", ""},
        {"a base record of another size", "msginfo.bbs", good["msginfo.bbs"] + "x"},
    };
    size_t reports = 0;
    for (const Case& c : cases) {
        for (const auto& [name, contents] : good) write_file(base / name, contents);
        write_file(base / c.name, c.contents);
        const std::string before = files();
        EXPECT_EQ(post("second"), PostResult::failed) << c.what;
        EXPECT_EQ(files(), before) << c.what;
        EXPECT_EQ(
            count_of(capture.logged(), "Hudson base index files have wrong size. Run fix utility!"),
            ++reports)
            << c.what;
    }
    // A missing base record file beside messages counts as an empty one.
    for (const auto& [name, contents] : good) write_file(base / name, contents);
    ASSERT_EQ(unlink((base / "msginfo.bbs").c_str()), 0);
    EXPECT_EQ(post("second"), PostResult::failed);
    EXPECT_EQ(testutil::read_hudson_base(base.path()).messages.size(), 1u);
}

TEST_F(HudsonTest, BaseRecordOfTwoRecordsIsReadAndRewrittenAsOne) {
    ASSERT_EQ(post("first"), PostResult::posted);
    const std::string info = read_file(base / "msginfo.bbs");
    write_file(base / "msginfo.bbs", info + std::string(406, '\x7F'));
    ASSERT_EQ(post("second"), PostResult::posted);
    const testutil::HudsonBase read = testutil::read_hudson_base(base.path());
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.info_size, 406u);
    EXPECT_EQ(read.highest, 2);
    EXPECT_EQ(read.total, 2);
    EXPECT_EQ(read.active[6], 2);
}

TEST_F(HudsonTest, TextFileSizeLimit) {
    struct Case {
        uint32_t blocks_before;
        size_t text_length;
        PostResult result;
    };
    const Case cases[] = {
        {65400, 10, PostResult::posted},
        {65401, 10, PostResult::failed},
        // Its last block would lie past the 16-bit block numbers.
        {65400, 140 * 255, PostResult::failed},
    };
    for (const Case& c : cases) {
        for (const char* name : kNames) unlink((base / name).c_str());
        write_file(base / "msgtxt.bbs", "");
        ASSERT_EQ(truncate((base / "msgtxt.bbs").c_str(), off_t(c.blocks_before) * 256), 0);
        EXPECT_EQ(post(std::string(c.text_length, 't')), c.result) << c.blocks_before;
        const testutil::HudsonBase read = testutil::read_hudson_base(base.path());
        if (c.result == PostResult::posted) {
            ASSERT_EQ(read.messages.size(), 1u);
            EXPECT_EQ(read.messages[0].first_block, c.blocks_before);
            EXPECT_EQ(read.messages[0].text, "\x01MSGID: x\r" + std::string(10, 't') + "\r--- t\r");
        } else {
            EXPECT_EQ(read.messages.size(), 0u);
            EXPECT_EQ(read.blocks, c.blocks_before);
            EXPECT_NE(
                capture.logged().find("MSGTXT.BBS is dangerously large. Skipped posting message!"),
                std::string::npos);
        }
    }
}

TEST_F(HudsonTest, BoardOutsideTheTableIsRefused) {
    capture.settings().notify_type = 4;
    capture.settings().work_dir = capture.dir().path() + "/";
    struct Case {
        unsigned board;
        bool notify;  // posting the notify message: its failures are not noted again
        int shown;    // the board as the report shows it: as it was given
    };
    const Case cases[] = {
        {0, false, 0},
        {201, false, 201},
        {255, true, 255},
        {0x107, false, 263},
        // BOARD -3 is kept in the 16-bit field as 65533.
        {65533, false, -3},
    };
    for (const Case& c : cases) {
        msg.board = c.board;
        const std::string report = "Hudson board no " + std::to_string(c.shown) +
                                   " is not within 1-200. Skipped posting message!";
        EXPECT_EQ(write_hudson_part(msg, echo, {"k\n", "text", "t\r"}, c.notify),
                  PostResult::failed);
        EXPECT_EQ(count_of(capture.logged(), report), 1u) << c.board;
        const std::string path = notify_log_path();
        EXPECT_EQ(count_of(testutil::file_exists(path) ? read_file(path) : "", report),
                  c.notify ? 0u : 1u)
            << c.board;
        EXPECT_EQ(testutil::names_in(base.path()).size(), 0u) << c.board;
    }
}

TEST_F(HudsonTest, ControlLinesAreConvertedTheSplitTextIsNot) {
    msg.conversion = kConvertIbmToAsc;
    ASSERT_EQ(write_hudson_part(msg, echo,
                                {"\x01PID: \x84\n",
                                 "Gr\x81\xE1"
                                 "e\r",
                                 " * Origin: \x94\r"},
                                false),
              PostResult::posted);
    const testutil::HudsonBase read = testutil::read_hudson_base(base.path());
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0].text,
              "\x01PID: ae\rGr\x81\xE1"
              "e\r * Origin: oe\r");
}

TEST_F(HudsonTest, FailedWriteIsAFailedPostAndLeavesTheBase) {
    ASSERT_EQ(post("first"), PostResult::posted);
    const std::string before = files();
    // A write that fails, or a part that cannot be put on the disk.
    for (const auto& [op, error] :
         {std::pair{dos::faults::Op::write, ENOSPC}, std::pair{dos::faults::Op::fsync, EIO}}) {
        for (const char* name : kNames) {
            dos::faults::arm({op, name, 1, 1, error});
            EXPECT_EQ(post(std::string(600, 's')), PostResult::failed) << name;
            EXPECT_EQ(dos::faults::failures(), 1u) << name;
            dos::faults::disarm();
            EXPECT_EQ(files(), before) << name;
            EXPECT_EQ(count_of(capture.logged(), "Can't write \"" + echo + name + "\"! Error no"),
                      op == dos::faults::Op::write ? 1u : 2u)
                << name;
        }
    }
    ASSERT_EQ(post("second"), PostResult::posted);
    const testutil::HudsonBase read = testutil::read_hudson_base(base.path());
    EXPECT_EQ(read.problem, "");
    ASSERT_EQ(read.messages.size(), 2u);
    EXPECT_EQ(read.messages[1].number, 2);
    EXPECT_EQ(read.messages[1].first_block, 1);
}

TEST_F(HudsonTest, WaitsForAnotherNodesLockOnly) {
    ASSERT_EQ(post("first"), PostResult::posted);
    // Another node holds the base: the post waits until it lets go.
    std::unique_ptr<dos::DosFile> held =
        dos::DosFile::open(base / "msginfo.bbs", "r+b", dos::ShareMode::deny_write).take();
    ASSERT_TRUE(held);
    std::atomic<bool> done{false};
    PostResult result = PostResult::failed;
    std::thread poster([&] {
        result = post("second");
        done = true;
    });
    EXPECT_TRUE(capture.wait_for_logged("\"" + lowname(echo + "msginfo.bbs") +
                                        "\" locked - retrying access."));
    EXPECT_FALSE(done);
    EXPECT_EQ(testutil::read_hudson_base(base.path()).messages.size(), 1u);
    held.reset();
    poster.join();
    EXPECT_EQ(result, PostResult::posted);
    EXPECT_EQ(testutil::read_hudson_base(base.path()).highest, 2);

    // A file that may not be written is no lock: reported at once, not waited for.
    ASSERT_EQ(chmod((base / "msginfo.bbs").c_str(), 0444), 0);
    EXPECT_EQ(post("third"), PostResult::failed);
    EXPECT_NE(capture.logged().find("Can't open \"" + echo + "msginfo.bbs\"! Error no 5"),
              std::string::npos);
}

TEST_F(HudsonTest, TwoNodesPostingAtOnceLeaveTheBaseWhole) {
    constexpr int kParts = 60;
    output().log_stream = nullptr;  // the children must not share the log's buffer
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = fork();
        ASSERT_GE(children[child], 0);
        if (children[child] == 0) {
            int failed = 0;
            for (int part = 0; part < kParts; ++part) {
                // Texts of different lengths, so that the block counts differ.
                const std::string text = "node " + std::to_string(child) + " part " +
                                         std::to_string(part) + "\n" +
                                         std::string(size_t(part % 4) * 200, 'a' + char(child));
                if (post(text) != PostResult::posted) ++failed;
            }
            _exit(failed == 0 ? 0 : 1);
        }
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const testutil::HudsonBase read = testutil::read_hudson_base(base.path());
    EXPECT_EQ(read.problem, "");
    ASSERT_EQ(read.messages.size(), size_t(2 * kParts));
    EXPECT_EQ(read.lowest, 1);
    EXPECT_EQ(read.highest, 2 * kParts);
    EXPECT_EQ(read.total, 2 * kParts);
    EXPECT_EQ(read.active[6], 2 * kParts);
    std::set<std::string> seen;
    uint32_t next_block = 0;
    for (size_t i = 0; i < read.messages.size(); ++i) {
        const testutil::HudsonMessage& m = read.messages[i];
        EXPECT_EQ(m.number, i + 1);
        EXPECT_EQ(m.first_block, next_block) << "message " << m.number;
        next_block = m.first_block + m.block_count;
        const size_t start = m.text.find("node ");
        ASSERT_NE(start, std::string::npos) << m.number;
        seen.insert(m.text.substr(start, m.text.find('\r', start) - start));
    }
    EXPECT_EQ(next_block, read.blocks);
    EXPECT_EQ(seen.size(), size_t(2 * kParts));
}

// A file of the base that is a symbolic link is never written through: the posting
// fails, the link is named, and the file it points to (or would create) stays as it is.
TEST_F(HudsonTest, LinksAreLeftAlone) {
    testutil::TempDir outside;
    const std::string target = outside / "target";
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        ASSERT_EQ(post("first"), PostResult::posted);
        write_file(target, read_file(base / name));
        ASSERT_EQ(unlink((base / name).c_str()), 0);
        ASSERT_EQ(symlink(target.c_str(), (base / name).c_str()), 0);
        const std::string before = files();
        EXPECT_EQ(post("second"), PostResult::failed);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(count_of(capture.logged(), "\"" + echo + name + "\" is a link, left alone."), 1u);
        for (const char* each : kNames) ASSERT_EQ(unlink((base / each).c_str()), 0);
    }
    // A link to nowhere in a new base: nothing is created through it.
    ASSERT_EQ(unlink(target.c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), (base / "msgtxt.bbs").c_str()), 0);
    EXPECT_EQ(post("first"), PostResult::failed);
    EXPECT_FALSE(testutil::file_exists(target));
    EXPECT_TRUE(testutil::is_symlink(base / "msgtxt.bbs"));
}

// Another program that holds any one of the five files locked is waited for, like a
// node holding msginfo.bbs: the post goes in once the lock is gone. The poster is a
// child; the lock is taken here, and given up once the child reports the wait.
TEST_F(HudsonTest, ALockOnAnyFileOfTheBaseIsWaitedFor) {
    for (const char* name : {"msghdr.bbs", "msgtxt.bbs"}) {
        SCOPED_TRACE(name);
        for (const char* each : kNames) unlink((base / each).c_str());
        ASSERT_EQ(post("first"), PostResult::posted);
        std::unique_ptr<dos::DosFile> held =
            dos::DosFile::open(base / name, "r+b", dos::ShareMode::deny_write).take();
        ASSERT_TRUE(held);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            held.reset();  // the child's copy; the lock stays with this process's open
            _exit(post("second") == PostResult::posted ? 0 : 1);
        }
        const std::string waiting = "\"" + lowname(echo + name) + "\" locked - retrying access.";
        int status = 0;
        bool ended = false;
        while (capture.logged().find(waiting) == std::string::npos) {
            if (waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                break;
            }
            usleep(1000);
        }
        EXPECT_FALSE(ended) << "posted without waiting for the lock";
        EXPECT_EQ(testutil::read_hudson_base(base.path()).messages.size(), ended ? 2u : 1u);
        held.reset();
        if (!ended) {
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const testutil::HudsonBase read = testutil::read_hudson_base(base.path());
        EXPECT_EQ(read.problem, "");
        EXPECT_EQ(read.highest, 2);
    }
}

// A node killed between writing a header and writing msginfo.bbs leaves the base record
// one message behind: the next message is numbered above the last header all the same,
// so that no two messages share a number.
TEST_F(HudsonTest, AMessageIsNumberedAboveTheLastHeaderAfterAKill) {
    ASSERT_EQ(post("first"), PostResult::posted);
    output().log_stream = nullptr;  // the child must not share the log's buffer
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dos::faults::arm({dos::faults::Op::write, "msginfo.bbs", 1, 1, dos::faults::kKillProcess});
        static_cast<void>(post("killed"));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(testutil::read_hudson_base(base.path()).highest, 1);

    ASSERT_EQ(post("third"), PostResult::posted);
    const testutil::HudsonBase read = testutil::read_hudson_base(base.path());
    ASSERT_EQ(read.messages.size(), 3u);
    EXPECT_EQ(read.messages[1].number, 2);
    EXPECT_EQ(read.messages[2].number, 3);
    EXPECT_EQ(read.highest, 3);
    EXPECT_EQ(read.problem, "");
}

// Message numbers are 16-bit: a base whose highest number is 65535 takes no further
// message (it would be number 0).
TEST_F(HudsonTest, BaseAtTheHighestNumberIsRefused) {
    ASSERT_EQ(post("first"), PostResult::posted);
    std::string info = read_file(base / "msginfo.bbs");
    info[2] = '\xFF';  // highest: 65535
    info[3] = '\xFF';
    write_file(base / "msginfo.bbs", info);
    const std::string before = files();
    EXPECT_EQ(post("second"), PostResult::failed);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(count_of(capture.logged(),
                       "Hudson base holds message no 65535, the highest number there is. "
                       "Skipped posting message!"),
              1u);
    info[3] = '\xFE';  // 65279: there is room
    write_file(base / "msginfo.bbs", info);
    ASSERT_EQ(post("second"), PostResult::posted);
    EXPECT_EQ(testutil::read_hudson_base(base.path()).highest, 65280);
}

}  // namespace
}  // namespace kavrin
