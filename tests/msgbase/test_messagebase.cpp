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
#include "support/hudsonread.h"
#include "support/msgread.h"
#include "support/program_home.h"
#include "support/testutil.h"

namespace kavrin {
namespace {

// 4 March 2026, 05:06:07 UTC.
constexpr int64_t kNow = 1772600767;
constexpr unsigned kMaxLen = 1024;  // the smallest MSGMAXLEN

// The announcement of `file`: a few lines, or (`long_text`) more than one part holds.
std::string announcement(bool long_text, const std::string& file = "FOO.ZIP") {
    std::string text = file + "     12345 05-04-93 Foo tool\r\n";
    if (long_text) {
        while (text.size() < kMaxLen * 3 / 2)
            text += "LINE.ZIP     1000 05-04-93 a file of the list\r\n";
    }
    return text;
}

// The files of a base as a take-back may leave them: a Squish area's next UMSGID stays
// where its postings moved it, so that no message number is given out twice.
std::map<std::string, std::string> comparable(std::map<std::string, std::string> files) {
    for (auto& [name, contents] : files) {
        if (name.size() > 4 && name.substr(name.size() - 4) == ".sqd" && contents.size() >= 24)
            contents.replace(20, 4, 4, '\0');
    }
    return files;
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
        in.work_dir = dir.path() + "/";
        in.text_path = dir / "announce.txt";
        msg.from = "Kavrin";
        msg.to = "All";
        msg.subject = "New files";
        msg.origin = "The Board";
        msg.orig_addr = {2, 240, 5, 0, ""};
        msg.dest_addr = {2, 241, 7, 0, ""};
        msg.board = 7;
        base = message_base(c.kind, dir.path() + c.where);
    }
    PostResult post(bool long_text, const std::string& file = "FOO.ZIP") {
        return post_text(announcement(long_text, file));
    }
    PostResult post_text(const std::string& text) {
        testutil::write_file(in.text_path, text);
        return base->post(cfg, in, msg, false, &watch);
    }
    // The report of a take-back of this board's posting that began at `mark`; empty when
    // it was taken back.
    std::string take_back(const PostingMark& mark) {
        return base->take_back(mark, msg.orig_addr).report();
    }
    std::map<std::string, std::string> comparable() const { return kavrin::comparable(files()); }
    // What the base's reader finds wrong: empty when it holds together and counts right.
    std::string problems() const {
        std::string found;
        if (kind == Section::netmail) {
            for (const std::string& p : msgread::read_msg_dir(dir / "netmail").problems)
                found += p + "; ";
        } else if (kind == Section::squish) {
            for (const std::string& p : msgread::read_squish(dir / "files").problems)
                found += p + "; ";
        } else {
            const testutil::HudsonBase h = testutil::read_hudson_base(dir.path());
            found += h.problem;
            unsigned board7 = 0;
            uint16_t lowest = 0;
            for (const testutil::HudsonMessage& m : h.messages) {
                board7 += m.board == 7 ? 1 : 0;
                if (lowest == 0 || m.number < lowest) lowest = m.number;
            }
            if (h.total != h.messages.size() || h.active[6] != board7 ||
                h.highest != h.last_number || (lowest != 0 && h.lowest != lowest))
                found += "msginfo.bbs counts wrong; ";
        }
        return found;
    }
    // The live messages of the base whose text names `file`.
    unsigned naming(const std::string& file) const {
        std::vector<std::string> texts;
        if (kind == Section::netmail) {
            for (const msgread::Message& m : msgread::read_msg_dir(dir / "netmail").messages)
                texts.push_back(m.text);
        } else if (kind == Section::squish) {
            for (const msgread::Message& m : msgread::read_squish(dir / "files").messages)
                texts.push_back(m.text);
        } else {
            for (const testutil::HudsonMessage& m : testutil::read_hudson_base(dir.path()).messages)
                texts.push_back(m.text);
        }
        unsigned n = 0;
        for (const std::string& text : texts) n += testutil::contains(text, file) ? 1 : 0;
        return n;
    }
    // The messages a take-back left as its base's tools leave a deleted one: Squish
    // frames on the free chain, Hudson messages marked deleted.
    size_t removed() const {
        if (kind == Section::squish) return msgread::read_squish(dir / "files").free_frames.size();
        if (kind == Section::echomail) return testutil::read_hudson_base(dir.path()).deleted.size();
        return 0;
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
    PostingInput in;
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

        EXPECT_EQ(b.take_back(second), "");
        EXPECT_EQ(b.comparable(), comparable(after_first));
        // Taking back again finds nothing more to take.
        EXPECT_EQ(b.take_back(second), "");
        EXPECT_EQ(b.comparable(), comparable(after_first));
        EXPECT_EQ(b.problems(), "");
    }
}

// Another posting follows the one taken back, as another program's message follows a
// posting cut off by a kill: only the posting's own messages go, each the way the base's
// tools delete a message, and the base is whole and counted right for the next.
TEST_F(MessageBaseTest, ATakeBackTakesOutThePostingsOwnMessagesWhereverTheyStand) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bench b(c);
        ASSERT_EQ(b.post(c.long_text, "OWN.ZIP"), PostResult::posted);
        const unsigned parts = b.watch.marks[0].parts;
        ASSERT_EQ(b.post(false, "OTHER.ZIP"), PostResult::posted);
        EXPECT_EQ(b.take_back(b.watch.marks[0]), "");
        EXPECT_EQ(b.problems(), "");
        EXPECT_EQ(b.naming("OWN.ZIP"), 0u);
        EXPECT_EQ(b.naming("OTHER.ZIP"), 1u);
        EXPECT_EQ(b.removed(), c.kind == Section::netmail ? 0u : parts);
        const auto after = b.files();
        EXPECT_EQ(b.take_back(b.watch.marks[0]), "");
        EXPECT_EQ(b.files(), after);
        // The next posting goes in beside them.
        ASSERT_EQ(b.post(false, "NEXT.ZIP"), PostResult::posted);
        EXPECT_EQ(b.problems(), "");
        EXPECT_EQ(b.naming("NEXT.ZIP"), 1u);
        EXPECT_EQ(b.naming("OTHER.ZIP"), 1u);
    }
}

