// The message-base kit: messages written into *.MSG directories and Squish areas are
// read back by a reader made from the formats' layouts; damaged areas are refused,
// a held area waits for its writer and a failed write leaves the area as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "msgbase/msgarea.h"
#include "msgbase/squish.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/faults.h"
#include "support/msgread.h"
#include "support/testutil.h"

using namespace kavrin::msgbase;
using testutil::read_file;
using testutil::write_file;

namespace {

MessageHeader header(const std::string& to, const std::string& subject) {
    MessageHeader h;
    h.attr = 0x0101;
    h.from = "Joe Sysop";
    h.to = to;
    h.subject = subject;
    h.orig = {2, 240, 5, 0};
    h.dest = {1, 234, 56, 7};
    // tm_year counts from 1900 and tm_mon from zero, so 124 and 2 give March 2024; every test
    // below reads this one written time.
    h.written.tm_year = 124;  // 2024-03-09 13:45:58
    h.written.tm_mon = 2;
    h.written.tm_mday = 9;
    h.written.tm_hour = 13;
    h.written.tm_min = 45;
    h.written.tm_sec = 58;
    return h;
}

// The error starts as other rather than none, so the expectation passes only when open itself
// reports success; take() moves the area out of the result.
std::unique_ptr<Area> open_area(const std::string& path, AreaType type) {
    KitError error = KitError::other;
    auto area = Area::open(path, type, error);
    EXPECT_EQ(error, KitError::none) << path;
    return std::move(area).take();
}

// The control lines mix "\n" and "\r" separators and end without one; both readers still split
// them into four lines, as the later expectations on control show.
const std::string kControl =
    "\x01MSGID: 2:240/5.0 0000abcd\n\x01PID: Test\n\x01SPLIT: x\r\x01"
    "FLAGS DIR";

TEST(MsgBase, StampsAndDateText) {
    MessageHeader h = header("All", "");
    DosStamp s = dos_stamp(h.written);
    // DOS date packing: year minus 1980 from bit 9 (2024 gives 44), the month counted from one in
    // bits 5 to 8 (3), the day in the low bits (9). The time holds hour<<11, minute<<5 and seconds
    // halved: 58 / 2 = 29.
    EXPECT_EQ(s.date, (44 << 9) | (3 << 5) | 9);
    EXPECT_EQ(s.time, (13 << 11) | (45 << 5) | 29);
    // Two spaces separate the date from the time in this text.
    EXPECT_EQ(fts_date_text(h.written), "09 Mar 24  13:45:58");
}

TEST(MsgBase, MsgDirectoryMessagesReadBack) {
    testutil::TempDir dir;
    const std::string netmail = dir / "net";
    // The trailing backslash still names the directory "net", which does not exist yet and is
    // created by the open.
    auto area = open_area(netmail + "\\", AreaType::msg_dir);  // the directory is made
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->write_message(header("Jim", "First"), kControl, "Line one\rLine two\r"));
    EXPECT_EQ(area->last_number(), 1u);
    // Numbers go on from the highest in the directory, whatever its case.
    write_file(netmail + "/7.MSG", std::string(190, '\0') + '\0');
    // To and subject longer than their fields are cut on writing: 50 'T's read back as 35, 90 'S's
    // as 71.
    MessageHeader second = header(std::string(50, 'T'), std::string(90, 'S'));
    second.orig.point = 3;
    ASSERT_TRUE(area->write_message(second, "", ""));
    EXPECT_EQ(area->last_number(), 8u);
    ASSERT_TRUE(area->close());

    // Three messages: the two written plus the hand-made 7.MSG.
    msgread::Area read = msgread::read_msg_dir(netmail);
    ASSERT_EQ(read.messages.size(), 3u);
    const msgread::Message& m = read.messages[0];
    EXPECT_EQ(m.number, 1u);
    EXPECT_EQ(m.from, "Joe Sysop");
    EXPECT_EQ(m.to, "Jim");
    EXPECT_EQ(m.subject, "First");
    EXPECT_EQ(m.date_text, "09 Mar 24  13:45:58");
    EXPECT_EQ(m.attr, 0x0101u);
    EXPECT_EQ(m.orig, (msgread::Address{2, 240, 5, 0}));
    EXPECT_EQ(m.dest, (msgread::Address{1, 234, 56, 7}));
    EXPECT_EQ(m.written_date, m.arrived_date);
    // The writer puts INTL and TOPT before the given control lines, both taken from the header:
    // INTL names the destination's zone:net/node first, then the origin's, and TOPT carries the
    // destination's point 7.
    EXPECT_EQ(m.control, (std::vector<std::string>{"INTL 1:234/56 2:240/5", "TOPT 7",
                                                   "MSGID: 2:240/5.0 0000abcd", "PID: Test",
                                                   "SPLIT: x", "FLAGS DIR"}));
    EXPECT_EQ(m.text, "Line one\rLine two\r");
    // Index 2 is number 8; index 1 is the hand-made 7.MSG.
    const msgread::Message& cut = read.messages[2];
    EXPECT_EQ(cut.number, 8u);
    EXPECT_EQ(cut.to, std::string(35, 'T'));
    EXPECT_EQ(cut.subject, std::string(71, 'S'));
    EXPECT_EQ(cut.orig.point, 3);
    EXPECT_EQ(cut.text, "");
}

