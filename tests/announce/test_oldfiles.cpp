// The old files list: its lines read into flags in memory and on disk, the lookups,
// the limits of keys, memory and the sort file, and the rebuild from a work list with
// the duplicate report and the MINFILES rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "announce/announce.h"
#include "announce/oldfiles.h"
#include "filebase/newfiles.h"
#include "platform/dosfile.h"
#include "platform/dosmem.h"
#include "platform/faults.h"
#include "platform/process.h"
#include "runtime/runend.h"
#include "support/capture.h"
#include "support/testutil.h"

namespace kavrin {
namespace {

using testutil::read_file;
using testutil::write_file;

constexpr uint16_t kIn = kFlagInOldList;
constexpr uint16_t kAnn = kFlagAnnounced;
constexpr uint16_t kRep = kFlagRepacked;
constexpr uint16_t kDiz = kFlagDescrFromArchive;

// Where a table lives: memory with room to spare, memory that fills up (the switch to
// disk on the record that reaches the capacity), no memory at all, or DISKSORT.
struct Store {
    const char* what;
    uint32_t memory_records;
    int disk_sort;
};
const Store kStores[] = {
    {"memory", 100000, 0},
    {"memory of 3", 3, 0},
    {"no memory", 0, 0},
    {"DISKSORT", 100000, 1},
};

std::string dos_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class OldFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dos::arena_init(2'500'000);
        capture.settings().notify_type = 1;
        cfg.system_cfg.notify_type = 1;
        capture.settings().work_dir = dir.path() + "/";
        cfg.announce_cfg.list_file = dir / "kavrin.old";
        cfg.announce_cfg.min_files = 1;
        run.sort_file = dir / "oldfiles.bin";
        run.work_dir = dir.path() + "/";
    }
    void TearDown() override {
        dos::faults::disarm();
        free_oldfiles(old_files);
    }

    void use(const Store& store) {
        cfg.system_cfg.disk_sort = store.disk_sort;
        caps.memory_records = store.memory_records;
    }

    template <typename F>
    RunEnd run_end(F f) {
        try {
            f();
        } catch (const RunEnd& end) {
            return end;
        }
        ADD_FAILURE() << "the run did not end";
        return RunEnd{static_cast<ExitLevel>(-1), ""};
    }

    bool logged(const std::string& text) {
        return capture.logged().find(text) != std::string::npos;
    }

    testutil::OutputCapture capture;
    testutil::TempDir dir;
    Config cfg;
    RunState run;
    Capacities caps{100000, 1000000, 'C'};
    OldFilesList old_files;
};

TEST_F(OldFiles, ListLinesGiveTheFlagsOfTheirKeysWhereverTheTableLives) {
    write_file(cfg.announce_cfg.list_file,
               dos_lines({
                   "FOO.ZIP AR 3",       // a dotted name: the letters go with the rest
                   "BAR      ZIP AR 3",  // not yet announced, not yet repacked
                   "BAZ      ZIP  3",    // no letters
                   "QUX      ZIP W 9",   // the description came from the archive
                   "ONLY     KEY",       // a key alone
                   "",                   // passed over
                   "  low      arj a 1  ",
               }));
    struct Lookup {
        const char* name;
        uint16_t flags;
    } lookups[] = {
        {"FOO.ZIP", kIn | kAnn | kRep},
        {"BAR.ZIP", kIn},
        {"BAZ.ZIP", kIn | kAnn | kRep},
        {"QUX.ZIP", kIn | kAnn | kRep | kDiz},
        {"ONLY.KEY", kIn | kAnn | kRep},
        {"LOW.ARJ", kIn | kRep},
        {"MISSING.ZIP", 0},
    };
    for (int strict : {0, 1}) {
        for (const Store& store : kStores) {
            SCOPED_TRACE(std::string(store.what) + (strict ? ", STRICT" : ", NORMAL"));
            cfg.announce_cfg.scan_mode = strict;
            use(store);
            EXPECT_EQ(read_oldfiles(old_files, cfg, run, caps), 6u);
            for (const Lookup& l : lookups) EXPECT_EQ(old_files.flags(l.name), l.flags) << l.name;
        }
    }
    // NORMAL compares the base names only: another extension finds the same record.
    cfg.announce_cfg.scan_mode = 0;
    use(kStores[0]);
    read_oldfiles(old_files, cfg, run, caps);
    EXPECT_EQ(old_files.flags("BAZ.ARJ"), kIn | kAnn | kRep);
    cfg.announce_cfg.scan_mode = 1;
    read_oldfiles(old_files, cfg, run, caps);
    EXPECT_EQ(old_files.flags("BAZ.ARJ"), 0);
}

