// Sorting and searching: file index orders, memory and disk record sorts and searches.
#include "filebase/sort.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include "filebase/sort_internal.h"
#include "platform/doserr.h"

namespace kavrin {

namespace {

constexpr int32_t kSecondsPerDay = 86400;

// ---- the file index ----

const FileEntry& entry_at(const void* element) {
    return **static_cast<FileEntry* const*>(element);
}

int sign(int32_t difference) {
    return (difference > 0) - (difference < 0);
}

// The 32-bit difference taken as signed: a file missing on disk (size 0x8D67FFFF)
// thus counts as smaller than every file below about 214 MB.
int compare_sizes(const FileEntry& a, const FileEntry& b) {
    return sign(static_cast<int32_t>(a.size - b.size));
}

int compare_dates(const FileEntry& a, const FileEntry& b) {
    return sign(
        static_cast<int32_t>(static_cast<uint32_t>(a.mtime) - static_cast<uint32_t>(b.mtime)));
}

int compare_names(const FileEntry& a, const FileEntry& b) {
    for (size_t k = 0; k < sizeof a.name; ++k) {
        const auto ca = static_cast<unsigned char>(a.name[k]);
        const auto cb = static_cast<unsigned char>(b.name[k]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) break;
    }
    return 0;
}

// Comparisons of two index elements (each argument points at a `FileEntry*`): -1, 0
// or 1.
int cmp_size_asc(const void* a, const void* b) {
    return compare_sizes(entry_at(a), entry_at(b));
}
int cmp_size_desc(const void* a, const void* b) {
    return -cmp_size_asc(a, b);
}
int cmp_date_asc(const void* a, const void* b) {
    return compare_dates(entry_at(a), entry_at(b));
}
int cmp_date_desc(const void* a, const void* b) {
    return -cmp_date_asc(a, b);
}
int cmp_name_asc(const void* a, const void* b) {
    return compare_names(entry_at(a), entry_at(b));
}
int cmp_name_desc(const void* a, const void* b) {
    return -cmp_name_asc(a, b);
}

// Entries that compare equal keep their area-file order (the order of the file table),
// so that a rewrite does not shuffle files of the same size or date on every run.
template <RecordCompare Compare>
int in_file_order(const void* a, const void* b) {
    const int result = Compare(a, b);
    if (result != 0) return result;
    const FileEntry* x = *static_cast<const FileEntry* const*>(a);
    const FileEntry* y = *static_cast<const FileEntry* const*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

RecordCompare index_comparison(int order, bool reverse) {
    switch (order) {
        case kOrderSize:
            return reverse ? in_file_order<cmp_size_desc> : in_file_order<cmp_size_asc>;
        case kOrderDate:
            return reverse ? in_file_order<cmp_date_desc> : in_file_order<cmp_date_asc>;
        case kOrderAlpha:
            return reverse ? in_file_order<cmp_name_desc> : in_file_order<cmp_name_asc>;
        default:
            return nullptr;
    }
}

// ---- record files ----

// The byte offset of a record; false when it cannot be a position in a file.
bool record_offset(int64_t index, size_t size, int64_t& offset) {
    if (index < 0) return false;
    if (size != 0 && static_cast<uint64_t>(index) >
                         static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) / size) {
        return false;
    }
    offset = index * static_cast<int64_t>(size);
    return true;
}

// Moves record `index` between the file and a buffer with `transfer`, a read or a write
// at the record's byte offset; its error, 19 for an index that is no position.
template <typename Transfer>
dos::Status transfer_record(int64_t index, size_t size, Transfer transfer) {
    int64_t offset = 0;
    if (!record_offset(index, size, offset)) return dos::DosError::invalid_argument;
    return transfer(offset);
}

template <typename File>
dos::Status recfile_write(const void* buffer, int64_t index, size_t size, File& file) {
    return transfer_record(index, size,
                           [&](int64_t offset) { return file.write_at(offset, buffer, size); });
}

}  // namespace

dos::Status DosRecordFile::read_at(int64_t offset, void* buffer, size_t n) {
    const dos::Status read = file_.read_at(offset, buffer, n);
    // A record that ends past the end of the file is a short record, no error of the
    // host's.
    if (read.is(dos::DosError::invalid_argument)) return dos::DosError::invalid_data;
    return read;
}

dos::Status DosRecordFile::write_at(int64_t offset, const void* data, size_t n) {
    return file_.write_at(offset, data, n);
}

// The age in days is taken as an unsigned 16-bit number: a file dated after today has a
// huge age and counts as old.
bool is_new_file(const FileEntry& entry, int32_t today_day, unsigned max_days) {
    const auto age = static_cast<uint16_t>(today_day - entry.mtime / kSecondsPerDay);
    return age <= max_days;
}

namespace {

// Moves the new files among the n entries from `first` on to their front, keeping the
// order of the new files and of the old files.
void new_first(FileEntry** first, size_t n, int32_t today_day, unsigned max_days) {
    if (n < 2) return;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t k = 1; k < n; ++k) {
            if (!is_new_file(*first[k - 1], today_day, max_days) &&
                is_new_file(*first[k], today_day, max_days)) {
                std::swap(first[k - 1], first[k]);
                exchanged = true;
            }
        }
    }
}

}  // namespace

