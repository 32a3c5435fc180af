// The one interface over the message bases: each kind posts where it was made and
// stands one step further for every message it then holds, as the posting record
// judges a posting that a run left under way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "msgbase/messagebase.h"
#include "platform/clock.h"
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

unsigned g_parts_told = 0;
void note_parts(const Config&, unsigned parts) {
    g_parts_told = parts;
}

TEST(MessageBase, EachBaseStandsFurtherByEveryMessagePosted) {
    struct Case {
        const char* name;
        Section kind;
        const char* where;  // below the test directory
        const char* where_after;
        bool long_text;
        uint64_t step;
    };
    const Case cases[] = {
        {"netmail", Section::netmail, "/netmail\\", "/netmail", false, 1},
        {"netmail in parts", Section::netmail, "/netmail", "/netmail", true, 1},
        {"echomail", Section::echomail, "/", "/", true, 187},
        {"squish", Section::squish, "/files", "/files", false, 1},
        {"squish in parts", Section::squish, "/files\\", "/files", true, 1},
    };
    setenv("TZ", "UTC", 1);
    dos::set_now_for_test(kNow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::OutputCapture capture;
        testutil::TempDir dir;
        Config cfg;
        cfg.system_cfg.temp_path = dir.path() + "/";
        cfg.announce_cfg.msg_max_len = kMaxLen;
        RunState run;
        run.msg_text_name = dir / "announce.txt";
        run.posting_parts = note_parts;
        MsgCfg msg;
        msg.from = "Kavrin";
        msg.to = "All";
        msg.subject = "New files";
        msg.origin = "The Board";
        msg.orig_addr = {2, 240, 5, 0, ""};
        msg.dest_addr = {2, 241, 7, 0, ""};
        msg.board = 7;

        const auto base = message_base(c.kind, dir.path() + c.where);
        ASSERT_TRUE(base);
        EXPECT_EQ(base->kind(), c.kind);
        EXPECT_EQ(base->where(), dir.path() + c.where_after);
        EXPECT_EQ(base->message_step(), c.step);
        uint64_t expected = 0;
        for (int posting = 0; posting < 2; ++posting) {
            EXPECT_EQ(base->position(), expected);
            testutil::write_file(run.msg_text_name, announcement(c.long_text));
            g_parts_told = 0;
            ASSERT_EQ(base->post(cfg, run, msg, false), PostResult::posted);
            EXPECT_EQ(g_parts_told > 1, c.long_text);
            expected += g_parts_told * c.step;
        }
        EXPECT_EQ(base->position(), expected);
    }
    dos::set_now_for_test(-1);
}

TEST(MessageBase, OnlyMessageBasesHaveOne) {
    for (Section kind : {Section::announce, Section::filelist, Section::unknown})
        EXPECT_FALSE(message_base(kind, "x"));
}

}  // namespace
}  // namespace kavrin