TEST_F(OldFiles, LookupsInTableOrderFindWhatTheSearchFinds) {
    // Under NORMAL the four DUP lines share one key, each with other letters: a lookup
    // right after AAA must not take the next record for it, but the one the binary
    // search finds, as a lookup out of order does.
    write_file(cfg.announce_cfg.list_file,
               dos_lines({"AAA      ZIP A 1", "DUP      ZIP A 1", "DUP      ARJ  1",
                          "DUP      LZH R 1", "DUP      ARC AR 1", "ZZZ      ZIP R 1"}));
    cfg.announce_cfg.scan_mode = 0;
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.what);
        use(store);
        read_oldfiles(old_files, cfg, run, caps);
        const uint16_t searched = old_files.flags("DUP.ZIP");
        read_oldfiles(old_files, cfg, run, caps);
        EXPECT_EQ(old_files.flags("AAA.ZIP"), kIn | kRep);
        EXPECT_EQ(old_files.flags("DUP.ZIP"), searched);
        EXPECT_EQ(old_files.flags("ZZZ.ZIP"), kIn | kAnn);
    }
}

TEST_F(OldFiles, TheTableGoesToDiskOnTheRecordThatReachesTheCapacity) {
    write_file(cfg.announce_cfg.list_file,
               dos_lines({"B        ZIP", "A        ZIP", "C        ZIP"}));
    struct Case {
        uint32_t capacity;
        const char* report;
    } cases[] = {{3, "Switching over to disk at 3 files."},
                 // No memory at all: the table is on disk before its first record.
                 {0, "Switching over to disk at 0 files."}};
    for (const Case& c : cases) {
        cfg.system_cfg.disk_sort = 0;
        caps.memory_records = c.capacity;
        EXPECT_EQ(read_oldfiles(old_files, cfg, run, caps), 3u);
        EXPECT_TRUE(logged(c.report)) << capture.logged();
        EXPECT_TRUE(oldfiles_on_disk(old_files));
        EXPECT_EQ(old_files.flags("A.ZIP"), kIn | kAnn | kRep);
        EXPECT_EQ(old_files.flags("C.ZIP"), kIn | kAnn | kRep);
    }
    // The sort file holds the sorted 15-byte records.
    std::string bin = read_file(run.sort_file);
    ASSERT_EQ(bin.size(), 45u);
    EXPECT_EQ(bin.substr(0, 15), std::string("A       \0\0\0\0\0\x03\0", 15));
}

TEST_F(OldFiles, TheMemoryTableIsCappedAtTheLargestRequest) {
    // calcmem plans by the largest free block; 200,000 records of 11 bytes would ask
    // for more than one request can have.
    write_file(cfg.announce_cfg.list_file, dos_lines({"FOO      ZIP"}));
    caps.memory_records = 200000;
    EXPECT_EQ(read_oldfiles(old_files, cfg, run, caps), 1u);
    EXPECT_FALSE(oldfiles_on_disk(old_files));
    EXPECT_EQ(old_files.flags("FOO.ZIP"), kIn | kAnn | kRep);
}

TEST_F(OldFiles, LongLinesGiveBoundedKeys) {
    const std::string dotted = std::string(200, 'L') + ".ZIP AR";
    const std::string bare = std::string(300, 'M') + " AR";
    write_file(cfg.announce_cfg.list_file,
               dos_lines({dotted, bare, std::string(255, 'N'), "SHORT    ZIP AR"}));
    cfg.announce_cfg.scan_mode = 1;
    EXPECT_EQ(read_oldfiles(old_files, cfg, run, caps), 4u);
    EXPECT_TRUE(logged("Line too long - truncated!"));
    // A name is read from its first 13 characters, which hold no dot here: the key is
    // the base name cut to 8 columns.
    EXPECT_EQ(old_files.flags("LLLLLLLL"), kIn | kAnn | kRep);
    EXPECT_EQ(old_files.flags("SHORT.ZIP"), kIn);
}