void sort_filelists(FileIndex& index, int order, int reverse, int32_t today_day,
                    unsigned max_days) {
    if (order == kOrderIgnore) return;
    // The size comparison is not transitive across sizes more than 2 GB apart (the
    // missing marker among them), so the runs go through our own quicksort, which
    // never leaves its range whatever the comparison says; a library sort may.
    const RecordCompare cmp = index_comparison(order & ~kOrderNew, reverse != 0);
    size_t k = 0;
    while (k < index.size() && index[k] != nullptr) {
        if (index[k]->is_comment()) {
            ++k;
            continue;
        }
        const size_t start = k;
        while (k < index.size() && index[k] != nullptr && !index[k]->is_comment()) ++k;
        const size_t n = k - start;
        if (cmp != nullptr) {
            ram_qsort(&index[start], static_cast<uint32_t>(n), sizeof(FileEntry*), cmp);
        }
        if ((order & kOrderNew) != 0) new_first(&index[start], n, today_day, max_days);
    }
}

// ---- records in memory ----

namespace {

// Exchanges two records byte by byte.
void ram_swap(void* a, void* b, size_t size) {
    auto* pa = static_cast<unsigned char*>(a);
    auto* pb = static_cast<unsigned char*>(b);
    if (pa == pb) return;
    for (size_t k = 0; k < size; ++k) std::swap(pa[k], pb[k]);
}

}  // namespace

void ram_qsort(void* block, uint32_t count, size_t size, RecordCompare cmp) {
    if (size == 0) return;
    auto* base = static_cast<unsigned char*>(block);
    size_t n = count;
    while (n > 1) {
        // The middle record becomes the pivot at the front.
        ram_swap(base, base + (n / 2) * size, size);
        unsigned char* const pivot = base;
        unsigned char* j = base + n * size;
        unsigned char* i = base;
        for (;;) {
            do {
                j -= size;
            } while (j > pivot && cmp(j, pivot) > 0);
            do {
                i += size;
            } while (i < j && cmp(i, pivot) < 0);
            if (i >= j) break;
            ram_swap(i, j, size);
        }
        ram_swap(j, pivot, size);
        const size_t left = static_cast<size_t>(j - base) / size;
        const size_t right = n - left - 1;
        // Recurse into the smaller part only, so the stack depth stays logarithmic.
        if (left < right) {
            ram_qsort(base, static_cast<uint32_t>(left), size, cmp);
            base = j + size;
            n = right;
        } else {
            ram_qsort(j + size, static_cast<uint32_t>(right), size, cmp);
            n = left;
        }
    }
}

bool records_ascending(const void* block, uint32_t count, size_t size, RecordCompare cmp) {
    const auto* base = static_cast<const unsigned char*>(block);
    for (size_t i = 1; i < count; ++i) {
        if (cmp(base + (i - 1) * size, base + i * size) >= 0) return false;
    }
    return true;
}

void* ram_bsearch(const void* probe, const void* block, uint32_t count, size_t size,
                  RecordCompare cmp) {
    const auto* base = static_cast<const unsigned char*>(block);
    // Signed bounds: hi = mid - 1 at mid 0 must end the search, not wrap around.
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(count) - 1;
    while (lo <= hi) {
        const int64_t mid = (lo + hi) / 2;
        const unsigned char* record = base + static_cast<size_t>(mid) * size;
        const int c = cmp(probe, record);
        if (c < 0) {
            hi = mid - 1;
        } else if (c == 0) {
            return const_cast<unsigned char*>(record);
        } else {
            lo = mid + 1;
        }
    }
    return nullptr;
}

// ---- the record cache ----

