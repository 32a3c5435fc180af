// The types shared by all modules: file entries and the file table with its
// description pool, the area in work, the run's totals, FidoNet addresses.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "model/sizes.h"

namespace kavrin {

// File flags, kept in FileEntry and in the old files list.
constexpr uint16_t kFlagRepacked = 0x0001;
constexpr uint16_t kFlagAnnounced = 0x0002;
constexpr uint16_t kFlagDescrFromArchive = 0x0004;
constexpr uint16_t kFlagInOldList = 0x8000;  // FileEntry only
constexpr uint16_t kFlagAdded = 0x2000;      // FileEntry only: added from the disk by this run

// A broken-down local time, nine signed 16-bit fields as the board files hold them.
struct DosTm {
    int16_t sec = 0, min = 0, hour = 0, mday = 0, mon = 0, year = 0, wday = 0, yday = 0, isdst = 0;
};

inline DosTm to_dos_tm(const std::tm& t) {
    auto field = [](int value) { return static_cast<int16_t>(value); };
    return {field(t.tm_sec),  field(t.tm_min),  field(t.tm_hour), field(t.tm_mday), field(t.tm_mon),
            field(t.tm_year), field(t.tm_wday), field(t.tm_yday), field(t.tm_isdst)};
}

inline std::tm to_tm(const DosTm& d) {
    std::tm tm{};
    tm.tm_sec = d.sec;
    tm.tm_min = d.min;
    tm.tm_hour = d.hour;
    tm.tm_mday = d.mday;
    tm.tm_mon = d.mon;
    tm.tm_year = d.year;
    tm.tm_wday = d.wday;
    tm.tm_yday = d.yday;
    tm.tm_isdst = d.isdst;
    return tm;
}

// One line of an area file. Entries live in the file table block (1000 of them in
// 45,000 bytes), so the record holds no pointer: its description is an offset into
// the description pool.
struct FileEntry {
    char name[kNameLen + 1] = {};  // upper-case 8.3 name; empty for a comment line
    DosTm tm;                      // the file time, broken down
    int32_t mtime = 0;             // the file time, seconds since 1970
    uint32_t size = 0;             // kMissingMarker: missing on disk, or a comment line
    uint16_t descr = 0;            // offset of its description in the pool (`filedescr`)
    uint16_t flags = 0;            // kComment flags 0xFFFF on comment lines

    bool is_comment() const { return name[0] == '\0'; }
};
static_assert(sizeof(FileEntry) <= 45, "1000 entries must fit the 45,000-byte file table");

// The file table of the area in work and its description pool: descriptions back to
// back, each ended by a zero byte, lines of one description separated by '\n'.
struct FileTable {
    FileEntry* file = nullptr;  // kMaxFiles entries
    char* pool = nullptr;       // kPoolSize bytes
    int count = 0;              // entries in use
    uint32_t pool_used = 0;     // bytes of the pool in use

    const char* filedescr(const FileEntry& e) const { return pool + e.descr; }
    char* filedescr(FileEntry& e) { return pool + e.descr; }
};

// A FidoNet address.
struct fido_addr {
    uint16_t zone = 0, net = 0, node = 0, point = 0;
    std::string domain;  // at most kDomainLen characters
};
inline bool operator==(const fido_addr& a, const fido_addr& b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point &&
           a.domain == b.domain;
}

// Board types; the same numbers serve AREALISTTYPE, BBSTYPE and EXTRAAREAFILETYPE.
enum class BoardType : uint16_t {
    none = 0,
    superbbs = 1,
    quickbbs = 2,
    proboard = 3,
    remote_access = 4,
    robobbs = 5,
    wme = 6,
    wc3 = 7,
};

constexpr int board_number(BoardType type) {
    return static_cast<int>(type);
}

// The counters of the area in work, reset before each area.
struct AreaCounters {
    uint32_t size = 0;   // size of the present files
    uint16_t files = 0;  // present files ("File count")
    uint16_t rated = 0;  // listed files ("Rated")
    uint16_t downloads = 0;
    uint16_t new_files = 0;
    uint32_t new_size = 0;
    uint16_t added = 0;
};

// The area in work, reset before each area record is read. The pass over all areas
// fills the rest of it.
struct AreaEntry {
    unsigned number = 0;       // running number in the area list, from 1
    std::string name;          // up to kAreaNameLen characters
    std::string download_dir;  // lower case, trailing backslash
    std::string area_file;     // lower case
    unsigned level = 32000;    // security level
    unsigned second_number = 0;
    int kind = 0;  // 1: the area file lies apart from the files
    bool unchanged = true;
    AreaCounters counters;
    std::string request_long;  // the area's file-request texts
    std::string request_short;
};

// The totals of one run.
struct RunTotals {
    double size = 0;
    uint32_t files = 0;
    uint32_t rated = 0;
    uint32_t added = 0;
    uint32_t new_files = 0;
    double new_size = 0;
    uint32_t downloads = 0;
    uint32_t converted = 0;
    uint32_t skipped = 0;
    uint32_t size_before = 0;
    uint32_t size_after = 0;
};

// The savings of repacking in percent: 100 - after * 100 / before, 0 when nothing
// was repacked. Computed in 64 bits: sizes above about 42 MB overflow 32 bits.
inline long savings_percent(uint32_t before, uint32_t after) {
    if (before == 0) return 0;
    return 100 - long(int64_t(after) * 100 / int64_t(before));
}

// The sizes of the long-lived buffers in DOS memory.
constexpr uint32_t kFileTableBytes = 45000;
constexpr uint32_t kMakebuffBytes = 4096;
constexpr uint32_t kLinebuffBytes = 1024;

// The new-files table: a record for each file of the area in work that the old files
// list did not hold (filebase/newfiles.h).
struct NewFilesTable {
    uint8_t* records = nullptr;  // kMaxFiles records of kNewFileRecordSize bytes
    unsigned count = 0;
};

// The long-lived buffers: the file table with its description pool, the new-files
// table, and the two line buffers.
struct WorkBuffers {
    FileTable table;
    NewFilesTable new_files;
    char* makebuff = nullptr;
    char* linebuff = nullptr;
};

}  // namespace kavrin