TEST_F(OldFiles, ALineFillingTheWholeBufferIsReportedAsCut) {
    struct Case {
        size_t length;
        bool reported;
    };
    const auto reports = [this] {
        const std::string text = capture.logged();
        size_t count = 0;
        for (size_t at = text.find("Line too long"); at != std::string::npos;
             at = text.find("Line too long", at + 1))
            ++count;
        return count;
    };
    for (const Case& c : {Case{254, false}, Case{255, true}, Case{256, true}}) {
        free_oldfiles(old_files);
        const size_t before = reports();
        write_file(cfg.announce_cfg.list_file,
                   dos_lines({"SHORT    ZIP AR", std::string(c.length, 'N')}));
        EXPECT_EQ(read_oldfiles(old_files, cfg, run, caps), 2u) << c.length;
        EXPECT_EQ(reports() - before, c.reported ? 1u : 0u) << c.length;
    }
}

TEST_F(OldFiles, TheSortFileIsNeverOpenedThroughALinkNorWhileAnotherRunHoldsIt) {
    write_file(cfg.announce_cfg.list_file, dos_lines({"FOO      ZIP"}));
    cfg.system_cfg.disk_sort = 1;
    const std::string target = dir / "precious.dat";
    write_file(target, "keep me");
    ASSERT_EQ(symlink(target.c_str(), run.sort_file.c_str()), 0);
    RunEnd end = run_end([&] { read_oldfiles(old_files, cfg, run, caps); });
    EXPECT_EQ(end.level, ExitLevel::error);
    EXPECT_NE(end.text.find("oldfiles.bin"), std::string::npos) << end.text;
    EXPECT_EQ(read_file(target), "keep me");

    unlink(run.sort_file.c_str());
    auto other = dos::DosFile::open(run.sort_file, "wb+", dos::ShareMode::deny_all);
    ASSERT_TRUE(other);
    end = run_end([&] { read_oldfiles(old_files, cfg, run, caps); });
    EXPECT_EQ(end.level, ExitLevel::error);
}

// A list whose reading fails after its first block keeps what was read for the areas'
// flags, and marks the run: it is not written again from what was read.
TEST_F(OldFiles, AListThatCannotBeReadMarksTheRun) {
    std::vector<std::string> lines;
    for (int n = 0; n < 6000; ++n) lines.push_back("F" + std::to_string(10000 + n) + "    ZIP  1");
    write_file(cfg.announce_cfg.list_file, dos_lines(lines));
    dos::faults::arm({dos::faults::Op::read, "kavrin.old", 2, 1, EIO});
    const uint32_t count = read_oldfiles(old_files, cfg, run, caps);
    dos::faults::disarm();
    EXPECT_TRUE(run.run_file_unreadable);
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, lines.size());
    EXPECT_EQ(old_files.flags("F10000.ZIP"), kIn | kAnn | kRep);
}

// A list holding a byte no list holds (a block the disk lost, zeros or random bytes; a
// control byte in a line; text behind a Ctrl-Z, the DOS end of a file) is damaged: it
// is treated as a list that cannot be read, reported with the line, wherever its table
// lives. A Ctrl-Z at its end (more of them as padding), TAB and CR, and the CP437
// letters of names are no damage.
TEST_F(OldFiles, ADamagedListIsAListThatCannotBeRead) {
    const std::string good = dos_lines({"FOO      ZIP  1", "BAR      ZIP AR 1"});
    struct Case {
        const char* what;
        std::string list;
        unsigned line;  // the damaged line; 0: no damage
    } cases[] = {
        {"zeros", std::string(4096, '\0'), 1},
        {"zeros after two lines", good + std::string(512, '\0'), 3},
        {"random bytes", testutil::garbled_bytes(4096, 12345), 1},
        {"a NUL inside a line", dos_lines({"FOO      ZIP  1", std::string("BAR  \0   ZIP  1", 15)}), 2},
        {"an escape", dos_lines({"FOO      ZIP  1", "B\x1b[2JR     ZIP  1"}), 2},
        {"a byte 1", dos_lines({"FOO      ZIP \x01 1"}), 1},
        {"text behind a Ctrl-Z", good + "\x1a" + "QUX      ZIP  1\r\n", 3},
        {"a Ctrl-Z in a line", dos_lines({"FOO      ZIP  1"}) + "BAR  \x1a   ZIP  1\r\n", 2},
        {"a Ctrl-Z at the end", good + "\x1a", 0},
        {"padding of Ctrl-Z", good + std::string(100, '\x1a'), 0},
        {"a last line without its end", "FOO      ZIP  1\r\nBAR      ZIP AR 1\x1a", 0},
        {"TAB, CR and CP437", dos_lines({"\tFOO      ZIP  1\t", "BAR      ZIP AR 1\r",
                                        "M\x84RCHEN  ZIP  1", "\x9b\xe1\xfe      ZIP  1"}),
         0},
    };
    for (const Store& store : {kStores[0], kStores[3]}) {
        use(store);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(store.what) + ": " + c.what);
            free_oldfiles(old_files);
            run.run_file_unreadable = false;
            write_file(cfg.announce_cfg.list_file, c.list);
            const std::string before = capture.logged();
            read_oldfiles(old_files, cfg, run, caps);
            const std::string reported = capture.logged().substr(before.size());
            EXPECT_EQ(run.run_file_unreadable, c.line != 0) << reported;
            if (c.line != 0) {
                EXPECT_NE(reported.find("\"" + cfg.announce_cfg.list_file + "\": line " +
                                        std::to_string(c.line) +
                                        " holds a control byte: the list is damaged."),
                          std::string::npos)
                    << reported;
                EXPECT_EQ(reported.find("Line too long"), std::string::npos) << reported;
            } else {
                EXPECT_EQ(old_files.flags("FOO.ZIP"), kIn | kAnn | kRep);
                EXPECT_EQ(old_files.flags("BAR.ZIP"), kIn);
            }
        }
    }
}

