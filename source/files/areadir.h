// The download directory of an area, listed once while the area is in work: its
// files found by name ignoring the case of ASCII letters, and told apart where
// several names differ only in case.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dirscan.h"

namespace kavrin {

// The download directory of an area, listed once; files are looked up in it by name
// ignoring the case of ASCII letters (an exact match wins, else the first match in
// byte order), as the path translation would find them.
class AreaDirectory {
  public:
    // Lists the directory (a directory that cannot be read lists nothing).
    void list(std::string_view dos_dir);
    bool listed() const { return listed_; }
    // The entry of a file (not a directory) of that name ignoring case: the one of
    // exactly that name if there is one, else the first of them in byte order; or null.
    // `matches` (when given) receives how many entries match the name ignoring case.
    const dos::DirEntry* find(std::string_view name, int* matches = nullptr) const;
    // Whether two of its entries have names that differ only in case (found as it was
    // listed): without such a pair every name finds one entry at most.
    bool has_case_twins() const { return case_twins_; }
    // The entries in name order (ignoring case, equal names by bytes), put in that
    // order on the first call of at().
    size_t size() const { return entries_.size(); }
    const dos::DirEntry& at(size_t i) const;
    void clear();

  private:
    // As the directory gave them; found by a hash of their names ignoring case.
    std::vector<dos::DirEntry> entries_;
    std::vector<uint32_t> buckets_;          // per hash bucket: its first entry + 1, 0 for none
    std::vector<uint32_t> chained_;          // per entry: the next of its bucket + 1, 0 for none
    std::vector<uint64_t> hashes_;           // per entry: the hash of its name ignoring case
    mutable std::vector<uint32_t> ordered_;  // entries in name order, made for at()
    bool listed_ = false;
    bool case_twins_ = false;
};

}  // namespace kavrin