TEST(MsgBase, SquishAreaNewAndExisting) {
    testutil::TempDir dir;
    const std::string base = dir / "files";
    // The second run reopens the existing area and numbering continues: run 1, i 0 gives
    // last_number 4.
    for (int run = 0; run < 2; ++run) {
        auto area = open_area(base, AreaType::squish);
        ASSERT_TRUE(area);
        for (int i = 0; i < 3; ++i) {
            std::string to = i == 1 ? "A much longer addressee name, cut" : "All";
            ASSERT_TRUE(area->write_message(header(to, "Part " + std::to_string(i)), kControl,
                                            "Text " + std::to_string(run * 3 + i) + "\r"));
            EXPECT_EQ(area->last_number(), uint32_t(run * 3 + i + 1));
        }
        ASSERT_TRUE(area->close());
    }
    msgread::Area read = msgread::read_squish(base);
    EXPECT_TRUE(read.problems.empty()) << ::testing::PrintToString(read.problems);
    EXPECT_EQ(read.count, 6u);
    EXPECT_EQ(read.next_umsgid, 7u);
    EXPECT_EQ(read.base_name, "files");
    // The end recorded in the header equals the file size: nothing lies past the last frame.
    EXPECT_EQ(read.end, read.file_size);
    ASSERT_EQ(read.messages.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const msgread::Message& m = read.messages[i];
        EXPECT_EQ(m.umsgid, i + 1);
        EXPECT_EQ(m.text, "Text " + std::to_string(i) + "\r");
        // The header's 0x0101 comes back with one more bit, 0x00020000, set by the Squish writer.
        EXPECT_EQ(m.attr, 0x00020101u);
        EXPECT_EQ(m.orig, (msgread::Address{2, 240, 5, 0}));
        EXPECT_EQ(m.dest, (msgread::Address{1, 234, 56, 7}));
        EXPECT_EQ(m.control, (std::vector<std::string>{"MSGID: 2:240/5.0 0000abcd", "PID: Test",
                                                       "SPLIT: x", "FLAGS DIR"}));
    }
    EXPECT_EQ(read.messages[1].to, "A much longer addressee name, cut");
    // The hash ignores case: it matches the reader's hash of the lowercased name, and the fixed
    // 26668 pins its value.
    EXPECT_EQ(squish_hash("All"), msgread::index_hash("all"));
    EXPECT_EQ(squish_hash("ALL"), 26668u);
}

TEST(MsgBase, DamagedSquishAreasAreRefusedAndLeftAlone) {
    // Writes v little-endian into four bytes at off.
    auto put32 = [](std::string& b, size_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[off + size_t(i)] = char(v >> (8 * i));
    };
    struct Case {
        const char* what;
        void (*damage)(std::string& sqd, std::string& sqi, decltype(put32)& put);
        bool drop_index;
    } cases[] = {
        {"header length", [](std::string& d, std::string&, decltype(put32)&) { d[1] = 0; }, false},
        {"shorter than its header",
         [](std::string& d, std::string&, decltype(put32)&) { d.resize(100); }, false},
        {"end beyond the file",
         [](std::string& d, std::string&, decltype(put32)& p) {
             // Sets the header's end field past the file's real size by 10 bytes.
             p(d, 120, uint32_t(d.size() + 10));
         },
         false},
        {"last frame not a frame",
         [](std::string& d, std::string&, decltype(put32)& p) { p(d, 108, 300); }, false},
        {"index too short", [](std::string&, std::string& i, decltype(put32)&) { i.resize(12); },
         false},
        {"index missing", [](std::string&, std::string&, decltype(put32)&) {}, true},
    };
    // Each case writes two messages into a fresh area, damages copies of its files and writes them
    // back; the open must fail as damaged and leave the data file byte for byte and the index's
    // presence as they were, so nothing is repaired behind the reader's back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        const std::string base = dir / "area";
        {
            auto area = open_area(base, AreaType::squish);
            ASSERT_TRUE(area);
            ASSERT_TRUE(area->write_message(header("All", "One"), kControl, "1\r"));
            ASSERT_TRUE(area->write_message(header("All", "Two"), kControl, "2\r"));
        }
        std::string sqd = read_file(base + ".sqd"), sqi = read_file(base + ".sqi");
        c.damage(sqd, sqi, put32);
        write_file(base + ".sqd", sqd);
        if (c.drop_index)
            std::remove((base + ".sqi").c_str());
        else
            write_file(base + ".sqi", sqi);
        KitError error = KitError::none;
        EXPECT_FALSE(Area::open(base, AreaType::squish, error));
        EXPECT_EQ(error, KitError::damaged);
        EXPECT_EQ(read_file(base + ".sqd"), sqd);
        EXPECT_EQ(testutil::file_exists(base + ".sqi"), !c.drop_index);
    }
}