TEST_F(OldFiles, MinfilesIsOneUnsignedComparison) {
    struct Case {
        unsigned min_files;
        uint32_t found;
        bool enough;
    } cases[] = {{5, 4, false},         {5, 5, true},         {1, 0, false},
                 {40000, 39999, false}, {40000, 40000, true}, {65535, 70000, true}};
    for (const Case& c : cases) {
        cfg.announce_cfg.min_files = c.min_files;
        EXPECT_EQ(enough_new_files(cfg, c.found), c.enough) << c.min_files << " " << c.found;
    }
}

// ---- the rebuild ----

class Rebuild : public OldFiles {
  protected:
    std::string notify() { return read_file(notify_log_path()); }
    void worklist(const std::vector<std::string>& lines) {
        write_file(worklist_path(run), dos_lines(lines));
    }
};

TEST_F(Rebuild, TheListHoldsOneLinePerKeyAndTheNotifyLogTheDuplicates) {
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.what);
        use(store);
        std::remove(notify_log_path().c_str());
        worklist({"> AREANO 1 <", "FOO      ZIP ", "> AREANO 2 <", "FOO      ZIP A",
                  "BAR      ZIP R", "BAR      ARJ ", "> AREANO 3 <", "FOO      ZIP W"});
        write_newfiles(old_files, cfg, run, 10);
        // Of the three FOO.ZIP records the last one in sorted order stays.
        const std::string list = read_file(cfg.announce_cfg.list_file);
        EXPECT_EQ(list.substr(0, 28), "BAR      ARJ  2\r\nBAR      ZI") << list;
        EXPECT_EQ(list.find("FOO      ZIP"), list.rfind("FOO      ZIP")) << list;
        EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3) << list;
        const std::string lines = notify();
        EXPECT_EQ(lines.rfind("Area no 2...\r\n"
                              "Similar filename found: \"bar      arj\".\r\n"
                              "Similar filename found: \"bar      zip\".\r\n"
                              "Area no ",
                              0),
                  0u)
            << lines;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 10) << lines;
        EXPECT_NE(lines.find("1 similar files found.\r\n2 duplicate Files found."),
                  std::string::npos)
            << lines;
        EXPECT_FALSE(testutil::file_exists(run.sort_file));
    }
}

TEST_F(Rebuild, TooFewNewFilesKeepTheirAnnouncedMarkOff) {
    struct Case {
        unsigned min_files;
        const char* list;
    } cases[] = {
        {5, "BAR      ZIP A 1\r\nFOO      ZIP AR 1\r\nOLD      ZIP  1\r\nREADME       A 1\r\n"},
        {2, "BAR      ZIP  1\r\nFOO      ZIP R 1\r\nOLD      ZIP  1\r\nREADME        1\r\n"}};
    for (const Store& store : kStores) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(store.what) + ", MINFILES " + std::to_string(c.min_files));
            use(store);
            cfg.announce_cfg.min_files = c.min_files;
            worklist({"> AREANO 1 <", "FOO      ZIP R", "BAR      ZIP ", "README       ",
                      "OLD      ZIP "});
            write_file(announced_path(run), dos_lines({"FOO.ZIP", "  bar.zip  ", "README"}));
            write_newfiles(old_files, cfg, run, 2);
            EXPECT_EQ(read_file(cfg.announce_cfg.list_file), c.list);
            EXPECT_FALSE(testutil::file_exists(announced_path(run)));
        }
    }
}