// A message is the posting's only when its MSGID carries this board's address as well
// as one of the posting's serials: a record's mark names a serial, never whose message.
TEST_F(MessageBaseTest, AMessageOfAnotherAddressIsNeverTakenBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bench b(c);
        ASSERT_EQ(b.post(c.long_text), PostResult::posted);
        const auto before = b.files();
        EXPECT_EQ(b.base->take_back(b.watch.marks[0], {2, 240, 6, 0, ""}).report(), "");
        EXPECT_EQ(b.files(), before);
        EXPECT_EQ(b.base->take_back(b.watch.marks[0], {2, 240, 5, 0, "fidonet"}).report(), "");
        EXPECT_EQ(b.files(), before);
    }
}

// Another copy of the program posting with this address may give its messages the
// MSGIDs of a posting of this one: a message is the posting's only when it holds the
// text of the part its MSGID names. A mark of an older version, without the texts,
// knows the posting by its MSGIDs alone.
TEST_F(MessageBaseTest, AMessageWithThePostingsMsgidButAnotherTextIsNotTakenBack) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bench b(c);
        // Every line names the upload, so that no part of one text is a part of the other.
        for (const std::string file : {"OWN.ZIP", "OTHER.ZIP"}) {
            std::string text = announcement(c.long_text, file);
            for (size_t at = text.find("\r\n"); at != std::string::npos;
                 at = text.find("\r\n", at + file.size() + 3))
                text.insert(at, " " + file);
            ASSERT_EQ(b.post_text(text), PostResult::posted);
        }
        const PostingMark& own = b.watch.marks[0];
        const PostingMark& other = b.watch.marks[1];
        ASSERT_EQ(own.texts.size(), own.parts);
        EXPECT_TRUE(b.base->mark_fits(own));
        // The posting that began at the first mark, as if its serials were the other's.
        PostingMark same_msgids = own;
        same_msgids.serial = other.serial;
        const auto before = b.files();
        EXPECT_EQ(b.take_back(same_msgids), "");
        EXPECT_EQ(b.files(), before);

        PostingMark older = other;
        older.texts.clear();
        EXPECT_TRUE(b.base->mark_fits(older));
        EXPECT_EQ(b.take_back(older), "");
        EXPECT_EQ(b.naming("OTHER.ZIP"), 0u);
        EXPECT_EQ(b.naming("OWN.ZIP"), own.parts);
        EXPECT_EQ(b.problems(), "");
    }
}

// A mark with another number of sizes, a size below 0, without parts or with texts of
// another number of parts is no mark of a posting into the base; one with sizes beyond
// the files is (the base was packed since: the take-back finds the posting's messages
// wherever they stand).
TEST_F(MessageBaseTest, AMarkOfAnotherShapeDoesNotFit) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Bench b(c);
        ASSERT_EQ(b.post(c.long_text), PostResult::posted);
        const PostingMark& mark = b.watch.marks[0];
        EXPECT_TRUE(b.base->mark_fits(mark));
        PostingMark beyond = mark;
        for (int64_t& size : beyond.sizes) size += 1000000;
        EXPECT_TRUE(b.base->mark_fits(beyond));
        PostingMark negative = mark;
        negative.sizes[0] = -1;
        EXPECT_FALSE(b.base->mark_fits(negative));
        PostingMark more = mark;
        more.sizes.push_back(0);
        EXPECT_FALSE(b.base->mark_fits(more));
        PostingMark no_parts = mark;
        no_parts.parts = 0;
        EXPECT_FALSE(b.base->mark_fits(no_parts));
        PostingMark texts_more = mark;
        texts_more.texts.push_back({});
        EXPECT_FALSE(b.base->mark_fits(texts_more));
        if (mark.parts > 1) {
            PostingMark texts_missing = mark;
            texts_missing.texts.pop_back();
            EXPECT_FALSE(b.base->mark_fits(texts_missing));
        }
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
        EXPECT_EQ(b.comparable(), comparable(before));
        ASSERT_EQ(b.watch.marks.size(), 2u);
        EXPECT_GT(b.watch.marks[1].parts, 1u);
    }
}

