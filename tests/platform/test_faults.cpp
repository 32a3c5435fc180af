// Failures on demand: a replaced file and its backup meet a full disk, a failing device
// or a refused rename at each step in turn. The old file stays as it was, no
// temporary file stays beside it, and the error number says what went wrong. Device
// errors go through the critical-error series first.
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "platform/faults.h"
#include "run/critical.h"
#include "support/testutil.h"

namespace {

using dos::DosFile;
using dos::ReplaceFile;
using dos::ShareMode;
namespace faults = dos::faults;
using testutil::names_in;
using testutil::read_file;
using testutil::write_file;

// Lines of text, as the stream holds them and as they reach the file.
std::string lines(size_t count, const char* end) {
    std::string text;
    for (size_t n = 0; n < count; ++n) text += std::string(98, 'n') + end;
    return text;
}
// Larger than the streams' 64 KB blocks: written in several host writes.
const std::string kLargeText = lines(2000, "\n");
const std::string kLargeOnDisk = lines(2000, "\r\n");
const std::string kOld = "old\r\n";
// The numbers a failure carries for a full disk and an I/O error, which DOS has none for.
const int kFull = dos::dos_error_from_errno(ENOSPC);
const int kIoError = dos::dos_error_from_errno(EIO);
const std::string kOlderBackup = "older backup";

class FaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::forget_directory_cache();
        faults::disarm();
    }
    void TearDown() override {
        faults::disarm();
        kavrin::restore_critical_error_handler();
        dos::forget_directory_cache();
    }
    std::string at(const std::string& relative) const { return root_ / relative; }

    // Arms the rules of a text as KAVRIN_FAULT holds them.
    static void arm(const std::string& text) {
        std::vector<faults::Rule> rules;
        ASSERT_TRUE(faults::parse(text, rules)) << text;
        for (const faults::Rule& rule : rules) faults::arm(rule);
    }

    testutil::TempDir root_;
    testutil::ScopedEnv drive_c_{"KAVRIN_DRIVE_C", root_.path().c_str()};
};

TEST_F(FaultsTest, RulesAreReadFromText) {
    struct Case {
        const char* text;
        faults::Op op;
        const char* name;
        unsigned nth, times;
        int error;
    } cases[] = {
        {"write:3:ENOSPC", faults::Op::write, "", 3, 1, ENOSPC},
        {"rename@files.bbs:1:EACCES", faults::Op::rename, "files.bbs", 1, 1, EACCES},
        {"fsync@Out:2:5:4", faults::Op::fsync, "Out", 2, 4, EIO},
        {"link:1:EXDEV", faults::Op::link, "", 1, 1, EXDEV},
        {"open@a:1:EMFILE", faults::Op::open, "a", 1, 1, EMFILE},
        {"write@kavrin.pst:2:KILL", faults::Op::write, "kavrin.pst", 2, 1, faults::kKillProcess},
        {"write@netmail:1:STOP", faults::Op::write, "netmail", 1, 1, faults::kStopProcess},
        {"read@descript.ion:2:EIO:999", faults::Op::read, "descript.ion", 2, 999, EIO},
    };
    for (const Case& c : cases) {
        std::vector<faults::Rule> rules;
        ASSERT_TRUE(faults::parse(c.text, rules)) << c.text;
        ASSERT_EQ(rules.size(), 1u) << c.text;
        EXPECT_EQ(rules[0].op, c.op) << c.text;
        EXPECT_EQ(rules[0].name, c.name) << c.text;
        EXPECT_EQ(rules[0].nth, c.nth) << c.text;
        EXPECT_EQ(rules[0].times, c.times) << c.text;
        EXPECT_EQ(rules[0].error, c.error) << c.text;
    }
    std::vector<faults::Rule> rules;
    EXPECT_TRUE(faults::parse("link@x:1:EXDEV,write@x:2:ENOSPC>fsync@y:1:EIO:999", rules));
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_FALSE(rules[1].follows);
    EXPECT_TRUE(rules[2].follows);
    EXPECT_EQ(rules[2].times, 999u);
    for (const char* bad : {"", "write", "write:0:EIO", "write:1", "write:1:EWHAT", "seek:1:EIO",
                            "write:1:EIO:0", "write:x:EIO", "write:1:EIO,", "write:1:EIO:2:3",
                            "write:1:EIO>", ">write:1:EIO"}) {
        EXPECT_FALSE(faults::parse(bad, rules)) << bad;
    }
}