// The areas not read in this run keep their records of the old list as they stand; a
// file this run recorded elsewhere keeps this run's record; a line without an area
// number belongs to no area.
TEST_F(Rebuild, TheRecordsOfUnreadAreasAreCarriedOver) {
    for (const Store& store : kStores) {
        SCOPED_TRACE(store.what);
        use(store);
        write_file(
            cfg.announce_cfg.list_file,
            dos_lines({"DISC     ZIP  2", "WAIT     ZIP AR 2", "MOVED    ZIP W 2",
                       "GONE     ZIP  3", "HAND.ZIP AR 2", "BARE     ZIP", "LATE     ZIP A 21"}));
        worklist({"> AREANO 1 <", "MOVED    ZIP R", "NEW      ZIP ", "> AREANO 3 <"});
        write_newfiles(old_files, cfg, run, 10, true, {2, 4});
        EXPECT_EQ(read_file(cfg.announce_cfg.list_file),
                  "DISC     ZIP  2\r\nMOVED    ZIP R 1\r\nNEW      ZIP  1\r\n"
                  "WAIT     ZIP AR 2\r\n");
    }
}

// The list is rebuilt only from files read whole: the old list of the unread areas,
// the work list and the names announced. A read that fails leaves the list as it was
// and marks the run.
TEST_F(Rebuild, AListIsNeverRebuiltFromAFileReadInPart) {
    // A line without an area number goes in a rebuild.
    const std::string old_list = "OLD      ZIP  2\r\nHAND.ZIP AR 2\r\n";
    auto base_name = [](const std::string& path) {
        return path.substr(path.find_last_of("/\\") + 1);
    };
    for (const char* file : {"kavrin.old", "worklist", "announced", ""}) {
        SCOPED_TRACE(file);
        run.run_file_unreadable = false;
        write_file(cfg.announce_cfg.list_file, old_list);
        worklist({"> AREANO 1 <", "NEW      ZIP "});
        write_file(announced_path(run), dos_lines({"NEW.ZIP"}));
        std::string name = file;
        if (name == "worklist") name = base_name(worklist_path(run));
        if (name == "announced") name = base_name(announced_path(run));
        if (!name.empty()) dos::faults::arm({dos::faults::Op::read, name, 1, 1, EIO});
        write_newfiles(old_files, cfg, run, 0, true, {2});
        dos::faults::disarm();
        EXPECT_EQ(run.run_file_unreadable, !name.empty());
        EXPECT_EQ(read_file(cfg.announce_cfg.list_file),
                  name.empty() ? "NEW      ZIP A 1\r\nOLD      ZIP  2\r\n" : old_list);
        EXPECT_FALSE(testutil::file_exists(run.sort_file));
    }
}

TEST_F(Rebuild, TheWorkListKeepsEachAreaHeaderOnALineOfItsOwn) {
    NewFilesTable& table = run.buffers.new_files;
    alloc_newfiles(table);
    const BoardProfile board = board_profile(cfg);
    AreaPass pass(cfg, run, board);
    pass.area.number = 1;
    table.count = 0;
    append_area_worklist(pass);
    pass.area.number = 2;
    const char record[15] = {'F', 'O', 'O', ' ', ' ', ' ', ' ', ' ', ' ', 'Z', 'I', 'P', 0, 3, 0};
    std::memcpy(table.records, record, sizeof record);
    table.count = 1;
    append_area_worklist(pass);
    free_newfiles(table);
    EXPECT_EQ(read_file(worklist_path(run)), "> AREANO 1 <\r\n> AREANO 2 <\r\nFOO      ZIP \r\n");
    write_newfiles(old_files, cfg, run, 0);
    EXPECT_EQ(read_file(cfg.announce_cfg.list_file), "FOO      ZIP  2\r\n");
}

