// The download directory of an area, listed once.
#include "files/areadir.h"

#include <algorithm>

#include "platform/asciicase.h"

namespace kavrin {

using dos::caseless_hash;
using dos::compare_ignore_case;
using dos::equal_ignore_case;

void AreaDirectory::list(std::string_view dos_dir) {
    clear();
    listed_ = true;
    // The directory's own order: an area file looks its files up by name, so no sort
    // is needed unless the entries are walked in order (at()).
    if (!dos::list_directory(dos_dir, entries_, dos::ListOrder::as_listed)) entries_.clear();
    size_t buckets = 16;
    while (buckets < 2 * entries_.size()) buckets *= 2;
    buckets_.assign(buckets, 0);
    chained_.assign(entries_.size(), 0);
    hashes_.resize(entries_.size());
    // Chained from the back, so that each bucket keeps its entries in listed order.
    // The bucket an entry joins holds every name equal to its own ignoring case: a
    // twin is seen there as it is chained.
    for (size_t k = entries_.size(); k-- > 0;) {
        const uint64_t hash = caseless_hash(entries_[k].name);
        hashes_[k] = hash;
        uint32_t& head = buckets_[hash & (buckets - 1)];
        for (uint32_t j = head; j != 0 && !case_twins_; j = chained_[j - 1]) {
            case_twins_ =
                hashes_[j - 1] == hash && equal_ignore_case(entries_[j - 1].name, entries_[k].name);
        }
        chained_[k] = head;
        head = static_cast<uint32_t>(k + 1);
    }
}

const dos::DirEntry* AreaDirectory::find(std::string_view name, int* matches) const {
    if (matches != nullptr) *matches = 0;
    if (buckets_.empty()) return nullptr;
    const uint64_t hash = caseless_hash(name);
    const dos::DirEntry* match = nullptr;
    for (uint32_t k = buckets_[hash & (buckets_.size() - 1)]; k != 0; k = chained_[k - 1]) {
        // The whole hash kept per entry turns away a bucket's other names unread.
        if (hashes_[k - 1] != hash) continue;
        const dos::DirEntry& entry = entries_[k - 1];
        if (!equal_ignore_case(entry.name, name)) continue;
        if (matches != nullptr) ++*matches;
        if (entry.name == name) {
            match = &entry;
            if (matches == nullptr) break;
            continue;
        }
        if (match != nullptr && match->name == name) continue;
        if (match == nullptr || entry.name < match->name) match = &entry;  // byte order
    }
    if (match == nullptr || (match->attributes & dos::kAttrDirectory) != 0) return nullptr;
    return match;
}

const dos::DirEntry& AreaDirectory::at(size_t i) const {
    if (ordered_.size() != entries_.size()) {
        ordered_.resize(entries_.size());
        for (uint32_t k = 0; k < ordered_.size(); ++k) ordered_[k] = k;
        std::sort(ordered_.begin(), ordered_.end(), [this](uint32_t a, uint32_t b) {
            const int c = dos::compare_ignore_case(entries_[a].name, entries_[b].name);
            return c != 0 ? c < 0 : entries_[a].name < entries_[b].name;
        });
    }
    return entries_[ordered_[i]];
}

void AreaDirectory::clear() {
    entries_.clear();
    buckets_.clear();
    chained_.clear();
    hashes_.clear();
    ordered_.clear();
    listed_ = false;
    case_twins_ = false;
}

}  // namespace kavrin