RecordCache::RecordCache(RecordFile& file, int64_t extent, size_t record_size, size_t capacity,
                         size_t block_bytes)
    : file_(file), extent_(std::max<int64_t>(extent, 0)), record_size_(record_size) {
    const size_t records_per_block =
        std::max<size_t>(1, record_size_ == 0 ? block_bytes : block_bytes / record_size_);
    block_bytes_ = std::max<size_t>(1, records_per_block * record_size_);
    const auto blocks = static_cast<size_t>((extent_ + static_cast<int64_t>(block_bytes_) - 1) /
                                            static_cast<int64_t>(block_bytes_));
    const size_t slots = std::min(blocks, std::max<size_t>(2, capacity / block_bytes_));
    memory_.resize(slots * block_bytes_);
    slots_.resize(slots);
    for (size_t k = 0; k < slots; ++k) slots_[k].data = memory_.data() + k * block_bytes_;
    slot_of_block_.assign(blocks, -1);
}

dos::Status RecordCache::write_back(Slot& slot) {
    if (!slot.dirty) return {};
    const dos::Status written =
        file_.write_at(slot.block * static_cast<int64_t>(block_bytes_), slot.data, slot.valid);
    if (written) slot.dirty = false;
    return written;
}

dos::Result<RecordCache::Slot*> RecordCache::load(int64_t block) {
    if (last_ != nullptr && last_->block == block) {
        last_->last_use = ++clock_;
        return last_;
    }
    const int32_t held = slot_of_block_[static_cast<size_t>(block)];
    if (held >= 0) {
        last_ = &slots_[static_cast<size_t>(held)];
        last_->last_use = ++clock_;
        return last_;
    }
    Slot* victim = &slots_[0];
    for (Slot& slot : slots_) {
        if (slot.block < 0) {
            victim = &slot;
            break;
        }
        if (slot.last_use < victim->last_use) victim = &slot;
    }
    if (const dos::Status written = write_back(*victim); !written) return written;
    if (victim->block >= 0) slot_of_block_[static_cast<size_t>(victim->block)] = -1;

    const int64_t start = block * static_cast<int64_t>(block_bytes_);
    const auto length =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block_bytes_), extent_ - start));
    // A block the file does not fully hold keeps the whole records it has; the failed
    // reads that find them out are no error of the caller.
    victim->valid = 0;
    if (file_.read_at(start, victim->data, length)) {
        victim->valid = length;
    } else if (record_size_ != 0) {
        while (victim->valid + record_size_ <= length &&
               file_.read_at(start + static_cast<int64_t>(victim->valid),
                             victim->data + victim->valid, record_size_)) {
            victim->valid += record_size_;
        }
    }
    victim->block = block;
    victim->dirty = false;
    victim->last_use = ++clock_;
    slot_of_block_[static_cast<size_t>(block)] = static_cast<int32_t>(victim - slots_.data());
    last_ = victim;
    return victim;
}

dos::Status RecordCache::drop_overlapping(int64_t offset, size_t n) {
    const int64_t end = offset + static_cast<int64_t>(n);
    for (Slot& slot : slots_) {
        if (slot.block < 0) continue;
        const int64_t start = slot.block * static_cast<int64_t>(block_bytes_);
        if (start >= end || offset >= start + static_cast<int64_t>(slot.valid)) continue;
        if (const dos::Status written = write_back(slot); !written) return written;
        slot_of_block_[static_cast<size_t>(slot.block)] = -1;
        slot.block = -1;
        slot.last_use = 0;
        if (last_ == &slot) last_ = nullptr;
    }
    return {};
}

dos::Result<RecordCache::Slot*> RecordCache::slot_holding(int64_t offset, size_t n,
                                                          size_t& within) {
    if (offset < 0 || offset >= extent_ || n == 0) return nullptr;
    const int64_t block = offset / static_cast<int64_t>(block_bytes_);
    within = static_cast<size_t>(offset % static_cast<int64_t>(block_bytes_));
    if (n > block_bytes_ - within) return nullptr;
    dos::Result<Slot*> slot = load(block);
    if (!slot) return slot;
    return within + n <= (*slot)->valid ? *slot : nullptr;
}

dos::Status RecordCache::read_at(int64_t offset, void* buffer, size_t n) {
    size_t within = 0;
    const dos::Result<Slot*> slot = slot_holding(offset, n, within);
    if (!slot) return slot.status();
    if (*slot != nullptr) {
        std::memcpy(buffer, (*slot)->data + within, n);
        return {};
    }
    if (const dos::Status dropped = drop_overlapping(offset, n); !dropped) return dropped;
    return file_.read_at(offset, buffer, n);
}

dos::Status RecordCache::write_at(int64_t offset, const void* data, size_t n) {
    size_t within = 0;
    const dos::Result<Slot*> slot = slot_holding(offset, n, within);
    if (!slot) return slot.status();
    if (*slot != nullptr) {
        std::memcpy((*slot)->data + within, data, n);
        (*slot)->dirty = true;
        return {};
    }
    if (const dos::Status dropped = drop_overlapping(offset, n); !dropped) return dropped;
    return file_.write_at(offset, data, n);
}