// Writes a byte to each of `names` in turn, `rounds` times: the error numbers, 0 for a
// write that went through.
std::vector<int> writes_in_turn(const std::vector<std::string>& names, int rounds) {
    std::vector<std::unique_ptr<DosFile>> files;
    for (const std::string& name : names) {
        auto file = DosFile::open(name, "wb", ShareMode::deny_none);
        EXPECT_TRUE(file) << name;
        if (!file) return {};
        files.push_back(std::move(file).take());
    }
    std::vector<int> results;
    for (int round = 0; round < rounds; ++round) {
        for (auto& file : files) results.push_back(file->write_at(round, "w", 1).number());
    }
    return results;
}

// The calls a rule fails: those of its kind on a path with the named component, from
// the nth on, as many as it says; the others go through. A rule that follows another
// counts the calls made after that one failed a call: those before go through,
// whatever they are.
TEST_F(FaultsTest, ARuleFailsTheCallsItNames) {
    testutil::make_dirs(at("Area"));
    struct Case {
        const char* rules;
        std::vector<int> results;  // other.dat, area\x.dat, in turn
        const char* other;         // what other.dat holds after them
    } cases[] = {
        {"write@AREA:2:ENOSPC:2", {0, 0, 0, kFull, 0, kFull, 0, 0}, "wwww"},
        {"write@x.dat:2:ENOSPC>write@other.dat:2:EIO:999",
         {0, 0, 0, kFull, 0, 0, kIoError, 0},
         "www"},
    };
    for (const Case& c : cases) {
        arm(c.rules);
        EXPECT_EQ(writes_in_turn({"c:\\other.dat", "c:\\area\\x.dat"}, 4), c.results)
            << c.rules;
        EXPECT_EQ(faults::failures(), 2u) << c.rules;
        faults::disarm();
        EXPECT_EQ(read_file(at("other.dat")), c.other) << c.rules;
    }
}

// Each step of a replacement fails in turn, over an old file and where there was
// none: creating the temporary file, a write (the only one, the first of several,
// one after blocks already went out), the fsync and the rename.
TEST_F(FaultsTest, AReplacementThatFailsAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
    enum Over { kAny, kOldFile, kNoFile };
    struct Case {
        const char* rule;
        const std::string& text;
        int error;  // the error the open or the commit fails with
        Over over = kAny;
    } cases[] = {
        // Over an old file, the first open takes its lock.
        {"open@files.bbs:2:ENOSPC", kOld, kFull, kOldFile},
        {"open@files.bbs:1:ENOSPC", kOld, kFull, kNoFile},
        {"write@files.bbs:1:ENOSPC", kOld, kFull},
        {"write@files.bbs:1:ENOSPC", kLargeText, kFull},
        {"write@files.bbs:3:ENOSPC", kLargeText, kFull},
        {"write@files.bbs:1:EIO", kOld, kIoError},  // no critical-error handler: not repeated
        {"fsync@files.bbs:1:EIO", kOld, kIoError},
        {"fsync@files.bbs:1:ENOSPC", kLargeText, kFull},
        {"rename@files.bbs:1:EACCES", kOld, 5},
        {"rename@files.bbs:1:EBUSY", kLargeText, 16},
    };
    for (const bool old_file : {true, false}) {
        for (const Case& c : cases) {
            if (c.over == (old_file ? kNoFile : kOldFile)) continue;
            SCOPED_TRACE(std::string(c.rule) + (old_file ? " over an old file" : " as a new file") +
                         ", " + std::to_string(c.text.size()) + " bytes");
            testutil::TempDir dir;
            testutil::ScopedEnv drive("KAVRIN_DRIVE_D", dir.path().c_str());
            dos::forget_directory_cache();
            testutil::make_dirs(dir / "area");
            if (old_file) write_file(dir / "area/files.bbs", kOld);
            faults::disarm();
            arm(c.rule);
            int error = 0;
            {
                auto r = ReplaceFile::open("d:\\area\\files.bbs", "wt");
                const bool fails_open = std::string(c.rule).rfind("open", 0) == 0;
                EXPECT_EQ(!r, fails_open);
                error = r.number();
                // A write fails where the text fills a block, a short text's with the
                // commit; after a failed write the commit fails too, so that a writer
                // that does not look at each write never puts a half file in place.
                if (r) {
                    const bool fails_write = std::string(c.rule).rfind("write", 0) == 0;
                    EXPECT_EQ(r->file().write_text(c.text).ok(),
                              !fails_write || c.text.size() < kLargeText.size());
                    const dos::Status committed = r->commit();
                    EXPECT_FALSE(committed);
                    error = committed.number();
                }
            }
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(faults::failures(), 1u);
            if (old_file) {
                EXPECT_EQ(names_in(dir / "area"), std::vector<std::string>{"files.bbs"});
                EXPECT_TRUE(read_file(dir / "area/files.bbs") == kOld);
            } else {
                EXPECT_EQ(names_in(dir / "area"), std::vector<std::string>{});
            }
        }
    }
}

