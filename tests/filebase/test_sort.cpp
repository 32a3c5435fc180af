// Tests of the file index orders and of the record sorts and searches in memory and on
// disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filebase/sort.h"
#include "filebase/sort_internal.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "support/testutil.h"

namespace kavrin {
namespace {

// ---- the file index ----

constexpr int32_t kToday = 19000;  // a day number

FileEntry file(const char* name, uint32_t size = 0, int32_t day = 0) {
    FileEntry e;
    std::memcpy(e.name, name, std::min(std::strlen(name), static_cast<size_t>(kNameLen)));
    e.size = size;
    e.mtime = day * 86400 + 3600;
    return e;
}

FileEntry comment() {
    FileEntry e;
    e.size = kMissingMarker;
    e.flags = kCommentFlags;
    return e;
}

// Builds the index over the entries in table order; names() reads it back, a comment
// shown as "-".
struct IndexFixture {
    std::vector<FileEntry> table;
    FileIndex index{};

    explicit IndexFixture(std::vector<FileEntry> entries) : table(std::move(entries)) {
        for (size_t k = 0; k < table.size(); ++k) index[k] = &table[k];
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (size_t k = 0; k < index.size() && index[k] != nullptr; ++k) {
            out.push_back(index[k]->is_comment() ? "-" : index[k]->name);
        }
        return out;
    }
};

using Names = std::vector<std::string>;

TEST(SortFilelists, SortsEachRunBetweenCommentsByItself) {
    struct Case {
        const char* what;
        int order;
        int reverse;
        Names expected;
    };
    // The missing marker is a huge unsigned size, yet it sorts before the small files.
    // Names compare as unsigned bytes: the CP437 letter 0x8E comes after Z.
    const std::string high =
        "\x8E"
        "BC.ZIP";
    // clang-format off
    const std::vector<Case> cases = {
        {"IGNORE", kOrderIgnore, 0, {"-", "-", "ZETA.ZIP", high, "MIKE.ZIP", "-", "DELTA.ZIP", "BRAVO.ZIP"}},
        {"ALPHA",  kOrderAlpha,  0, {"-", "-", "MIKE.ZIP", "ZETA.ZIP", high, "-", "BRAVO.ZIP", "DELTA.ZIP"}},
        {"!ALPHA", kOrderAlpha,  1, {"-", "-", high, "ZETA.ZIP", "MIKE.ZIP", "-", "DELTA.ZIP", "BRAVO.ZIP"}},
        {"SIZE",   kOrderSize,   0, {"-", "-", "MIKE.ZIP", high, "ZETA.ZIP", "-", "BRAVO.ZIP", "DELTA.ZIP"}},
        {"!SIZE",  kOrderSize,   1, {"-", "-", "ZETA.ZIP", high, "MIKE.ZIP", "-", "DELTA.ZIP", "BRAVO.ZIP"}},
        {"DATE",   kOrderDate,   0, {"-", "-", high, "ZETA.ZIP", "MIKE.ZIP", "-", "DELTA.ZIP", "BRAVO.ZIP"}},
        {"!DATE",  kOrderDate,   1, {"-", "-", "MIKE.ZIP", "ZETA.ZIP", high, "-", "BRAVO.ZIP", "DELTA.ZIP"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        IndexFixture f({comment(), comment(), file("ZETA.ZIP", 900, kToday - 5),
                        file(high.c_str(), 100, kToday - 9),
                        file("MIKE.ZIP", kMissingMarker, kToday - 1), comment(),
                        file("DELTA.ZIP", 70000, kToday - 20),
                        file("BRAVO.ZIP", 60000, kToday - 2)});
        sort_filelists(f.index, c.order, c.reverse, kToday, 10);
        EXPECT_EQ(f.names(), c.expected) << c.what;
        EXPECT_STREQ(f.table[2].name, "ZETA.ZIP") << "the entries themselves never move";
    }
}

// Files with the same key keep their area-file order, ascending and descending alike,
// so that a rewrite does not shuffle them from run to run.
TEST(SortFilelists, EqualKeysKeepTheAreaFileOrder) {
    std::vector<FileEntry> files;
    const char* names[] = {"A7.ZIP", "A3.ZIP", "A9.ZIP", "A1.ZIP", "A5.ZIP", "A2.ZIP",
                           "A8.ZIP", "A4.ZIP", "A6.ZIP", "B1.ZIP", "B2.ZIP", "B3.ZIP"};
    for (const char* name : names) files.push_back(file(name, 1000, kToday - 3));
    const Names in_order(std::begin(names), std::end(names));
    for (int order : {kOrderSize, kOrderDate}) {
        for (int reverse : {0, 1}) {
            IndexFixture f(files);
            sort_filelists(f.index, order, reverse, kToday, 10);
            EXPECT_EQ(f.names(), in_order) << order << "/" << reverse;
        }
    }
}

TEST(SortFilelists, NewFilesMoveToTheFrontOfTheirRun) {
    // MAXDAYS 3: files of the last three days and today are new; a file dated
    // tomorrow has a wrapped 16-bit age and is old.
    auto make = [] {
        return std::vector<FileEntry>{file("OLD1", 10, kToday - 10),
                                      file("NEW1", 40, kToday - 1),
                                      file("OLD2", 20, kToday - 4),
                                      file("NEW2", 30, kToday),
                                      comment(),
                                      file("FUTURE", 5, kToday + 1),
                                      file("NEW3", 50, kToday - 3),
                                      file("OLD3", 1, kToday - 300),
                                      file("NEW4", 2, kToday - 2),
                                      comment(),
                                      file("ALONE", 1, kToday - 300)};
    };
    struct Case {
        const char* what;
        int order;
        int reverse;
        Names expected;
    };
    const std::vector<Case> cases = {
        {"IGNORE+NEW",
         kOrderIgnore + kOrderNew,
         0,
         {"NEW1", "NEW2", "OLD1", "OLD2", "-", "NEW3", "NEW4", "FUTURE", "OLD3", "-", "ALONE"}},
        {"SIZE+NEW",
         kOrderSize + kOrderNew,
         0,
         {"NEW2", "NEW1", "OLD1", "OLD2", "-", "NEW4", "NEW3", "OLD3", "FUTURE", "-", "ALONE"}},
        {"!ALPHA+NEW",
         kOrderAlpha + kOrderNew,
         1,
         {"NEW2", "NEW1", "OLD2", "OLD1", "-", "NEW4", "NEW3", "OLD3", "FUTURE", "-", "ALONE"}},
    };
    for (const Case& c : cases) {
        IndexFixture f(make());
        sort_filelists(f.index, c.order, c.reverse, kToday, 3);
        EXPECT_EQ(f.names(), c.expected) << c.what;
    }
}

TEST(SortFilelists, MaxDaysZeroCountsOnlyTodayAsNew) {
    IndexFixture f({file("YESTERDAY", 1, kToday - 1), file("TOMORROW", 1, kToday + 1),
                    file("TODAY", 1, kToday)});
    // A file of today at 23:59:59 is still of today.
    f.table[2].mtime = kToday * 86400 + 86399;
    sort_filelists(f.index, kOrderIgnore + kOrderNew, 0, kToday, 0);
    EXPECT_EQ(f.names(), (Names{"TODAY", "YESTERDAY", "TOMORROW"}));
}

TEST(SortFilelists, FullIndexAndEmptyIndex) {
    std::vector<FileEntry> entries;
    for (int k = 0; k < kMaxFiles; ++k) {
        entries.push_back(file(("F" + std::to_string(kMaxFiles - k)).c_str(),
                               static_cast<uint32_t>(kMaxFiles - k)));
    }
    IndexFixture full(entries);
    sort_filelists(full.index, kOrderSize, 0, kToday, 0);
    for (int k = 0; k < kMaxFiles; ++k) {
        ASSERT_EQ(full.index[k]->size, static_cast<uint32_t>(k + 1)) << k;
    }
    EXPECT_EQ(full.index[kMaxFiles], nullptr);

    IndexFixture empty({});
    sort_filelists(empty.index, kOrderAlpha + kOrderNew, 0, kToday, 0);
    EXPECT_EQ(empty.index[0], nullptr);
}

TEST(SortFilelists, SizesMoreThan2GBApartStayInsideTheirRun) {
    // Sizes spread over the whole 32-bit range compare in circles (each "smaller" than
    // the next), which lets a library sort run past the ends of the run. Whatever order
    // comes out, the runs keep their entries and the comments their places.
    const uint32_t sizes[] = {
        0x40000002, 0x40000002, 0xc0000001, 0xc0000000, 0x80000000, 0x1,        0x40000002,
        0x40000002, 0x80000002, 0x40000000, 0x80000001, 0x40000000, 0x80000000, 0x0,
        0x40000001, 0x40000000, 0xc0000002, 0x80000000, 0xc0000001, 0xc0000002, 0x40000002,
        0x2,        0xc0000000, 0xc0000001, 0x0,        0x80000001, 0x80000001, 0x80000001,
        0x1,        0x80000000, 0x1,        0x80000000, 0x2,        0x40000002, 0x1,
        0x80000001, 0xc0000000, 0x80000002, 0x1,        0x40000002,
    };
    constexpr size_t kRun = sizeof sizes / sizeof sizes[0];
    std::vector<FileEntry> entries(3, comment());
    for (size_t k = 0; k < kRun; ++k) {
        entries.push_back(file(("S" + std::to_string(k)).c_str(), sizes[k]));
    }
    for (int k = 0; k < 3; ++k) entries.push_back(comment());
    for (int reverse = 0; reverse <= 1; ++reverse) {
        IndexFixture f(entries);
        sort_filelists(f.index, kOrderSize, reverse, kToday, 0);
        std::vector<FileEntry*> run(f.index.begin() + 3, f.index.begin() + 3 + kRun);
        std::sort(run.begin(), run.end());
        for (size_t k = 0; k < kRun; ++k) EXPECT_EQ(run[k], &f.table[3 + k]);
        for (size_t k : {size_t{0}, size_t{1}, size_t{2}, 3 + kRun, 4 + kRun, 5 + kRun}) {
            EXPECT_EQ(f.index[k], &f.table[k]);
        }
        EXPECT_EQ(f.index[6 + kRun], nullptr);
    }
}

// ---- records ----

// Two-byte records: a key byte and a payload byte that tells equal keys apart. Only
// the key takes part in the comparison.
int compare_key(const void* a, const void* b) {
    return *static_cast<const unsigned char*>(a) - *static_cast<const unsigned char*>(b);
}

// "B1 A2" -> "B1A2"
std::string records(const std::string& spaced) {
    std::string out;
    for (char c : spaced) {
        if (c != ' ') out += c;
    }
    return out;
}

// An in-memory record file with the positioned-I/O contract: a read is whole or fails,
// a write past the end extends the file. Counts its calls.
class MemoryRecordFile final : public RecordFile {
  public:
    explicit MemoryRecordFile(std::string bytes) : bytes_(std::move(bytes)) {}
    dos::Status read_at(int64_t offset, void* buffer, size_t n) override {
        ++reads;
        if (offset < 0 || static_cast<size_t>(offset) + n > bytes_.size())
            return dos::DosError::invalid_data;
        std::memcpy(buffer, bytes_.data() + offset, n);
        return {};
    }
    dos::Status write_at(int64_t offset, const void* data, size_t n) override {
        ++writes;
        if (refuse_writes) return dos::DosError::access_denied;
        if (offset < 0) return dos::DosError::invalid_argument;
        if (static_cast<size_t>(offset) + n > bytes_.size()) bytes_.resize(offset + n, '\0');
        std::memcpy(bytes_.data() + offset, data, n);
        return {};
    }
    const std::string& bytes() const { return bytes_; }

    long reads = 0;
    long writes = 0;
    bool refuse_writes = false;

  private:
    std::string bytes_;
};

std::string sort_in_memory(std::string table, size_t size, RecordCompare cmp) {
    ram_qsort(table.data(), static_cast<uint32_t>(table.size() / size), size, cmp);
    return table;
}

std::string sort_on_disk(const std::string& table, size_t size, RecordCompare cmp) {
    MemoryRecordFile f(table);
    EXPECT_EQ(recfile_sort(f, static_cast<uint32_t>(table.size() / size), size, cmp).number(), 0);
    return f.bytes();
}

TEST(RecordSort, EqualKeysComeOutInEachPathsOwnOrder) {
    struct Case {
        const char* table;
        const char* in_memory;
        const char* on_disk;
    };
    const std::vector<Case> cases = {
        {"B1 A2 B3 A4 B5", "A4 A2 B5 B3 B1", "A4 A2 B5 B1 B3"},
        {"C1 A2 B3 C4 A5 B6 A7", "A5 A2 A7 B3 B6 C4 C1", "A5 A2 A7 B6 B3 C1 C4"},
        {"A1 A2 A3 A4 A5 A6", "A5 A6 A1 A4 A3 A2", "A4 A5 A6 A1 A2 A3"},
        {"B1 B2 A3 B4 B5 A6", "A3 A6 B5 B4 B1 B2", "A3 A6 B5 B1 B2 B4"},
        {"", "", ""},
        {"A1", "A1", "A1"},
        {"B1 A2", "A2 B1", "A2 B1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sort_in_memory(records(c.table), 2, compare_key), records(c.in_memory))
            << c.table;
        EXPECT_EQ(sort_on_disk(records(c.table), 2, compare_key), records(c.on_disk)) << c.table;
    }
}

TEST(RecordSort, AFileInOrderIsNotWrittenAndTheSortedRecordsAreHandedBack) {
    // Keys strictly ascending: nothing to move, so nothing is written. Equal neighbours
    // (A1 A2 above) are sorted by the steps as ever; that order is pinned above.
    struct Case {
        const char* table;
        const char* sorted;
        bool written;
    };
    const std::vector<Case> cases = {
        {"A1 B2 C3 D4", "A1 B2 C3 D4", false},
        {"A1", "A1", false},
        {"B1 A2 C3", "A2 B1 C3", true},
        {"A1 C2 B3", "A1 B3 C2", true},
    };
    for (const Case& c : cases) {
        MemoryRecordFile f(records(c.table));
        RecordImage image;
        const auto count = static_cast<uint32_t>(records(c.table).size() / 2);
        ASSERT_EQ(recfile_sort(f, count, 2, compare_key, &image).number(), 0) << c.table;
        EXPECT_EQ(f.bytes(), records(c.sorted)) << c.table;
        EXPECT_EQ(f.writes > 0, c.written) << c.table;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), image.size),
                  records(c.sorted))
            << c.table;
    }
}

// 15-byte records: a big-endian 32-bit key, then a payload.
constexpr size_t kRecord = 15;

int compare_key32(const void* a, const void* b) {
    return std::memcmp(a, b, 4);
}

std::string random_table(size_t count, uint32_t key_range, unsigned seed) {
    std::mt19937 random(seed);
    std::string table(count * kRecord, '\0');
    for (size_t k = 0; k < count; ++k) {
        const uint32_t key = static_cast<uint32_t>(random() % key_range);
        for (int b = 0; b < 4; ++b) table[k * kRecord + b] = static_cast<char>(key >> (24 - 8 * b));
        for (size_t b = 4; b < kRecord; ++b) table[k * kRecord + b] = static_cast<char>(random());
    }
    return table;
}

std::vector<std::string> split(const std::string& table) {
    std::vector<std::string> out;
    for (size_t k = 0; k < table.size(); k += kRecord) out.push_back(table.substr(k, kRecord));
    return out;
}

TEST(RecordSort, DistinctKeysComeOutSortedOnBothPaths) {
    // Keys from a range far larger than the count: a few duplicates at most, so the
    // records themselves are compared whole.
    const std::string table = random_table(3000, 0xFFFFFFFFu, 1);
    std::vector<std::string> expected = split(table);
    std::sort(expected.begin(), expected.end());
    auto whole = [](const void* a, const void* b) { return std::memcmp(a, b, kRecord); };
    EXPECT_EQ(split(sort_in_memory(table, kRecord, whole)), expected);
    EXPECT_EQ(split(sort_on_disk(table, kRecord, whole)), expected);
}

TEST(RecordSort, DiskSortThroughTheCacheEqualsTheStepsOnTheFile) {
    // Many equal keys, so any difference in the steps shows in the payload order. The
    // cache of recfile_sort holds the whole table; a cache of four blocks of 16
    // records writes back and reloads blocks all the time.
    const std::string table = random_table(20000, 50, 2);
    const auto count = static_cast<uint32_t>(table.size() / kRecord);
    std::vector<unsigned char> w1(kRecord), w2(kRecord), pv(kRecord);

    MemoryRecordFile plain(table);
    ASSERT_EQ(
        recfile_qsort(plain, 0, count - 1, kRecord, compare_key32, w1.data(), w2.data(), pv.data())
            .number(),
        0);

    MemoryRecordFile cached(table);
    ASSERT_EQ(recfile_sort(cached, count, kRecord, compare_key32).number(), 0);
    EXPECT_EQ(cached.bytes(), plain.bytes());
    // One host call per block, not per record.
    EXPECT_LT(cached.reads, 20);
    EXPECT_LT(cached.writes, 20);

    MemoryRecordFile small(table);
    RecordCache cache(small, static_cast<int64_t>(table.size()), kRecord, 4 * 16 * kRecord,
                      16 * kRecord + 7);
    ASSERT_EQ(
        recfile_qsort(cache, 0, count - 1, kRecord, compare_key32, w1.data(), w2.data(), pv.data())
            .number(),
        0);
    ASSERT_TRUE(cache.flush());
    EXPECT_EQ(small.bytes(), plain.bytes());

    std::vector<std::string> sorted = split(plain.bytes());
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return compare_key32(a.data(), b.data()) < 0;
    }));
    std::vector<std::string> before = split(table);
    std::sort(sorted.begin(), sorted.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(sorted, before) << "no record lost or doubled";
}

