// The one interface over the message bases: each kind tells where it stood before a
// posting, takes a posting back from there (its own messages only, and only when
// nothing else lies past the mark), and leaves none of a message it gave up.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/messagebase.h"
#include "platform/clock.h"
#include "platform/faults.h"
#include "support/capture.h"
#include "support/testutil.h"

namespace kavrin {
namespace {

// 4 March 2026, 05:06:07 UTC.
constexpr int64_t kNow = 1772600767;
constexpr unsigned kMaxLen = 1024;  // the smallest MSGMAXLEN

// The announcement: a few lines, or (`long_text`) more than one part holds.
std::string announcement(bool long_text) {
    std::string text = "FOO.ZIP     12345 05-04-93 Foo tool\r\n";
    if (long_text) {
        while (text.size() < kMaxLen * 3 / 2)
            text += "LINE.ZIP     1000 05-04-93 a file of the list\r\n";
    }
    return text;
}

// The marks the postings told.
struct Watch : PostingWatch {
    std::vector<PostingMark> marks;
    void posting_starts(const PostingMark& mark) override { marks.push_back(mark); }
};

struct Case {
    const char* name;
    Section kind;
    const char* where;  // below the test directory
    bool long_text;
};
const Case kCases[] = {
    {"netmail", Section::netmail, "/netmail\\", false},
    {"netmail in parts", Section::netmail, "/netmail", true},
    {"echomail", Section::echomail, "/", false},
    {"echomail in parts", Section::echomail, "/", true},
    {"squish", Section::squish, "/files", false},
    {"squish in parts", Section::squish, "/files\\", true},
};

// A base of one kind in a directory of its own, and a definition to post into it.
struct Bench {
    explicit Bench(const Case& c) : kind(c.kind) {
        cfg.system_cfg.temp_path = dir.path() + "/";
        cfg.announce_cfg.msg_max_len = kMaxLen;
        run.work_dir = dir.path() + "/";
        run.msg_text_name = dir / "announce.txt";
        msg.from = "Kavrin";
        msg.to = "All";
        msg.subject = "New files";
        msg.origin = "The Board";
        msg.orig_addr = {2, 240, 5, 0, ""};
        msg.dest_addr = {2, 241, 7, 0, ""};
        msg.board = 7;
        base = message_base(c.kind, dir.path() + c.where);
    }
    PostResult post(bool long_text) {
        testutil::write_file(run.msg_text_name, announcement(long_text));
        return base->post(cfg, run, msg, false, &watch);
    }
    // Every file of the base with its contents.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> found;
        const std::string base_dir = kind == Section::netmail ? dir / "netmail" : dir.path();
        for (const std::string& name : testutil::names_in(base_dir)) {
            if (name == "announce.txt" || name == "netmail") continue;
            found[name] = testutil::read_file(base_dir + "/" + name);
        }
        return found;
    }

    Section kind;
    testutil::TempDir dir;
    Config cfg;
    RunState run;
    MsgCfg msg;
    Watch watch;
    std::unique_ptr<MessageBase> base;
};

class MessageBaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        dos::set_now_for_test(kNow);
    }
    void TearDown() override {
        dos::faults::disarm();
        dos::set_now_for_test(-1);
    }
    testutil::OutputCapture capture;
};

TEST_F(MessageBaseTest, EachBaseTakesAPostingBackToWhereItStood) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bench b(c);
        ASSERT_TRUE(b.base);
        EXPECT_EQ(b.base->kind(), c.kind);
        ASSERT_EQ(b.post(c.long_text), PostResult::posted);
        const auto after_first = b.files();
        ASSERT_EQ(b.post(c.long_text), PostResult::posted);
        ASSERT_EQ(b.watch.marks.size(), 2u);
        const PostingMark& first = b.watch.marks[0];
        const PostingMark& second = b.watch.marks[1];
        EXPECT_EQ(second.parts > 1, c.long_text);
        // The second posting's serials follow the first's.
        EXPECT_EQ(second.serial, first.serial + first.parts);
        EXPECT_TRUE(b.base->mark_fits(second));
        EXPECT_NE(b.files(), after_first);

        EXPECT_EQ(b.base->take_back(second), TakeBack::done);
        EXPECT_EQ(b.files(), after_first);
        // Taking back again finds nothing more to take.
        EXPECT_EQ(b.base->take_back(second), TakeBack::done);
        EXPECT_EQ(b.files(), after_first);
    }
}

// Past the first posting's mark lies a second posting too: a Hudson base or a Squish
// area is left alone, a *.MSG directory loses only the first posting's messages.
TEST_F(MessageBaseTest, ATakeBackLeavesWhatThePostingDidNotWrite) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bench b(c);
        ASSERT_EQ(b.post(c.long_text), PostResult::posted);
        ASSERT_EQ(b.post(false), PostResult::posted);
        const auto before = b.files();
        if (c.kind == Section::netmail) {
            EXPECT_EQ(b.base->take_back(b.watch.marks[0]), TakeBack::done);
            EXPECT_EQ(b.files().size(), 1u);
        } else {
            EXPECT_EQ(b.base->take_back(b.watch.marks[0]), TakeBack::left_alone);
            EXPECT_EQ(b.files(), before);
        }
    }
}

// A mark with sizes beyond the files, with another number of sizes or without parts
// cannot be where the base stood.
TEST_F(MessageBaseTest, AMarkBeyondTheFilesDoesNotFit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bench b(c);
        ASSERT_EQ(b.post(c.long_text), PostResult::posted);
        const PostingMark& mark = b.watch.marks[0];
        EXPECT_TRUE(b.base->mark_fits(mark));
        PostingMark beyond = mark;
        for (int64_t& size : beyond.sizes) size += 1000000;
        if (c.kind == Section::netmail) beyond.sizes[0] = 0x100000000LL;
        EXPECT_FALSE(b.base->mark_fits(beyond));
        PostingMark more = mark;
        more.sizes.push_back(0);
        EXPECT_FALSE(b.base->mark_fits(more));
        PostingMark no_parts = mark;
        no_parts.parts = 0;
        EXPECT_FALSE(b.base->mark_fits(no_parts));
    }
}

// A message whose later part cannot be written leaves none of its parts behind.
TEST_F(MessageBaseTest, AMessageGivenUpAfterSomePartsLeavesNoneOfThem) {
    struct FaultCase {
        Case base;
        dos::faults::Rule fault;  // counted from the second posting on
    } cases[] = {
        {{"netmail", Section::netmail, "/netmail", true},
         {dos::faults::Op::write, "netmail", 2, 1, ENOSPC}},
        {{"echomail", Section::echomail, "/", true},
         {dos::faults::Op::write, "msghdr.bbs", 2, 1, ENOSPC}},
        {{"squish", Section::squish, "/files", true},
         {dos::faults::Op::write, "files.sqd", 4, 1, ENOSPC}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.base.name);
        Bench b(c.base);
        ASSERT_EQ(b.post(false), PostResult::posted);
        const auto before = b.files();
        dos::faults::arm(c.fault);
        EXPECT_EQ(b.post(true), PostResult::failed);
        EXPECT_EQ(dos::faults::failures(), 1u);
        dos::faults::disarm();
        EXPECT_EQ(b.files(), before);
        ASSERT_EQ(b.watch.marks.size(), 2u);
        EXPECT_GT(b.watch.marks[1].parts, 1u);
    }
}

TEST(MessageBase, OnlyMessageBasesHaveOne) {
    for (Section kind : {Section::announce, Section::filelist, Section::unknown})
        EXPECT_FALSE(message_base(kind, "x"));
}

}  // namespace
}  // namespace kavrin