// The backup of the file a replacement replaces is made by a hard link or, where
// there can be none, by a copy; either is renamed over the older backup. A failure at
// any step keeps the older backup and leaves nothing beside it, and the replacement
// itself goes on.
TEST_F(FaultsTest, ABackupThatFailsKeepsTheOlderBackup) {
    struct Case {
        const char* rule;
        int error;  // the backup's error; 0: the backup is made
    } cases[] = {
        {"link@filesbbs.bak:1:EACCES", 5},
        {"link@filesbbs.bak:1:ENOSPC", kFull},
        {"link@filesbbs.bak:1:EXDEV", 0},  // copied instead
        {"link@filesbbs.bak:1:EMLINK,open@filesbbs.bak:1:ENOSPC", kFull},
        {"link@filesbbs.bak:1:EXDEV,write@filesbbs.bak:1:ENOSPC", kFull},
        {"link@filesbbs.bak:1:EPERM,fsync@filesbbs.bak:1:EIO", kIoError},
        {"rename@filesbbs.bak:1:EACCES", 5},
        {"link@filesbbs.bak:1:EXDEV,rename@filesbbs.bak:1:EBUSY", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        testutil::TempDir dir;
        testutil::ScopedEnv drive("KAVRIN_DRIVE_D", dir.path().c_str());
        dos::forget_directory_cache();
        write_file(dir / "area/files.bbs", kOld);
        write_file(dir / "area/filesbbs.bak", kOlderBackup);
        faults::disarm();
        arm(c.rule);
        auto r = ReplaceFile::open("d:\\area\\files.bbs", "wt");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->backup_old("d:\\area\\filesbbs.bak").number(), c.error);
        EXPECT_TRUE(r->file().write_text("new\n"));
        EXPECT_TRUE(r->commit());
        EXPECT_EQ(names_in(dir / "area"), (std::vector<std::string>{"files.bbs", "filesbbs.bak"}));
        EXPECT_EQ(read_file(dir / "area/filesbbs.bak"), c.error == 0 ? kOld : kOlderBackup);
        EXPECT_EQ(read_file(dir / "area/files.bbs"), "new\r\n");
    }
}

