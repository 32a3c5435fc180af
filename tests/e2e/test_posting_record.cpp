// The posting record as outside input and as what a run owes: a mark is trusted no
// further than the base shows (only messages with this board's MSGID are taken back,
// the base's counts are made from the base), an owed posting that can no longer be made
// ends the run with level 2 and a report naming its base, and the text message is owed
// like a base: the next run's text message carries it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/announceboard.h"
#include "support/foreignwrite.h"
#include "support/hudsonread.h"
#include "support/msgread.h"
#include "support/program_home.h"
#include "support/testutil.h"

using announceboard::Board;
using testutil::contains;
using testutil::holds_report;
using testutil::read_file;
using testutil::RunResult;
using testutil::write_file;

namespace {

// The record's line that begins with `letter` and a blank, with its line end.
std::string record_line(const std::string& record, char letter) {
    const std::string start = std::string(1, letter) + " ";
    size_t at = record.rfind(start, 0) == 0 ? 0 : record.find("\n" + start);
    if (at == std::string::npos) return std::string();
    if (at != 0) ++at;
    return record.substr(at, record.find('\n', at) + 1 - at);
}

// The words of a line of the record.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = line.find_first_of(" \r\n", at);
        if (end != at) found.push_back(line.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return found;
}

// A board that posts into a *.MSG directory and makes the text message (MSGNAME
// announce.txt in its root).
struct TextBoard : Board {
    TextBoard() : Board("FIDO,TEXT") { option("ANNOUNCE", "MSGNAME " + message); }
    // A run killed after its *.MSG posting, before its text message was moved into
    // place: the text message owes the announcement.
    void owe_text_message() {
        ASSERT_EQ(go("rename@announce.txt:1:KILL").exit_code, 128 + 9);
        ASSERT_TRUE(testutil::file_exists(home + "/kavrin.001"));
    }
    const std::string message = root / "announce.txt";
};

}  // namespace

// A *.MSG posting cut off by a kill, and another node's message of the same serial: the
// take-back removes only the message of this board's address.
TEST(PostingRecord, ATakeBackRemovesNoMessageOfAnotherAddress) {
    Board board("FIDO");
    ASSERT_EQ(board.go("write@netmail:1:KILL").exit_code, 128 + 9);
    const std::string mark = record_line(read_file(board.home + "/kavrin.pst"), 'M');
    ASSERT_FALSE(mark.empty());
    // M parts serial count size... bytes
    const uint32_t serial = uint32_t(std::stoul(words(mark)[2]));
    foreignwrite::add_msg_file(board.root / "netmail", serial);
    const RunResult next = board.go("");
    EXPECT_EQ(next.exit_code, 0) << next.output;
    EXPECT_EQ(board.bases()[announceboard::base_index("FIDO")].naming(foreignwrite::kMark), 1u)
        << next.output;
    EXPECT_EQ(announceboard::settled_problems(board, "FIDO"), "") << next.output;
}

// A posting of more parts than one line of the record holds the texts of (a long
// message header): its mark's texts go on as many lines as they take, and the next run
// takes its cut-off parts back by them.
TEST(PostingRecord, TheTextsOfManyPartsGoOnSeveralLines) {
    Board board("FIDO", true);
    std::string head;
    for (int line = 0; line < 1500; ++line)
        head +=
            "Line " + std::to_string(line) + " of a long header, " + std::string(40, '-') + "\r\n";
    write_file(board.home + "/msghead.txt", head);
    const RunResult killed = board.go("write@netmail:120:KILL");
    ASSERT_EQ(killed.exit_code, 128 + 9) << killed.output;
    const std::string record = read_file(board.home + "/kavrin.pst");
    const std::vector<std::string> mark = words(record_line(record, 'M'));
    ASSERT_FALSE(mark.empty()) << record;
    // M parts ..., then S length:checksum ... over several lines, one for each part.
    const unsigned parts = unsigned(std::stoul(mark[1]));
    EXPECT_GT(parts, 120u);
    EXPECT_GT(testutil::count_of(record, "\nS "), 1u) << record;
    EXPECT_EQ(testutil::count_of(record, ":"), parts) << record;

    const RunResult next = board.go("");
    EXPECT_EQ(next.exit_code, 0) << next.output;
    EXPECT_EQ(announceboard::settled_problems(board, "FIDO"), "") << next.output;
    EXPECT_EQ(board.bases()[announceboard::base_index("FIDO")].naming("Line 1499 of"), 1u);
}