// A take-back whose calls fail part-way (once, twice in a row, for good) leaves its base
// as it found it or as a take-back from the same mark finishes: after a clean one only
// the posting's messages are gone, whatever followed them stays, and the base holds
// together and counts right.
TEST_F(MessageBaseTest, ATakeBackThatFailsLeavesItsBaseForTheNextOneToFinish) {
    using dos::faults::Op;
    for (const Case& c : kCases) {
        if (!c.long_text) continue;
        for (bool followed : {false, true}) {
            for (Op op : {Op::open, Op::read, Op::write, Op::fsync}) {
                for (unsigned nth = 1; nth <= 6; ++nth) {
                    for (unsigned times : {1u, 2u, 999u}) {
                        SCOPED_TRACE(std::string(c.name) + (followed ? ", followed" : "") +
                                     ", op " + std::to_string(int(op)) + ", call " +
                                     std::to_string(nth) + ", times " + std::to_string(times));
                        Bench b(c);
                        ASSERT_EQ(b.post(true, "OWN.ZIP"), PostResult::posted);
                        if (followed) {
                            ASSERT_EQ(b.post(false, "OTHER.ZIP"), PostResult::posted);
                        }
                        const auto before = b.comparable();
                        dos::faults::arm({op, "", nth, times, EIO});
                        const std::string failed = b.take_back(b.watch.marks[0]);
                        dos::faults::disarm();
                        if (!failed.empty()) {
                            EXPECT_TRUE(testutil::contains(failed, "Error no")) << failed;
                            // Not refused by the next one, which finishes it.
                            EXPECT_EQ(b.take_back(b.watch.marks[0]), "");
                        }
                        EXPECT_EQ(b.problems(), "");
                        EXPECT_EQ(b.naming("OWN.ZIP"), 0u);
                        EXPECT_EQ(b.naming("OTHER.ZIP"), followed ? 1u : 0u);
                        EXPECT_NE(b.comparable(), before);
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
    }
}

// A message whose part fails and whose take-back fails after it is cut off: the posting
// says so, and a take-back from its mark afterwards leaves the base as it was before the
// posting. Whatever call on a file of the base fails twice or for good, the posting is
// made, given up whole or cut off.
TEST_F(MessageBaseTest, APartAndItsTakeBackFailingLeaveThePostingCutOff) {
    using dos::faults::Op;
    const std::map<Section, std::vector<const char*>> files = {
        {Section::netmail, {"netmail"}},
        {Section::echomail, {"msghdr.bbs", "msgtxt.bbs", "msginfo.bbs"}},
        {Section::squish, {"files.sqd", "files.sqi"}}};
    for (const Case& c : kCases) {
        if (!c.long_text) continue;
        unsigned cut_off = 0;
        for (const char* file : files.at(c.kind)) {
            for (Op op : {Op::open, Op::write, Op::fsync}) {
                for (unsigned times : {2u, 999u}) {
                    for (unsigned nth = 1; nth <= 8; ++nth) {
                        SCOPED_TRACE(std::string(c.name) + ", op " + std::to_string(int(op)) + " " +
                                     std::to_string(nth) + " of " + file + ", times " +
                                     std::to_string(times));
                        Bench b(c);
                        ASSERT_EQ(b.post(false, "BEFORE.ZIP"), PostResult::posted);
                        const auto before = b.comparable();
                        dos::faults::arm({op, file, nth, times, EIO});
                        const PostResult result = b.post(true, "OWN.ZIP");
                        dos::faults::disarm();
                        if (result == PostResult::cut_off) {
                            ++cut_off;
                            EXPECT_EQ(b.take_back(b.watch.marks.back()), "");
                        }
                        if (result != PostResult::posted) {
                            EXPECT_EQ(b.comparable(), before);
                        }
                        EXPECT_EQ(b.problems(), "");
                        EXPECT_EQ(b.naming("BEFORE.ZIP"), 1u);
                        EXPECT_EQ(b.naming("OWN.ZIP"), result == PostResult::posted ? 1u : 0u);
                        if (::testing::Test::HasFailure()) return;
                    }
                }
            }
        }
        EXPECT_GT(cut_off, 0u) << c.name;
    }
}

TEST(MessageBase, OnlyMessageBasesHaveOne) {
    for (Section kind : {Section::announce, Section::filelist, Section::unknown})
        EXPECT_FALSE(message_base(kind, "x"));
}

}  // namespace
}  // namespace kavrin
