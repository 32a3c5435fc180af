// Sorting and searching: the sort orders of the file index (run by run between comment
// lines, NEW files first), and sorting and binary search of fixed-size records in one
// memory block or inside a binary record file on disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/types.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"

namespace kavrin {

// The file index: pointers to the entries of the file table, ended by a null pointer.
// Sorting moves the pointers only; the entries never move.
using FileIndex = std::array<FileEntry*, kMaxFiles + 1>;

// Sort order codes of FILEORDER, MSGORDER and LISTORDER.
constexpr int kOrderIgnore = 0;
constexpr int kOrderSize = 1;
constexpr int kOrderDate = 2;
constexpr int kOrderAlpha = 3;
constexpr int kOrderNew = 8;  // added to one of the above

// Compares two records: `a` is the probe or the record under test, `b` the pivot or the
// table record. Negative, 0 or positive.
using RecordCompare = int (*)(const void* a, const void* b);

// Reorders the index run by run (a run is the entries between two comment lines) by
// the order code; `reverse` makes SIZE, DATE and ALPHA descending. With the NEW bit the
// new files of each run (at most `max_days` days old on day `today_day`) then move to
// the run's front.
void sort_filelists(FileIndex& index, int order, int reverse, int32_t today_day, unsigned max_days);

// Whether a file is new: its age in days is at most MAXDAYS.
bool is_new_file(const FileEntry& entry, int32_t today_day, unsigned max_days);

// Sorts `count` records of `size` bytes in one memory block.
void ram_qsort(void* block, uint32_t count, size_t size, RecordCompare cmp);
// Whether every record compares above the one before it: then any sort leaves the
// records as they are, and none is needed.
bool records_ascending(const void* block, uint32_t count, size_t size, RecordCompare cmp);
// The record that compares equal to the probe, or null.
void* ram_bsearch(const void* probe, const void* block, uint32_t count, size_t size,
                  RecordCompare cmp);

// A binary file of fixed-size records, read and written whole at byte offsets. Both
// calls succeed only when all n bytes were transferred; a failure always carries an
// error: the host's, else 13 for a read the file does not hold whole and 19 for a
// short write.
class RecordFile {
  public:
    virtual ~RecordFile() = default;
    virtual dos::Status read_at(int64_t offset, void* buffer, size_t n) = 0;
    virtual dos::Status write_at(int64_t offset, const void* data, size_t n) = 0;
};

// A record file on an open binary DosFile.
class DosRecordFile final : public RecordFile {
  public:
    explicit DosRecordFile(dos::DosFile& file) : file_(file) {}
    dos::Status read_at(int64_t offset, void* buffer, size_t n) override;
    dos::Status write_at(int64_t offset, const void* data, size_t n) override;

  private:
    dos::DosFile& file_;
};

// Keeps the first `extent` bytes of a record file in memory in blocks of whole records
// (as many as `capacity` bytes hold, the least recently used block written back and
// replaced when one more is needed), so that a sort that reads and writes single records
// costs one host call per block instead of one per record. Accesses that are not inside
// one block of whole records go to the file directly. Changed blocks reach the file on
// flush() or when they are replaced.
class RecordCache final : public RecordFile {
  public:
    static constexpr size_t kBlockBytes = 64 * 1024;
    // The room of a sort's cache and the most a file sorted in one piece may hold: the
    // run's memory stays the same however large the board's lists grow.
    static constexpr size_t kDefaultCapacity = 2 * 1024 * 1024;

    // A block holds as many whole records as `block_bytes` do (at least one). Throws
    // std::bad_alloc when the memory for the blocks cannot be had.
    RecordCache(RecordFile& file, int64_t extent, size_t record_size,
                size_t capacity = kDefaultCapacity, size_t block_bytes = kBlockBytes);
    ~RecordCache() override = default;

    dos::Status read_at(int64_t offset, void* buffer, size_t n) override;
    dos::Status write_at(int64_t offset, const void* data, size_t n) override;
    // Writes every changed block back; the error of the last write that failed.
    dos::Status flush();

  private:
    struct Slot {
        int64_t block = -1;  // the block held, -1 for none
        size_t valid = 0;    // bytes of the block the file has (whole records)
        bool dirty = false;
        uint64_t last_use = 0;
        unsigned char* data = nullptr;
    };

    // The slot holding the block, loaded when needed; the write-back's error when the
    // block it replaces could not be written.
    dos::Result<Slot*> load(int64_t block);
    // The slot that holds [offset, offset + n) whole, with the range's start in it at
    // `within`; null when the range is not inside one block of whole records the file
    // has; the error when loading its block failed.
    dos::Result<Slot*> slot_holding(int64_t offset, size_t n, size_t& within);
    dos::Status write_back(Slot& slot);
    // Writes back and forgets the cached blocks that overlap [offset, offset + n).
    dos::Status drop_overlapping(int64_t offset, size_t n);

    RecordFile& file_;
    int64_t extent_;
    size_t record_size_;
    size_t block_bytes_;
    std::vector<unsigned char> memory_;
    std::vector<Slot> slots_;
    std::vector<int32_t> slot_of_block_;  // -1: not cached
    uint64_t clock_ = 0;
    Slot* last_ = nullptr;
};

// Records held in memory whole. The bytes are not cleared when taken: they are read
// in from the file right away, and clearing them would touch every page once more.
struct RecordImage {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size = 0;
    bool empty() const { return size == 0; }
    unsigned char* data() { return bytes.get(); }
    void clear() {
        bytes.reset();
        size = 0;
    }
};

// Sorts the `count` records of `size` bytes of a record file in place; a failure
// carries its error (8: no memory for the record buffers; 13: a record could not be
// read whole from the file, which is then partly sorted). A file small enough is sorted
// in memory in one piece; `image` (when given) then receives the sorted records, so
// that the caller need not read them back; else it stays empty.
dos::Status recfile_sort(RecordFile& file, uint32_t count, size_t size, RecordCompare cmp,
                         RecordImage* image = nullptr);
// Binary search in a sorted record file: the buffer holding the record that compares
// equal to the probe (its number stored in `index`), null when there is none, or the
// error of a failed read.
dos::Result<void*> recfile_bsearch(const void* probe, RecordFile& file, uint32_t count, size_t size,
                                   RecordCompare cmp, void* buffer, int64_t& index);

}  // namespace kavrin