dos::Status RecordCache::flush() {
    dos::Status flushed;
    for (Slot& slot : slots_) {
        if (slot.block < 0) continue;
        if (const dos::Status written = write_back(slot); !written) flushed = written;
    }
    return flushed;
}

// ---- records in a file ----

namespace {

// Reads record `index` (13 for a short read: a record the file does not hold whole
// means the file is damaged or cut short).
template <typename File>
dos::Status recfile_read(void* buffer, int64_t index, size_t size, File& file) {
    return transfer_record(index, size,
                           [&](int64_t offset) { return file.read_at(offset, buffer, size); });
}

// Exchanges records i and j through the two work buffers.
template <typename File>
dos::Status recfile_swap(File& file, int64_t i, int64_t j, size_t size, void* work1, void* work2) {
    dos::Status done = recfile_read(work1, i, size, file);
    if (done) done = recfile_read(work2, j, size, file);
    if (done) done = recfile_write(work1, j, size, file);
    if (done) done = recfile_write(work2, i, size, file);
    return done;
}

// The steps of the sort, for the record file itself and for records held in memory
// in one piece: both give the same order, equal keys included.
template <typename File>
dos::Status qsort_steps(File& file, int64_t lo, int64_t hi, size_t size, RecordCompare cmp,
                        void* work1, void* work2, void* pivot) {
    if (lo > hi) return {};
    for (;;) {
        if (const dos::Status done = recfile_read(pivot, (lo + hi) / 2, size, file); !done)
            return done;
        int64_t i = lo;
        int64_t j = hi;
        do {
            if (const dos::Status done = recfile_read(work1, i, size, file); !done) return done;
            while (cmp(work1, pivot) < 0 && i < hi) {
                ++i;
                if (const dos::Status done = recfile_read(work1, i, size, file); !done) return done;
            }
            if (const dos::Status done = recfile_read(work1, j, size, file); !done) return done;
            while (cmp(work1, pivot) > 0 && j > lo) {
                --j;
                if (const dos::Status done = recfile_read(work1, j, size, file); !done) return done;
            }
            if (i <= j) {
                if (const dos::Status done = recfile_swap(file, i, j, size, work1, work2); !done)
                    return done;
                ++i;
                --j;
            }
        } while (i <= j);

        // lo..j and i..hi are disjoint, so sorting them in either order gives the same
        // file; the smaller one is sorted by the call and the loop goes on with the
        // larger one, which keeps the stack depth logarithmic.
        const bool left = lo < j;
        const bool right = i < hi;
        if (left && right) {
            if (j - lo <= hi - i) {
                if (const dos::Status done =
                        qsort_steps(file, lo, j, size, cmp, work1, work2, pivot);
                    !done)
                    return done;
                lo = i;
            } else {
                if (const dos::Status done =
                        qsort_steps(file, i, hi, size, cmp, work1, work2, pivot);
                    !done)
                    return done;
                hi = j;
            }
        } else if (left) {
            hi = j;
        } else if (right) {
            lo = i;
        } else {
            return {};
        }
    }
}

// The same steps on records held in memory in one piece: a record is compared where
// it lies instead of being read into a buffer first, which changes nothing but speed.
void flat_qsort(unsigned char* base, int64_t lo, int64_t hi, size_t size, RecordCompare cmp,
                unsigned char* pivot, unsigned char* work) {
    if (lo > hi) return;
    auto at = [&](int64_t index) { return base + static_cast<size_t>(index) * size; };
    for (;;) {
        std::memcpy(pivot, at((lo + hi) / 2), size);
        int64_t i = lo;
        int64_t j = hi;
        do {
            while (cmp(at(i), pivot) < 0 && i < hi) ++i;
            while (cmp(at(j), pivot) > 0 && j > lo) --j;
            if (i <= j) {
                std::memcpy(work, at(i), size);
                std::memmove(at(i), at(j), size);
                std::memcpy(at(j), work, size);
                ++i;
                --j;
            }
        } while (i <= j);
        const bool left = lo < j;
        const bool right = i < hi;
        if (left && right) {
            if (j - lo <= hi - i) {
                flat_qsort(base, lo, j, size, cmp, pivot, work);
                lo = i;
            } else {
                flat_qsort(base, i, hi, size, cmp, pivot, work);
                hi = j;
            }
        } else if (left) {
            hi = j;
        } else if (right) {
            lo = i;
        } else {
            return;
        }
    }
}

// Whether the file's records are ascending (records_ascending), read one after the
// other; a record that cannot be read leaves the answer to the sort, which reports it.
bool file_records_ascending(RecordFile& file, int64_t count, size_t size, RecordCompare cmp,
                            void* work1, void* work2) {
    if (!recfile_read(work1, 0, size, file)) return false;
    for (int64_t i = 1; i < count; ++i) {
        if (!recfile_read(work2, i, size, file) || cmp(work1, work2) >= 0) return false;
        std::swap(work1, work2);
    }
    return true;
}

// Sorts the records in memory when the whole file fits the cache's room: one read, the
// sort's steps on the copy, one write. The outcome when done; nothing when the memory
// cannot be had and the file is to be sorted where it lies.
std::optional<dos::Status> sort_in_one_piece(RecordFile& file, int64_t extent, int64_t count,
                                             size_t size, RecordCompare cmp, void* work,
                                             void* pivot, RecordImage& bytes) {
    if (extent > static_cast<int64_t>(RecordCache::kDefaultCapacity)) return std::nullopt;
    try {
        bytes.bytes = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(extent));
        bytes.size = static_cast<size_t>(extent);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // A file that does not hold its records whole is damaged or cut short (13).
    if (const dos::Status read = file.read_at(0, bytes.data(), bytes.size); !read) return read;
    // Records already in order (as a list written sorted is read back) stay as they are.
    if (records_ascending(bytes.data(), static_cast<uint32_t>(count), size, cmp))
        return dos::Status{};
    flat_qsort(bytes.data(), 0, count - 1, size, cmp, static_cast<unsigned char*>(pivot),
               static_cast<unsigned char*>(work));
    return file.write_at(0, bytes.data(), bytes.size);
}

}  // namespace