// A Hudson mark whose sizes match the base but whose bytes of msginfo.bbs say other
// counts: the take-back counts the base from its index, never from the record.
TEST(PostingRecord, ATakeBackCountsTheHudsonBaseFromTheBase) {
    Board board("ECHO");
    ASSERT_EQ(board.go("").exit_code, 0);
    write_file(board.root / "files/util/LATE.ZIP", std::string(1000, 'x'));
    ASSERT_EQ(board.go("write@msgtxt.bbs:1:KILL").exit_code, 128 + 9);
    const std::string record = read_file(board.home + "/kavrin.pst");
    const std::string mark = record_line(record, 'M');
    ASSERT_FALSE(mark.empty()) << record;
    // The base record's bytes as hex digits: highest 999 and total 999.
    std::vector<std::string> fields = words(mark);
    std::string& bytes = fields.back();
    ASSERT_EQ(bytes.size(), 812u) << mark;
    bytes.replace(4, 4, "e703");
    bytes.replace(8, 4, "e703");
    std::string forged;
    for (const std::string& field : fields) forged += (forged.empty() ? "" : " ") + field;
    std::string spoilt = record;
    spoilt.replace(spoilt.find(mark), mark.size(), forged + "\r\n");
    write_file(board.home + "/kavrin.pst", spoilt);

    const RunResult next = board.go("");
    EXPECT_EQ(next.exit_code, 0) << next.output;
    const testutil::HudsonBase base = testutil::read_hudson_base(board.root / "hudson");
    EXPECT_EQ(base.highest, base.last_number);
    EXPECT_EQ(base.total, base.messages.size());
    EXPECT_EQ(announceboard::settled_problems(board, "ECHO"), "") << next.output;
}

// An owed posting whose saved text is gone, is a link, or was never saved (text number
// 0) cannot be made: the run ends with level 2, the report names the base, and the
// record goes.
TEST(PostingRecord, AnOwedPostingThatCannotBeMadeEndsWithLevel2) {
    using Spoil = void (*)(Board&);
    struct Case {
        const char* what;
        Spoil spoil;
        const char* report;
    } cases[] = {
        {"the saved text removed", [](Board& b) { std::remove((b.home + "/kavrin.001").c_str()); },
         "its saved text"},
        {"the saved text a link",
         [](Board& b) {
             const std::string text = b.home + "/kavrin.001";
             write_file(b.root / "elsewhere", read_file(text));
             std::remove(text.c_str());
             ASSERT_EQ(symlink((b.root / "elsewhere").c_str(), text.c_str()), 0);
         },
         "its saved text"},
        {"an owed line of text number 0",
         [](Board& b) {
             const std::string path = b.home + "/kavrin.pst";
             std::string record = read_file(path);
             const std::string owed = record_line(record, 'O');
             ASSERT_FALSE(owed.empty()) << record;
             record.replace(record.find(owed), owed.size(), "O 0" + owed.substr(owed.find(' ', 2)));
             write_file(path, record);
         },
         "no text of it was saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board("FIDO,SQUISH");
        // The *.MSG directory does not get the announcement: it owes it.
        ASSERT_EQ(board.go("write@netmail:1:ENOSPC").exit_code, 2);
        ASSERT_TRUE(testutil::file_exists(board.home + "/kavrin.001"));
        c.spoil(board);
        const RunResult next = board.go("");
        EXPECT_EQ(next.exit_code, 2) << next.output;
        const std::string log = read_file(board.home + "/kavrin.log");
        EXPECT_TRUE(holds_report(
            log, "Announcement owed to \"" + board.root / "netmail" + "\" dropped: " + c.report))
            << log;
        EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
    }
}

// A run killed after its first posting leaves its text message owed: the next run,
// with no new file of its own, makes the text message of it.
TEST(PostingRecord, TheTextMessageIsOwedLikeABase) {
    TextBoard board;
    const std::string& message = board.message;
    board.owe_text_message();
    ASSERT_EQ(msgread::read_msg_dir(board.root / "netmail").messages.size(), 1u);
    ASSERT_FALSE(testutil::file_exists(message));
    const RunResult next = board.go("");
    EXPECT_EQ(next.exit_code, 0) << next.output;
    ASSERT_TRUE(testutil::file_exists(message)) << next.output;
    const std::string text = read_file(message);
    for (const std::string& file : announceboard::kNewFiles)
        EXPECT_EQ(testutil::count_of(text, file), 1u) << text;
    EXPECT_EQ(msgread::read_msg_dir(board.root / "netmail").messages.size(), 1u);
    EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));

    // The next text message carries an owed one before its own.
    write_file(message, "");
    std::remove(message.c_str());
    write_file(board.root / "files/util/LATE.ZIP", std::string(1000, 'x'));
    ASSERT_EQ(board.go("rename@announce.txt:1:KILL").exit_code, 128 + 9);
    write_file(board.root / "files/util/LATER.ZIP", std::string(1000, 'x'));
    EXPECT_EQ(board.go("").exit_code, 0);
    const std::string both = read_file(message);
    EXPECT_EQ(testutil::count_of(both, "LATE.ZIP"), 1u) << both;
    EXPECT_EQ(testutil::count_of(both, "LATER.ZIP"), 1u) << both;
    EXPECT_LT(both.find("LATE.ZIP"), both.find("LATER.ZIP")) << both;
}

