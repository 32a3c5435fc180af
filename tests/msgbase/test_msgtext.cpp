// Splitting an assembled message into the texts of its parts: the budget below
// MSGMAXLEN, the bound of a part, the conversions, and the byte 1 in the text.
#include <gtest/gtest.h>

#include <cerrno>

#include "msgbase/msgtext.h"
#include "platform/faults.h"
#include "support/testutil.h"
#include "text/charconvert.h"

namespace kavrin {
namespace {

std::vector<std::string> split_text(const std::string& text, int conversion, unsigned max_len,
                                    PartMeasure measure = PartMeasure::written) {
    testutil::TempDir dir;
    testutil::write_file(dir / "msg.tmp", text);
    auto file = dos::DosFile::open(dir / "msg.tmp", "rt", dos::ShareMode::deny_write);
    EXPECT_TRUE(file);
    dos::Result<std::vector<std::string>> parts = split_parts(*file, conversion, max_len, measure);
    EXPECT_TRUE(parts);
    return std::move(parts).value_or({});
}

std::string lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\r\n";
    return text;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& p : parts) all += p;
    return all;
}

TEST(MsgText, PartsByTheBudget) {
    const std::string hundred(100, 'x');
    struct Case {
        const char* what;
        std::string text;
        int conversion;
        unsigned max_len;
        std::vector<size_t> sizes;  // of each part, as written
        PartMeasure measure = PartMeasure::written;
    } cases[] = {
        {"empty message", "", kConvertNone, 1024, {0}},
        // 8 lines of 101 cross the budget of 724.
        {"20 lines of 100", lines(20, hundred), kConvertNone, 1024, {808, 808, 404}},
        // The last line crosses the budget and nothing follows: no empty part.
        {"16 lines of 100", lines(16, hundred), kConvertNone, 1024, {808, 808}},
        // Trailing blanks do not count.
        {"trailing blanks", lines(16, hundred + "     "), kConvertNone, 1024, {808, 808}},
        // Each umlaut widens to two letters: the parts are counted as written.
        {"IBMTOASC widening",
         lines(10, std::string(100, '\x84')),
         kConvertIbmToAsc,
         1024,
         {804, 804, 402}},
        // Above the text buffer's room (16 KB) a part ends at the last line end that
        // fits: 16 lines of 1001.
        {"MSGMAXLEN 32 KB",
         lines(40, std::string(1000, 'k')),
         kConvertNone,
         32768,
         {16016, 16016, 8008}},
        {"STRIP",
         lines(3,
               "a\x84"
               "b"),
         kConvertStrip,
         1024,
         {9}},
        // Hudson parts weigh each line as it was read, with its trailing blanks and its
        // line feed, before any conversion: one that widens the text makes the parts
        // longer, never more of them. 8 lines of 101 as read, each written as 201.
        {"as read, IBMTOASC widening",
         lines(10, std::string(100, '\x84')),
         kConvertIbmToAsc,
         1024,
         {1608, 402},
         PartMeasure::as_read},
        // Lines of 106 as read: 7 of them cross the budget; written without the blanks.
        {"as read, trailing blanks",
         lines(16, hundred + "     "),
         kConvertNone,
         1024,
         {707, 707, 202},
         PartMeasure::as_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> parts = split_text(c.text, c.conversion, c.max_len, c.measure);
        std::vector<size_t> sizes;
        for (const std::string& p : parts) sizes.push_back(p.size());
        EXPECT_EQ(sizes, c.sizes);
    }
    EXPECT_EQ(split_text(lines(3,
                               "a\x84"
                               "b  "),
                         kConvertStrip, 1024)[0],
              "ab\rab\rab\r");
    EXPECT_EQ(split_text(lines(1, "\x84"), kConvertIbmToAsc, 1024)[0],
              std::string(ibm_to_ascii(0x84)) + "\r");
}

TEST(MsgText, NoPartPassesItsBoundAndNoTextIsLost) {
    // MSGMAXLEN 32768 and long lines widened threefold: every part stays within the
    // text buffer, and a line that does not fit begins the next part.
    std::string line;
    for (int i = 0; i < 4000; ++i) line += char(i % 7 == 0 ? '\xC9' : 'a' + i % 26);
    const std::string text = lines(12, line);
    std::vector<std::string> parts = split_text(text, kConvertIbmToAsc, 32768);
    ASSERT_GT(parts.size(), 1u);
    for (const std::string& p : parts) {
        EXPECT_LE(p.size(), kPartTextRoom);
        // Each part ends with a line, so the next begins with one.
        EXPECT_EQ(p.back(), '\r');
    }
    std::string expected;
    for (char c : line) {
        char out[4];
        expected.append(out, size_t(convert_char(out, uint8_t(c), kConvertIbmToAsc)));
    }
    expected += '\r';
    std::string all_lines;
    for (int i = 0; i < 12; ++i) all_lines += expected;
    EXPECT_EQ(joined(parts), all_lines);

    // A line longer than a piece arrives in pieces, each a line of its own.
    parts = split_text(std::string(5000, 'y') + "\r\n", kConvertNone, 16384);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0],
              std::string(kLinePiece, 'y') + "\r" + std::string(5000 - kLinePiece, 'y') + "\r");
}

TEST(MsgText, TheControlByteInTextCannotStartAControlLine) {
    // A description from an uploaded archive with a forged INTL line.
    std::vector<std::string> parts = split_text(
        "GREAT.ZIP  A tool\r\n\x01INTL 1:1/1 2:2/2\r\nmore\x01text\r\n", kConvertNone, 1024);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], "GREAT.ZIP  A tool\r@INTL 1:1/1 2:2/2\rmore@text\r");
    EXPECT_EQ(parts[0].find('\x01'), std::string::npos);
}

// A message whose text cannot be read to its end has no parts: no message read in
// part is posted.
TEST(MsgText, AMessageReadInPartGivesTheFailure) {
    testutil::TempDir dir;
    testutil::write_file(dir / "msg.tmp", lines(3000, std::string(60, 'x')));
    auto file = dos::DosFile::open(dir / "msg.tmp", "rt", dos::ShareMode::deny_write);
    ASSERT_TRUE(file);
    dos::faults::arm({dos::faults::Op::read, "msg.tmp", 2, 1, EIO});
    const dos::Result<std::vector<std::string>> parts = split_parts(*file, kConvertNone, 16384);
    dos::faults::disarm();
    ASSERT_FALSE(parts);
    EXPECT_TRUE(parts.is(dos::error_from_errno(EIO))) << parts.number();
}

}  // namespace
}  // namespace kavrin