TEST(RecordSort, AFileTooLargeForOnePieceIsSortedThroughTheCacheUnlessInOrder) {
    // More records than the cache's room: sorted record by record through the cache,
    // and only read (never written) when already in order.
    const size_t count = RecordCache::kDefaultCapacity / kRecord + 1000;
    std::string ascending(count * kRecord, '\0');
    for (size_t k = 0; k < count; ++k) {
        const auto key = static_cast<uint32_t>(k);
        for (int b = 0; b < 4; ++b) ascending[k * kRecord + b] = char(key >> (24 - 8 * b));
    }
    MemoryRecordFile in_order(ascending);
    RecordImage image;
    ASSERT_EQ(recfile_sort(in_order, uint32_t(count), kRecord, compare_key32, &image).number(), 0);
    EXPECT_EQ(in_order.writes, 0);
    EXPECT_EQ(in_order.bytes(), ascending);
    EXPECT_TRUE(image.empty());

    // The last record moved to the front: the whole file is sorted and written.
    std::string rotated =
        ascending.substr((count - 1) * kRecord) + ascending.substr(0, (count - 1) * kRecord);
    MemoryRecordFile out_of_order(rotated);
    ASSERT_EQ(recfile_sort(out_of_order, uint32_t(count), kRecord, compare_key32).number(), 0);
    EXPECT_GT(out_of_order.writes, 0);
    EXPECT_EQ(out_of_order.bytes(), ascending);
}