// Missing parent directories are not created: both kinds fail with cannot_create.
TEST(MsgBase, AreasThatCannotBeMade) {
    testutil::TempDir dir;
    KitError error = KitError::none;
    EXPECT_FALSE(Area::open(dir / "no/such/files", AreaType::squish, error));
    EXPECT_EQ(error, KitError::cannot_create);
    EXPECT_FALSE(Area::open(dir / "no/such/netmail", AreaType::msg_dir, error));
    EXPECT_EQ(error, KitError::cannot_create);
}

// While one area is open, a second open of the same base is denied as a lock conflict; after close
// it opens again.
TEST(MsgBase, AnOpenSquishAreaIsHeldAgainstOtherWriters) {
    testutil::TempDir dir;
    const std::string base = dir / "held";
    auto first = open_area(base, AreaType::squish);
    ASSERT_TRUE(first);
    KitError error = KitError::none;
    const auto held = Area::open(base, AreaType::squish, error);
    EXPECT_FALSE(held);
    EXPECT_TRUE(held.is(dos::DosError::access_denied));
    EXPECT_TRUE(held.lock_conflict());
    EXPECT_TRUE(first->close());
    EXPECT_TRUE(open_area(base, AreaType::squish));
}

TEST(MsgBase, AFailedWriteLeavesTheAreaAsItWas) {
    using dos::faults::Op;
    struct Case {
        const char* what;
        AreaType type;
        Op op;             // the write or the fsync that fails
        const char* file;  // of this file
        unsigned nth;
    } cases[] = {
        {"squish frame", AreaType::squish, Op::write, "area.sqd", 1},
        {"squish index", AreaType::squish, Op::write, "area.sqi", 1},
        {"squish link", AreaType::squish, Op::write, "area.sqd", 2},
        {"squish header", AreaType::squish, Op::write, "area.sqd", 3},
        {"msg file", AreaType::msg_dir, Op::write, "", 1},
        // A message counts as written only once it is on the disk.
        {"squish frame on the disk", AreaType::squish, Op::fsync, "area.sqd", 1},
        {"squish index on the disk", AreaType::squish, Op::fsync, "area.sqi", 1},
        {"squish header on the disk", AreaType::squish, Op::fsync, "area.sqd", 2},
        {"msg file on the disk", AreaType::msg_dir, Op::fsync, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        const std::string path = dir / "area";
        auto area = open_area(path, c.type);
        ASSERT_TRUE(area);
        ASSERT_TRUE(area->write_message(header("All", "Before"), kControl, "before\r"));
        auto area_files = [&] {
            return c.type == AreaType::squish ? read_file(path + ".sqd") + read_file(path + ".sqi")
                                              : ::testing::PrintToString(testutil::names_in(path));
        };
        const std::string before = area_files();
        // The errno given to the fault; the failure must carry its DOS translation.
        const int host_error = c.op == Op::write ? 28 : 5;
        // One failure of the nth call of this op on this file, then calls go through again.
        dos::faults::arm({c.op, c.file, c.nth, 1, host_error});
        // The failure carries the error of the write that failed, not of the undoing.
        const dos::Status failed =
            area->write_message(header("All", "Failed"), kControl, "failed\r");
        EXPECT_EQ(failed.error(), dos::error_from_errno(host_error));
        EXPECT_EQ(dos::faults::failures(), 1u);
        dos::faults::disarm();
        // Squish is compared byte for byte over both files; a *.MSG directory only by its list of
        // names.
        EXPECT_EQ(area_files(), before);
        // The next run opens the area anew: what the failed message left must not
        // make it look damaged.
        EXPECT_TRUE(area->close());
        // A fresh open runs the damage checks against whatever the failed write left.
        area = open_area(path, c.type);
        ASSERT_TRUE(area);
        ASSERT_TRUE(area->write_message(header("All", "After"), kControl, "after\r"));
        EXPECT_TRUE(area->close());
        msgread::Area read =
            c.type == AreaType::squish ? msgread::read_squish(path) : msgread::read_msg_dir(path);
        EXPECT_TRUE(read.problems.empty()) << ::testing::PrintToString(read.problems);
        ASSERT_EQ(read.messages.size(), 2u);
        EXPECT_EQ(read.messages[0].subject, "Before");
        EXPECT_EQ(read.messages[1].subject, "After");
    }
}

// A writer killed after it linked its new frame and before it wrote the base header
// leaves the old header, with its last frame pointing at the frame behind the end. The
// next open takes that link back: the cut-off message was never written.
TEST(MsgBase, AMessageCutOffBeforeItsBaseHeaderIsTakenBack) {
    constexpr size_t kBaseHeaderSize = 256;
    testutil::TempDir dir;
    const std::string path = dir / "area";
    auto area = open_area(path, AreaType::squish);
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->write_message(header("All", "Before"), kControl, "before\r"));
    // The header as it stood after one message, before the second write moved it on.
    const std::string old_header = read_file(path + ".sqd").substr(0, kBaseHeaderSize);
    ASSERT_TRUE(area->write_message(header("All", "Cut off"), kControl, "cut off\r"));
    EXPECT_TRUE(area->close());
    std::string sqd = read_file(path + ".sqd");
    // Putting the old header back mimics a writer killed after linking the second frame and before
    // rewriting the header.
    sqd.replace(0, kBaseHeaderSize, old_header);
    write_file(path + ".sqd", sqd);

    // This open must take back the dangling link, so the area reads as Before then After with no
    // problems.
    area = open_area(path, AreaType::squish);
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->write_message(header("All", "After"), kControl, "after\r"));
    EXPECT_TRUE(area->close());
    msgread::Area read = msgread::read_squish(path);
    EXPECT_TRUE(read.problems.empty()) << ::testing::PrintToString(read.problems);
    ASSERT_EQ(read.messages.size(), 2u);
    EXPECT_EQ(read.messages[0].subject, "Before");
    EXPECT_EQ(read.messages[1].subject, "After");
}

