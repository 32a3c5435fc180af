// The control lines of a posted message: the MSGID serial and its order within a run,
// the lines before the text of each part and the lines after it.
#include <gtest/gtest.h>

#include <cstdlib>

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