TEST(RecordSort, ShortLastRecordEndsTheDiskSort) {
    // Five records of 15 bytes announced, the last one cut to 6 bytes.
    std::string table = random_table(5, 1000, 3);
    table.resize(4 * kRecord + 6);
    MemoryRecordFile f(table);
    EXPECT_EQ(recfile_sort(f, 5, kRecord, compare_key32).number(), 13);
    // Partly sorted maybe, but no record lost or doubled, the short tail untouched.
    std::vector<std::string> after = split(f.bytes().substr(0, 4 * kRecord));
    std::vector<std::string> before = split(table.substr(0, 4 * kRecord));
    EXPECT_TRUE(std::is_permutation(after.begin(), after.end(), before.begin()));
    EXPECT_EQ(f.bytes().substr(4 * kRecord), table.substr(4 * kRecord));
}

TEST(RecordSort, RefusedWritesEndTheDiskSortWithTheirErrorNumber) {
    MemoryRecordFile f(random_table(100, 1000, 4));
    f.refuse_writes = true;
    EXPECT_EQ(recfile_sort(f, 100, kRecord, compare_key32).number(), 5);
}

// A record file on a stream gives the error of the call that failed: a record that
// ends past the end of the file is a short record (13), a write on a stream opened
// for reading fails as the stream does (6), and one failure does not colour the next.
TEST(RecordFile, OnAStreamGivesTheErrorOfTheFailedCall) {
    testutil::TempDir dir;
    const std::string path = dir / "records.dat";
    testutil::write_file(path, "AB");
    auto file = dos::DosFile::open(path, "rb", dos::ShareMode::deny_write);
    ASSERT_TRUE(file);
    DosRecordFile records(*file);
    char buffer[2] = {};
    EXPECT_EQ(records.read_at(1, buffer, 2).number(), 13);
    EXPECT_EQ(records.write_at(0, "CD", 2).number(), 6);
    EXPECT_EQ(records.read_at(1, buffer, 2).number(), 13);
    EXPECT_TRUE(records.read_at(0, buffer, 2));
    EXPECT_EQ(std::string(buffer, 2), "AB");
}