// A record an earlier version left when it was killed in its first posting holds its
// text message as owed with no saved text ("O 0 T 0 ..."). No posting of that run was
// made, so its files are new again and this run announces them everywhere, the text
// message too: nothing was lost, and the run ends with level 0.
TEST(PostingRecord, AnEarlierVersionsTextMessageLineIsNoLoss) {
    TextBoard board;
    const std::string& message = board.message;
    ASSERT_EQ(board.go("write@netmail:1:KILL").exit_code, 128 + 9);
    const std::string path = board.home + "/kavrin.pst";
    std::string record = read_file(path);
    const size_t at = record.find("O 1 T 0 ");
    ASSERT_NE(at, std::string::npos) << record;
    record.replace(at, 3, "O 0");
    write_file(path, record);
    const RunResult next = board.go("");
    EXPECT_EQ(next.exit_code, 0) << next.output;
    const std::string text = read_file(message);
    for (const std::string& file : announceboard::kNewFiles)
        EXPECT_EQ(testutil::count_of(text, file), 1u) << text;
    EXPECT_EQ(announceboard::settled_problems(board, "FIDO"), "") << next.output;
}

// The saved text of an owed text message fails to read: the text message is not made
// (MSGNAME keeps what it held), the run ends with level 2, and the next run carries the
// owed announcement.
TEST(PostingRecord, AnOwedTextThatFailsToReadStaysOwed) {
    TextBoard board;
    const std::string& message = board.message;
    board.owe_text_message();
    write_file(message, "THE TEXT MESSAGE BEFORE\r\n");
    const RunResult failing = board.go("read@kavrin.001:1:EIO:999");
    EXPECT_EQ(failing.exit_code, 2) << failing.output;
    EXPECT_EQ(read_file(message), "THE TEXT MESSAGE BEFORE\r\n");
    EXPECT_EQ(board.go("").exit_code, 0);
    const std::string text = read_file(message);
    for (const std::string& file : announceboard::kNewFiles)
        EXPECT_EQ(testutil::count_of(text, file), 1u) << text;
    EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
}

// A text message that carried an owed one, made by a run with UPDATELIST off and killed
// after the move, before its end went on record: the next run finds MSGNAME holding it
// (its length and checksum are on record) and does not carry the owed text again.
TEST(PostingRecord, ATextMessageKilledAfterItsMoveIsNotMadeAgain) {
    TextBoard board;
    const std::string& message = board.message;
    board.owe_text_message();
    write_file(board.root / "files/util/LATE.ZIP", std::string(1000, 'x'));
    // The record is renamed into place at every step: a kill at one of them after the
    // move, found by trying them in turn on the same record.
    const std::string record = read_file(board.home + "/kavrin.pst");
    bool moved = false;
    for (int rename = 1; rename <= 12 && !moved; ++rename) {
        write_file(board.home + "/kavrin.pst", record);
        const RunResult r =
            board.go("rename@kavrin.pst:" + std::to_string(rename) + ":KILL", {"-U0"});
        ASSERT_NE(r.exit_code, 99) << r.output;
        moved = testutil::file_exists(message);
    }
    ASSERT_TRUE(moved);
    ASSERT_EQ(testutil::count_of(read_file(message), "NEW1.ZIP"), 1u);
    // The next run's text message: its own upload, not the owed text carried already.
    write_file(board.root / "files/util/LATEST.ZIP", std::string(1000, 'x'));
    EXPECT_EQ(board.go("").exit_code, 0);
    const std::string after = read_file(message);
    EXPECT_EQ(testutil::count_of(after, "LATEST.ZIP"), 1u) << after;
    EXPECT_EQ(testutil::count_of(after, "NEW1.ZIP"), 0u) << after;
}

