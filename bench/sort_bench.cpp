// Times the disk sort of record files: a million 15-byte records by default, in a
// temporary file read and written with pread/pwrite. Checks the result afterwards.
//
//   sort_bench [count] [--direct]
//
// --direct runs the sort steps on the file itself, one host call per record access,
// instead of through recfile_sort and its block cache.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filebase/sort.h"
#include "filebase/sort_internal.h"

namespace {

constexpr size_t kRecord = 15;

// Counts every host call, so the report shows how many reads and writes each sort path made; a
// short or failed pread or pwrite returns false.
class PosixRecordFile final : public kavrin::RecordFile {
  public:
    explicit PosixRecordFile(int fd) : fd_(fd) {}
    bool read_at(int64_t offset, void* buffer, size_t n) override {
        ++reads;
        return pread(fd_, buffer, n, offset) == static_cast<ssize_t>(n);
    }
    bool write_at(int64_t offset, const void* data, size_t n) override {
        ++writes;
        return pwrite(fd_, data, n, offset) == static_cast<ssize_t>(n);
    }
    long reads = 0;
    long writes = 0;

  private:
    int fd_;
};

// The key is the first four bytes, big-endian; the rest is payload.
int compare_key(const void* a, const void* b) {
    // A byte-wise memcmp of a big-endian key gives numeric order, e.g. key 00 00 01 00 (256) sorts
    // after 00 00 00 FF (255).
    return std::memcmp(a, b, 4);
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t count = 1000000;
    bool direct = false;
    // Any argument other than --direct is taken as the count; one that is not a number gives 0
    // records.
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--direct") == 0) {
            direct = true;
        } else {
            count = static_cast<uint32_t>(std::strtoul(argv[k], nullptr, 10));
        }
    }

    // The fixed seed makes every run sort the same bytes, so the two modes can be compared.
    std::mt19937 random(12345);
    std::vector<unsigned char> table(static_cast<size_t>(count) * kRecord);
    for (auto& byte : table) byte = static_cast<unsigned char>(random());

    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sort_bench_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        std::perror("mkstemp");
        return 1;
    }
    // Once unlinked, the file is reachable only through fd and disappears when it is closed or the
    // program exits.
    unlink(path.c_str());
    if (write(fd, table.data(), table.size()) != static_cast<ssize_t>(table.size())) {
        std::perror("write");
        return 1;
    }

    PosixRecordFile file(fd);
    const auto start = std::chrono::steady_clock::now();
    int result;
    if (direct) {
        std::vector<unsigned char> w1(kRecord), w2(kRecord), pivot(kRecord);
        // recfile_qsort takes an inclusive range, so a count of 0 is kept out: count - 1 would
        // wrap to 4294967295.
        result = count == 0 ? 0
                            : kavrin::recfile_qsort(file, 0, count - 1, kRecord, compare_key,
                                                    w1.data(), w2.data(), pivot.data());
    } else {
        result = kavrin::recfile_sort(file, count, kRecord, compare_key);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::vector<unsigned char> sorted(table.size());
    if (pread(fd, sorted.data(), sorted.size(), 0) != static_cast<ssize_t>(sorted.size())) {
        std::perror("pread");
        return 1;
    }
    close(fd);
    bool in_order = true;
    // Each adjacent pair is compared; 0 or 1 records are in order trivially.
    for (size_t k = 1; k < count; ++k) {
        if (compare_key(&sorted[(k - 1) * kRecord], &sorted[k * kRecord]) > 0) in_order = false;
    }
    // Sorting both sides as whole 15-byte strings checks that the sort only moved records, with
    // none lost, duplicated or altered.
    auto records = [](const std::vector<unsigned char>& bytes) {
        std::vector<std::string> out;
        for (size_t k = 0; k < bytes.size(); k += kRecord) {
            out.emplace_back(reinterpret_cast<const char*>(&bytes[k]), kRecord);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const bool same_records = records(sorted) == records(table);

    std::printf(
        "%s sort of %u records of %zu bytes: %.3f s, result %d, %ld reads, %ld writes, "
        "%s, %s\n",
        direct ? "direct" : "recfile_sort", count, kRecord, seconds, result, file.reads,
        file.writes, in_order ? "in order" : "NOT IN ORDER",
        same_records ? "same records" : "RECORDS CHANGED");
    // Exit 0 needs all three: the sort's own result and both checks.
    return result == 0 && in_order && same_records ? 0 : 1;
}