TEST(RecordCache, AccessesAcrossRecordsSeeTheCachedWrites) {
    std::string table = random_table(10000, 1000, 5);
    MemoryRecordFile f(table);
    RecordCache cache(f, static_cast<int64_t>(table.size()), kRecord, 1);
    const std::string record(kRecord, 'x');
    ASSERT_TRUE(cache.write_at(7 * kRecord, record.data(), kRecord));
    table.replace(7 * kRecord, kRecord, record);
    // A read that straddles two records (and one across a block boundary) goes to the
    // file after the changed block was written back.
    std::string part(20, '\0');
    ASSERT_TRUE(cache.read_at(7 * kRecord - 5, part.data(), part.size()));
    EXPECT_EQ(part, table.substr(7 * kRecord - 5, 20));
    const int64_t boundary = static_cast<int64_t>(RecordCache::kBlockBytes / kRecord * kRecord);
    ASSERT_TRUE(cache.read_at(boundary - 3, part.data(), part.size()));
    EXPECT_EQ(part, table.substr(boundary - 3, 20));
    // A write past the cached extent goes to the file at once.
    ASSERT_TRUE(cache.write_at(static_cast<int64_t>(table.size()), record.data(), kRecord));
    table += record;
    ASSERT_TRUE(cache.flush());
    EXPECT_EQ(f.bytes(), table);
}