// The run makes its work list before the first pass. One that holds no area (none was
// handed over) rebuilds nothing: a list stays as it was, a first run leaves none, and
// nothing is reported. One that went missing ends the run with its report, and the
// list stays too.
TEST_F(Rebuild, AWorkListWithoutAnAreaOrGoneLeavesTheListAsItIs) {
    struct Case {
        const char* what;
        bool old_list;
        bool gone;
    } const cases[] = {
        {"no area, old list", true, false},
        {"no area, first run", false, false},
        {"gone, old list", true, true},
        {"gone, first run", false, true},
    };
    const std::string old_list = "OLD      ZIP  2\r\n";
    for (const Store& store : kStores) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(store.what) + ", " + c.what);
            use(store);
            unlink(cfg.announce_cfg.list_file.c_str());
            if (c.old_list) write_file(cfg.announce_cfg.list_file, old_list);
            const std::string logged_before = capture.logged();
            begin_worklist(run);
            EXPECT_EQ(read_file(worklist_path(run)), "");
            if (c.gone) {
                ASSERT_EQ(unlink(worklist_path(run).c_str()), 0);
                const RunEnd end = run_end([&] { write_newfiles(old_files, cfg, run, 0); });
                EXPECT_EQ(end.level, ExitLevel::error);
                EXPECT_EQ(end.text, "Can't open \"" + worklist_path(run) +
                                        "\"! Error no 2: No such file or directory.");
            } else {
                EXPECT_FALSE(write_newfiles(old_files, cfg, run, 0));
                EXPECT_EQ(capture.logged().find("Can't", logged_before.size()), std::string::npos)
                    << capture.logged();
                EXPECT_FALSE(testutil::file_exists(run.sort_file));
            }
            EXPECT_EQ(testutil::file_exists(cfg.announce_cfg.list_file), c.old_list);
            if (c.old_list) {
                EXPECT_EQ(read_file(cfg.announce_cfg.list_file), old_list);
            }
            unlink(worklist_path(run).c_str());
            unlink(run.sort_file.c_str());
        }
    }
}

// Each record's line is its 12-character key, a blank and the letters of its flags:
// A for not announced, R for not repacked, W for a description from the archive.
TEST_F(Rebuild, TheWorkListWritesEachKeyWithTheLettersOfItsFlags) {
    NewFilesTable& table = run.buffers.new_files;
    alloc_newfiles(table);
    const BoardProfile board = board_profile(cfg);
    AreaPass pass(cfg, run, board);
    pass.area.number = 7;
    const struct {
        const char* key;
        uint8_t flags;
    } records[] = {{"A        ZIP", 0}, {"B        ZIP", 3}, {"C        ARJ", 4},
                   {"README      ", 7}, {"E        LZH", 1}, {"F        ZIP", 2}};
    for (const auto& r : records) {
        uint8_t* record = table.records + table.count++ * kNewFileRecordSize;
        std::memset(record, 0, kNewFileRecordSize);
        std::memcpy(record, r.key, 12);
        record[13] = r.flags;
    }
    append_area_worklist(pass);
    free_newfiles(table);
    EXPECT_EQ(read_file(worklist_path(run)),
              "> AREANO 7 <\r\nA        ZIP AR\r\nB        ZIP \r\nC        ARJ ARW\r\n"
              "README       W\r\nE        LZH A\r\nF        ZIP R\r\n");
}

TEST_F(Rebuild, AFailedWriteLeavesTheOldListWhole) {
    write_file(cfg.announce_cfg.list_file, "OLD      ZIP  1\r\n");
    worklist({"> AREANO 1 <", "NEW      ZIP "});
    dos::faults::arm({dos::faults::Op::write, "kavrin.old", 1, 1, ENOSPC});
    RunEnd end = run_end([&] { write_newfiles(old_files, cfg, run, 0); });
    EXPECT_EQ(end.level, ExitLevel::error);
    EXPECT_EQ(read_file(cfg.announce_cfg.list_file), "OLD      ZIP  1\r\n");
}

TEST_F(Rebuild, WithoutAListFileNothingIsRebuilt) {
    cfg.announce_cfg.list_file.clear();
    write_newfiles(old_files, cfg, run, 0);  // no work list either: no end of the run
    EXPECT_TRUE(testutil::names_in(dir.path()).empty() ||
                !testutil::file_exists(dir / "kavrin.old"));
}

}  // namespace
}  // namespace kavrin