dos::Status recfile_qsort(RecordFile& file, int64_t lo, int64_t hi, size_t size, RecordCompare cmp,
                          void* work1, void* work2, void* pivot) {
    return qsort_steps(file, lo, hi, size, cmp, work1, work2, pivot);
}

dos::Status recfile_sort(RecordFile& file, uint32_t count, size_t size, RecordCompare cmp,
                         RecordImage* image) {
    std::vector<unsigned char> work1;
    std::vector<unsigned char> work2;
    std::vector<unsigned char> pivot;
    try {
        work1.resize(size);
        work2.resize(size);
        pivot.resize(size);
    } catch (const std::bad_alloc&) {
        return dos::DosError::not_enough_memory;
    } catch (const std::length_error&) {
        return dos::DosError::not_enough_memory;
    }
    // An empty file is sorted as it is (the steps would read a record 0 it lacks).
    if (count == 0 || size == 0) return {};
    int64_t extent = 0;
    if (!record_offset(count, size, extent)) return dos::DosError::invalid_argument;

    RecordImage bytes;
    if (const std::optional<dos::Status> in_memory =
            sort_in_one_piece(file, extent, count, size, cmp, work1.data(), pivot.data(), bytes)) {
        if (*in_memory && image != nullptr) *image = std::move(bytes);
        return *in_memory;
    }

    // The sort reads and writes one record at a time; the cache turns that into block
    // I/O. Without memory for it the same steps run on the file directly, only slower.
    std::unique_ptr<RecordCache> cache;
    try {
        cache = std::make_unique<RecordCache>(file, extent, size);
    } catch (const std::bad_alloc&) {
        cache.reset();
    } catch (const std::length_error&) {
        cache.reset();
    }
    RecordFile& target = cache ? static_cast<RecordFile&>(*cache) : file;
    if (file_records_ascending(target, count, size, cmp, work1.data(), work2.data())) return {};
    dos::Status sorted = recfile_qsort(target, 0, static_cast<int64_t>(count) - 1, size, cmp,
                                       work1.data(), work2.data(), pivot.data());
    if (cache) {
        // What was sorted before a failure still reaches the file.
        const dos::Status flushed = cache->flush();
        if (sorted) sorted = flushed;
    }
    return sorted;
}

dos::Result<void*> recfile_bsearch(const void* probe, RecordFile& file, uint32_t count, size_t size,
                                   RecordCompare cmp, void* buffer, int64_t& index) {
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(count) - 1;
    while (lo <= hi) {
        const int64_t mid = (lo + hi) / 2;
        index = mid;
        if (const dos::Status read = recfile_read(buffer, mid, size, file); !read) return read;
        const int c = cmp(probe, buffer);
        if (c < 0) {
            hi = mid - 1;
        } else if (c == 0) {
            return buffer;
        } else {
            lo = mid + 1;
        }
    }
    return nullptr;
}

}  // namespace kavrin