// A read that fails is told apart from the end of the file by every way of reading: a
// line cut off by it is not given, get_char's EOF leaves eof() false, a block read and
// a record read give the error, and text is not appended behind a last byte that could
// not be looked at. A device error that goes away within the repeats is not seen.
TEST_F(FaultsTest, AFailedReadIsNeverTheEndOfTheFile) {
    write_file(at("in.txt"), kLargeOnDisk);
    enum Way { kLines, kChars, kBlocks, kRecord, kAppend };
    struct Case {
        Way way;
        const char* rule;
        int error;  // the error the reading ends with; 0: it reads to the end
    } cases[] = {
        {kLines, "read@in.txt:2:EIO:5", kIoError},  {kLines, "read@in.txt:2:EIO:4", 0},
        {kChars, "read@in.txt:2:EACCES", 5},        {kBlocks, "read@in.txt:2:EIO:5", kIoError},
        {kRecord, "read@in.txt:1:EIO:5", kIoError}, {kAppend, "read@in.txt:1:EIO:5", kIoError},
        {kAppend, "read@in.txt:1:EIO:4", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        kavrin::install_critical_error_handler();
        faults::disarm();
        arm(c.rule);
        dos::Status failure;
        size_t whole = 0;  // lines, characters or bytes given before the end or the failure
        if (c.way == kAppend) {
            auto f = DosFile::open("c:\\in.txt", "at", ShareMode::deny_none);
            if (!f) failure = f.status();
        } else {
            auto f =
                DosFile::open("c:\\in.txt", c.way == kLines ? "rt" : "rb", ShareMode::deny_none);
            ASSERT_TRUE(f);
            std::string text(kLargeOnDisk.size(), '\0');
            switch (c.way) {
                case kLines: {
                    bool truncated = false;
                    dos::LineRead got = false;
                    while ((got = f->read_line(text, 200, truncated))) {
                        EXPECT_EQ(text, std::string(98, 'n'));
                        ++whole;
                    }
                    if (got.failed()) {
                        failure = got.failure();
                        EXPECT_EQ(text, "");  // the torn line is not given
                    }
                    break;
                }
                case kChars:
                    while (f->get_char() != EOF) ++whole;
                    if (!f->eof()) failure = f->failure();
                    break;
                case kBlocks:
                    for (;;) {
                        const dos::Result<size_t> got = f->read(text.data(), 1000);
                        if (!got) failure = got.status();
                        if (!got || *got == 0) break;
                        whole += *got;
                    }
                    break;
                case kRecord:
                    failure = f->read_at(100, text.data(), 100);
                    break;
                case kAppend:
                    break;
            }
        }
        faults::disarm();
        EXPECT_EQ(failure.number(), c.error);
        if (c.error != 0) {
            EXPECT_LT(whole, kLargeOnDisk.size());
        } else if (c.way == kLines) {
            EXPECT_EQ(whole, 2000u);
        }
        EXPECT_EQ(read_file(at("in.txt")), kLargeOnDisk);
    }
}

// A device error (EIO: a write fault; ENXIO: a device not ready) goes to the critical-
// error series, which repeats the call four times and then lets it fail: an error
// that goes away within four repeats is not seen, one that stays is reported as the
// call's error. Streams, replacements and the copy behind a backup alike.
TEST_F(FaultsTest, DeviceErrorsAreRepeatedFourTimesAndThenReported) {
    enum Target { kStream, kReplacement, kBackupCopy };
    struct Case {
        Target target;
        const char* rule;
        int error;  // the error of a call that fails in the end; 0: it is done
    } cases[] = {
        {kStream, "write@dev.dat:1:EIO:4", 0},
        {kStream, "write@dev.dat:1:EIO:5", kIoError},
        {kStream, "write@dev.dat:2:ENXIO:4", 0},
        {kStream, "write@dev.dat:2:ENXIO:9", 15},
        {kReplacement, "write@files.bbs:2:EIO:4", 0},
        {kReplacement, "write@files.bbs:2:EIO:5", kIoError},
        {kBackupCopy, "link:1:EXDEV,write@filesbbs.bak:1:EIO:4", 0},
        {kBackupCopy, "link:1:EXDEV,write@filesbbs.bak:1:EIO:5", kIoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        testutil::TempDir dir;
        testutil::ScopedEnv drive("KAVRIN_DRIVE_D", dir.path().c_str());
        dos::forget_directory_cache();
        testutil::make_dirs(dir / "area");
        write_file(dir / "area/files.bbs", kOld);
        kavrin::install_critical_error_handler();
        faults::disarm();
        arm(c.rule);
        dos::Status done;
        std::string file, expected;
        switch (c.target) {
            case kStream: {
                auto f = DosFile::open("d:\\area\\dev.dat", "wt", ShareMode::deny_none);
                ASSERT_TRUE(f);
                done = f->write_text(kLargeText);
                if (done) done = f->close();
                file = "dev.dat";
                expected = kLargeOnDisk;
                break;
            }
            case kReplacement: {
                auto r = ReplaceFile::open("d:\\area\\files.bbs", "wt");
                ASSERT_TRUE(r);
                done = r->file().write_text(kLargeText);
                if (done) done = r->commit();
                file = "files.bbs";
                expected = done ? kLargeOnDisk : kOld;
                break;
            }
            case kBackupCopy: {
                auto r = ReplaceFile::open("d:\\area\\files.bbs", "wb");
                ASSERT_TRUE(r);
                done = r->backup_old("d:\\area\\filesbbs.bak");
                file = "filesbbs.bak";
                expected = kOld;
                break;
            }
        }
        EXPECT_EQ(done.number(), c.error);
        if (c.error == 0) {
            EXPECT_TRUE(read_file(dir / ("area/" + file)) == expected);
        } else {
            if (c.target != kStream) {
                EXPECT_EQ(testutil::file_exists(dir / ("area/" + file)), c.target == kReplacement);
                if (c.target == kReplacement) {
                    EXPECT_TRUE(read_file(dir / ("area/" + file)) == expected);
                }
            }
        }
        for (const std::string& name : names_in(dir / "area"))
            EXPECT_NE(name.rfind(".kvr", 0), 0u) << name << " left behind";
        kavrin::restore_critical_error_handler();
    }
}

}  // namespace