// ---- binary search ----

TEST(RecordSearch, FindsOnBothPaths) {
    struct Case {
        const char* table;
        char probe;
        int found;  // record number, -1 for none
    };
    const std::vector<Case> cases = {
        {"", 'A', -1},           {"C1", 'C', 0},
        {"C1", 'A', -1},  // below the only record: hi steps to -1
        {"C1", 'E', -1},         {"B1 D2 F3", 'A', -1},
        {"B1 D2 F3", 'B', 0},    {"B1 D2 F3", 'D', 1},
        {"B1 D2 F3", 'F', 2},    {"B1 D2 F3", 'C', -1},
        {"B1 D2 F3", 'G', -1},   {"B1 D2 F3 H4", 'A', -1},
        {"B1 D2 F3 H4", 'H', 3},
    };
    for (const Case& c : cases) {
        const std::string table = records(c.table);
        const auto count = static_cast<uint32_t>(table.size() / 2);
        const char probe[2] = {c.probe, '?'};

        const void* hit = ram_bsearch(probe, table.data(), count, 2, compare_key);
        if (c.found < 0) {
            EXPECT_EQ(hit, nullptr) << c.table << " " << c.probe;
        } else {
            EXPECT_EQ(hit, table.data() + 2 * c.found) << c.table << " " << c.probe;
        }

        MemoryRecordFile f(table);
        char buffer[2] = {};
        int64_t index = -5;
        const dos::Result<void*> searched =
            recfile_bsearch(probe, f, count, 2, compare_key, buffer, index);
        ASSERT_TRUE(searched.ok()) << c.table << " " << c.probe;
        const void* disk_hit = *searched;
        if (c.found < 0) {
            EXPECT_EQ(disk_hit, nullptr) << c.table << " " << c.probe;
        } else {
            EXPECT_EQ(disk_hit, buffer) << c.table << " " << c.probe;
            EXPECT_EQ(index, c.found);
            EXPECT_EQ(std::string(buffer, 2), table.substr(2 * c.found, 2));
        }
    }
}

TEST(RecordSearch, FailedReadEndsTheDiskSearch) {
    MemoryRecordFile f(records("B1 D2"));
    char buffer[2] = {};
    int64_t index = -1;
    const char probe[2] = {'D', '?'};
    // Five records announced, two there: the first probe at record 2 fails.
    EXPECT_EQ(recfile_bsearch(probe, f, 5, 2, compare_key, buffer, index).number(), 13);
    EXPECT_EQ(index, 2);
}

}  // namespace
}  // namespace kavrin