// An owed posting whose message definition has problems now (its directory is gone)
// waits for a later run; the run says so and ends with level 2.
TEST(PostingRecord, AnOwedPostingWaitingForItsDefinitionEndsWithLevel2) {
    Board board("FIDO");
    testutil::make_dirs(board.root / "n2");
    // A second definition after the first: MSGNO 2 and its NETPATH.
    std::string cfg = read_file(board.home + "/kavrin.cfg");
    const std::string first = "NETPATH " + board.root / "netmail" + "\n";
    cfg.insert(cfg.find(first) + first.size(), "MSGNO 2\nNETPATH " + board.root / "n2" + "\n");
    write_file(board.home + "/kavrin.cfg", cfg);
    ASSERT_EQ(board.go("write@n2:1:ENOSPC").exit_code, 2);
    ASSERT_TRUE(testutil::file_exists(board.home + "/kavrin.pst"));
    std::filesystem::remove_all(board.root / "n2");
    const RunResult next = board.go("");
    EXPECT_EQ(next.exit_code, 2) << next.output;
    const std::string log = read_file(board.home + "/kavrin.log");
    EXPECT_TRUE(holds_report(log, "Announcement owed to \"" + board.root / "n2" +
                                      "\" waits: message definition no 2 has problems."))
        << log;
    EXPECT_TRUE(testutil::file_exists(board.home + "/kavrin.pst"));
}

// The notify message's posting cut off (its fsync fails, and so does the removal that
// would take it back): no record keeps it, and the report says so instead of promising
// a take-back.
TEST(PostingRecord, ACutOffNotifyMessageIsNotPromisedATakeBack) {
    Board board("FIDO,SQUISH");
    testutil::make_dirs(board.root / "notify");
    board.option("SYSTEM", "NOTIFYMSGTYPE FIDO");
    board.option("SYSTEM", "NOTIFYMSGAREA " + board.root / "notify");
    const RunResult faulty =
        board.go("write@squ.sqd:1:ENOSPC:999,fsync@notify:1:EIO,remove@notify:1:EIO:999");
    ASSERT_EQ(faulty.exit_code, 2) << faulty.output;
    const std::string log = read_file(board.home + "/kavrin.log");
    EXPECT_FALSE(holds_report(log, "stays on record")) << log;
    EXPECT_TRUE(
        holds_report(log, "\"" + board.root / "notify" + "\" stay there: no record keeps them"))
        << log;
}

// Two text messages owed, the older one's saved text failing to read: the run's text
// message carries the one it can read, and the older stays owed for the next run. No
// announcement is lost, none goes out twice.
TEST(PostingRecord, AnOwedTextMessageThatFailsToReadWaitsForTheNextRun) {
    TextBoard board;
    const std::string& message = board.message;
    board.owe_text_message();
    // A second run, with an upload of its own, killed before its text message too: it
    // owes its own, and the older one again.
    write_file(board.root / "files/util/LATE.ZIP", std::string(1000, 'x'));
    ASSERT_EQ(board.go("rename@announce.txt:1:KILL").exit_code, 128 + 9);

    const RunResult failing = board.go("read@kavrin.001:1:EIO:999");
    EXPECT_EQ(failing.exit_code, 2) << failing.output;
    const std::string first = read_file(message);
    EXPECT_EQ(testutil::count_of(first, "LATE.ZIP"), 1u) << first;
    EXPECT_EQ(testutil::count_of(first, "NEW1.ZIP"), 0u) << first;

    std::remove(message.c_str());  // taken in by the mail program
    EXPECT_EQ(board.go("").exit_code, 0);
    const std::string second = read_file(message);
    EXPECT_EQ(testutil::count_of(second, "NEW1.ZIP"), 1u) << second;
    EXPECT_EQ(testutil::count_of(second, "LATE.ZIP"), 0u) << second;
    EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
}