// A file of an area that is a symbolic link is never written through: the open is
// refused, names the link, and the file the link points to (or would create) stays
// as it is.
TEST(MsgBase, LinksInAnAreaAreLeftAlone) {
    struct Case {
        const char* what;
        bool existing;     // the area holds a message before the link is made
        const char* link;  // the file of the area made a link
        bool dangling;     // to a file that is not there
    } cases[] = {
        {"index to a file outside", true, ".sqi", false},
        {"data to a file outside", true, ".sqd", false},
        {"index to nowhere beside new data", false, ".sqi", true},
        {"data to nowhere", false, ".sqd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        testutil::make_dirs(dir / "board");
        testutil::make_dirs(dir / "outside");
        const std::string base = dir / "board/files";
        const std::string target = dir / "outside/target";
        if (c.existing) {
            auto area = open_area(base, AreaType::squish);
            ASSERT_TRUE(area);
            ASSERT_TRUE(area->write_message(header("All", "One"), kControl, "1\r"));
            ASSERT_TRUE(area->close());
        }
        const std::string link = base + c.link;
        if (!c.dangling) {
            // An existing file is copied outside and removed, so the link replaces it with the
            // same contents.
            write_file(target, read_file(link));
            std::remove(link.c_str());
        }
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        const std::string before = c.dangling ? "" : read_file(target);

        KitError error = KitError::none;
        std::string refused;
        // refused receives the path of the link that stopped the open.
        const auto opened = Area::open(base, AreaType::squish, error, &refused);
        EXPECT_FALSE(opened);
        EXPECT_EQ(error, KitError::link);
        EXPECT_TRUE(opened.link_refused());
        EXPECT_EQ(refused, link);
        // The link is left in place, and the target keeps its contents or stays absent.
        EXPECT_TRUE(testutil::is_symlink(link));
        EXPECT_EQ(testutil::file_exists(target), !c.dangling);
        if (!c.dangling) {
            EXPECT_EQ(read_file(target), before);
        }
    }
}

}  // namespace
