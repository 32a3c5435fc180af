// The control lines of a posted message: the MSGID serial and its order within a run,
// the lines before the text of each part and the lines after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "model/checksum.h"
#include "msgbase/kludges.h"

namespace kavrin {
namespace {

// Every date here is UTC.
const bool kUtc = [] {
    ::setenv("TZ", "UTC", 1);
    return true;
}();

constexpr int64_t kDec31 = 1735689599;  // 2024-12-31 23:59:59 UTC
constexpr int64_t kJan1 = 1704067200;   // 2024-01-01 00:00:00 UTC
constexpr int64_t kMar9 = 1709991958;   // 2024-03-09 13:45:58 UTC

fido_addr address(uint16_t zone, uint16_t net, uint16_t node, uint16_t point,
                  std::string domain = "") {
    fido_addr a;
    a.zone = zone;
    a.net = net;
    a.node = node;
    a.point = point;
    a.domain = std::move(domain);
    return a;
}

TEST(Kludges, SerialOfTheDateAndTime) {
    EXPECT_EQ(msgid_serial(kJan1 * 100), 144000u);
    EXPECT_EQ(msgid_serial(kDec31 * 100 + 99),
              367u * 144000 + 23u * 360000 + 59u * 6000 + 59u * 100 + 99);
    // March adds 61 to the day of the month.
    EXPECT_EQ(msgid_serial(kMar9 * 100 + 5), 70u * 144000 + 13u * 360000 + 45u * 6000 + 5805);
}

TEST(Kludges, SerialsOfOneRunOnlyGoUp) {
    const int64_t now = kMar9 * 100;
    uint32_t first = first_message_serial(0, now);
    EXPECT_EQ(first, msgid_serial(now));
    // A message of three parts, then the next message within the same hundredth.
    SplitRandom random;
    uint32_t serial = first;
    for (unsigned part = 1; part <= 3; ++part)
        make_kludges(part, 3, 0, address(2, 240, 5, 0), serial, random, kMar9);
    EXPECT_EQ(serial, first + 3);
    EXPECT_EQ(first_message_serial(serial, now), first + 3);
    // A clock that went back never repeats a serial either.
    EXPECT_EQ(first_message_serial(serial, now - 100), first + 3);
    EXPECT_EQ(first_message_serial(serial, now + 1000), msgid_serial(now + 1000));
}

// The base's last message moves the serials on when it is this address's: past its own
// serial and past those of the parts its SPLIT line says follow it (its posting may have
// been cut off before them), as the control lines stand in the Hudson base's text and
// in the kit's control information.
TEST(Kludges, SerialsAboveThoseOfTheBasesLastMessage) {
    const std::string board = msgid_address(address(2, 240, 5, 0));
    const std::string split = "SPLIT: 09 Mar 24 13:45:58 @240/5       01234 ";
    struct Case {
        const char* what;
        std::string control;
        uint32_t next;
    } cases[] = {
        {"one part", "\x01MSGID: 2:240/5.0 0000abcd\r\x01PID: x\r", 0xabce},
        {"part 1 of 3", "\x01MSGID: 2:240/5.0 0000abcd\r\x01" + split + "01/03 +++++++++++\r",
         0xabd0},
        {"part 3 of 3, as the kit holds them",
         "\x01MSGID: 2:240/5.0 0000abcd\x01" + split + "03/03 +++++++++++\x01" + "FLAGS DIR",
         0xabce},
        {"part 2 of 120", "\x01MSGID: 2:240/5.0 0000abcd\r\x01" + split + "02/120 +++++++++++\r",
         0xabce + 118},
        {"a SPLIT line without numbers", "\x01MSGID: 2:240/5.0 0000abcd\r\x01SPLIT: 02/xx +\r",
         0xabce},
        {"another address", "\x01MSGID: 2:240/6.0 0000abcd\r", 0},
        {"another domain", "\x01MSGID: 2:240/5.0@fidonet 0000abcd\r", 0},
        {"no MSGID", "\x01PID: x\r", 0},
        {"the last serial there is", "\x01MSGID: 2:240/5.0 ffffffff\r", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(serial_after(c.control, board), c.next);
    }
    const int64_t now = kMar9 * 100;
    EXPECT_EQ(first_message_serial(0, now, 0xabd0), std::max(msgid_serial(now), 0xabd0u));
    EXPECT_EQ(first_message_serial(0, now, msgid_serial(now) + 5), msgid_serial(now) + 5);
    EXPECT_EQ(first_message_serial(msgid_serial(now) + 9, now, msgid_serial(now) + 5),
              msgid_serial(now) + 9);
}

// A message is a posting's when its MSGID names one of the posting's parts and its text
// behind the control lines begins with that part's text; a posting of an older record
// (no texts) is known by its MSGID alone, and a message cut short while it was written
// has no text to compare.
TEST(Kludges, APostingsMessagesByTheirMsgidAndText) {
    const std::string part2 = "NEW.ZIP a file\r";
    PostingId id{msgid_address(address(2, 240, 5, 0)),
                 0xfffffffe,
                 3,
                 {{4, 0}, {uint32_t(part2.size()), text_checksum(part2)}, {0, text_checksum("")}}};
    const std::string control = "\x01MSGID: 2:240/5.0 ffffffff\r\x01PID: x\r";
    ASSERT_EQ(id.part_of(control), 1u);
    // Serials run on past 0xFFFFFFFF.
    EXPECT_EQ(id.part_of("\x01MSGID: 2:240/5.0 00000000\r"), 2u);
    EXPECT_EQ(id.part_of("\x01MSGID: 2:240/5.0 00000001\r"), std::nullopt);
    EXPECT_EQ(id.part_of("\x01MSGID: 2:240/5.0 fffffffd\r"), std::nullopt);
    EXPECT_EQ(id.part_of("\x01MSGID: 2:240/7.0 ffffffff\r"), std::nullopt);
    struct Case {
        const char* what;
        std::string text;
        bool cut_short, held;
    } cases[] = {
        {"the part's text and the trailer", control + part2 + "\r--- tear\r", false, true},
        {"its text alone, as a Squish frame's", part2, false, true},
        {"another text", control + "OLD.ZIP a file\r", false, false},
        {"the text cut", control + part2.substr(0, 5), false, false},
        {"the message cut short", control + part2.substr(0, 5), true, true},
        {"control lines only", control, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(id.holds(1, c.text, c.cut_short), c.held);
    }
    EXPECT_TRUE(id.marks(cases[0].text));
    EXPECT_FALSE(id.marks(cases[2].text));
    // Part 3 has an empty text; no part 4 is the posting's.
    EXPECT_TRUE(id.holds(2, control));
    EXPECT_FALSE(id.holds(3, control + part2));
    id.texts.clear();
    EXPECT_TRUE(id.marks(control + "OLD.ZIP a file\r"));
}

TEST(Kludges, LinesBeforeTheText) {
    struct Case {
        const char* what;
        unsigned part, parts, flags;
        fido_addr orig;
        const char* expected;  // "#" stands for the SPLIT line's random number
    } cases[] = {
        {"one part", 1, 1, 0, address(1, 234, 5, 0),
         "\x01MSGID: 1:234/5.0 000000ff\n\x01PID: The Quessamire/386 V1.11-1\n"},
        {"domain", 1, 1, 0, address(2, 240, 5, 1, "fidonet"),
         "\x01MSGID: 2:240/5.1@fidonet 000000ff\n\x01PID: The Quessamire/386 V1.11-1\n"},
        {"part 2 of 3, year 2024 in two digits", 2, 3, 0, address(2, 240, 5, 0),
         "\x01MSGID: 2:240/5.0 000000ff\n\x01PID: The Quessamire/386 V1.11-1\n"
         "\x01SPLIT: 09 Mar 24 13:45:58 @240/5       # 02/03 +++++++++++\r"},
        {"five-digit net and node fill the 12 columns", 1, 2, 0, address(2, 65535, 65535, 0),
         "\x01MSGID: 2:65535/65535.0 000000ff\n\x01PID: The Quessamire/386 V1.11-1\n"
         "\x01SPLIT: 09 Mar 24 13:45:58 @65535/65535 # 01/02 +++++++++++\r"},
        {"IMM then DIR", 1, 1, 3, address(1, 234, 5, 0),
         "\x01MSGID: 1:234/5.0 000000ff\n\x01PID: The Quessamire/386 V1.11-1\n\x01"
         "FLAGS IMM DIR"},
        {"DIR alone", 1, 1, 1, address(1, 234, 5, 0),
         "\x01MSGID: 1:234/5.0 000000ff\n\x01PID: The Quessamire/386 V1.11-1\n\x01"
         "FLAGS DIR"},
        {"no known flag", 1, 1, 4, address(1, 234, 5, 0),
         "\x01MSGID: 1:234/5.0 000000ff\n\x01PID: The Quessamire/386 V1.11-1\n\x01"
         "FLAGS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t serial = 255;
        SplitRandom random;
        std::string lines = make_kludges(c.part, c.parts, c.flags, c.orig, serial, random, kMar9);
        EXPECT_EQ(serial, 256u);
        std::string expected = c.expected;
        size_t hash = expected.find('#');
        if (hash != std::string::npos) {
            SplitRandom seeded;
            seeded.seed(255);
            char number[8];
            std::snprintf(number, sizeof number, "%05u", seeded.next());
            expected.replace(hash, 1, number);
        }
        EXPECT_EQ(lines, expected);
    }
}

TEST(Kludges, LinesAfterTheText) {
    const std::string tear = "\r--- \"The Quessamire\" V1.11-1\r";
    EXPECT_EQ(make_trailer("My BBS", address(2, 240, 5, 0)),
              tear + " * Origin: My BBS (2:240/5)\rSEEN-BY: 240/5\r");
    EXPECT_EQ(make_trailer("My BBS", address(2, 240, 5, 5)),
              tear + " * Origin: My BBS (2:240/5.5)\rSEEN-BY: 240/5\r");
    EXPECT_EQ(make_trailer("\rMy BBS", address(2, 240, 5, 0)), tear);
}

}  // namespace
}  // namespace kavrin