// A saved text or the record that cannot be removed once nothing owes it is reported
// and fails the run; the record is never left saying what is no longer so (here that
// an owed posting, made since, is under way: a later run would take it back). A later
// run, with nothing to announce, removes what was left: only names of the record's own
// form (the old files list's name with an extension of three digits, 001 to 999, a
// file and no link), never another file beside it.
TEST(PostingRecord, ARunFileLeftBehindFailsTheRunAndALaterRunRemovesIt) {
    struct Case {
        const char* types;
        const char* owing;  // the faults of a run before, which leaves a posting owed
        const char* faults;
        const char* left;  // in the home directory
    } cases[] = {
        {"FIDO", "", "remove@kavrin.001:1:EIO", "kavrin.001"},
        {"FIDO", "", "remove@kavrin.pst:1:EIO", "kavrin.pst"},
        {"FIDO,SQUISH", "write@squ.sqd:1:ENOSPC:999", "remove@kavrin.pst:1:EIO", "kavrin.pst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owing) + " " + c.faults);
        Board board(c.types);
        if (*c.owing) {
            ASSERT_EQ(board.go(c.owing).exit_code, 2);
        }
        const std::string outside = board.root / "outside.txt";
        write_file(outside, "not the record's\r\n");
        ASSERT_EQ(symlink(outside.c_str(), (board.home + "/kavrin.003").c_str()), 0);
        const std::vector<std::string> others = {"kavrin.000", "kavrin.01", "kavrin.1000",
                                                 "kavrin.abc", "other.001"};
        for (const std::string& name : others) write_file(board.home + "/" + name, name);
        testutil::make_dirs(board.home + "/kavrin.004");

        const RunResult failing = board.go(c.faults);
        EXPECT_EQ(failing.exit_code, 2) << failing.output;
        const std::string path = board.home + "/" + c.left;
        const std::string log = read_file(board.home + "/kavrin.log");
        EXPECT_TRUE(holds_report(log, "Unable to remove \"" + path +
                                          "\"! Error no 19: Input/output error."))
            << log;
        EXPECT_TRUE(holds_report(log, "* 1 file(s) of the run not removed, named in the log."))
            << log;
        const std::string record = board.home + "/kavrin.pst";
        EXPECT_EQ(testutil::file_exists(record) ? read_file(record) : "", "");

        // Nothing new: no message, and what was left goes.
        const RunResult later = board.go("");
        EXPECT_EQ(later.exit_code, 1) << later.output;
        EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.001"));
        EXPECT_FALSE(testutil::file_exists(board.home + "/kavrin.pst"));
        for (const std::string& name : others)
            EXPECT_EQ(read_file(board.home + "/" + name), name) << name;
        EXPECT_TRUE(testutil::is_symlink(board.home + "/kavrin.003"));
        EXPECT_EQ(read_file(outside), "not the record's\r\n");
        EXPECT_TRUE(std::filesystem::is_directory(board.home + "/kavrin.004"));
        EXPECT_EQ(announceboard::settled_problems(board, c.types), "") << later.output;
    }
}

// The text message's line in the record names MSGNAME, the file its run moved the text
// message to. A line naming any other file is no record of this board's text message:
// the record is reported and left alone, nothing is posted or moved, the old files list
// stays, and the run ends with level 2; the other file is only named, never read.
TEST(PostingRecord, ATextMessageLineNamingAnotherFileIsRefused) {
    for (const char* standing : {"U", "O", "D", "W"}) {
        SCOPED_TRACE(standing);
        TextBoard board;
        // An earlier run's saved text is there for the record to name.
        board.owe_text_message();
        const std::string other = board.root / "other.txt";
        write_file(other, "NOT AN ANNOUNCEMENT\r\n");
        const std::string record = std::string(standing) + " 1 T 0 " + other + "\n";
        write_file(board.home + "/kavrin.pst", record);
        write_file(board.root / "files/util/LATE.ZIP", std::string(1000, 'x'));
        const std::string list = read_file(board.home + "/kavrin.old");
        const size_t netmail = msgread::read_msg_dir(board.root / "netmail").messages.size();

        const RunResult next = board.go("");
        EXPECT_EQ(next.exit_code, 2) << next.output;
        const std::string log = read_file(board.home + "/kavrin.log");
        EXPECT_TRUE(holds_report(log, "\"" + board.home + "/kavrin.pst\" names \"" + other +
                                          "\", which is not MSGNAME, the text message's file."))
            << log;
        EXPECT_TRUE(holds_report(log, "Posting record \"" + board.home +
                                          "/kavrin.pst\" left as it is"))
            << log;
        EXPECT_EQ(read_file(board.home + "/kavrin.pst"), record);
        EXPECT_TRUE(testutil::file_exists(board.home + "/kavrin.001"));
        EXPECT_FALSE(testutil::file_exists(board.message));
        EXPECT_EQ(read_file(other), "NOT AN ANNOUNCEMENT\r\n");
        EXPECT_EQ(read_file(board.home + "/kavrin.old"), list);
        EXPECT_EQ(msgread::read_msg_dir(board.root / "netmail").messages.size(), netmail);
    }
}
