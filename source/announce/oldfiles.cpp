// The old files list: reading, lookups, and the rebuild with the duplicate check.
#include "announce/oldfiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "announce/postrecord.h"
#include "filebase/sort.h"
#include "files/filemove.h"
#include "model/byteview.h"
#include "model/sizes.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/filekey.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr size_t kKeyLen = 12;       // the whole key (STRICT)
constexpr size_t kNormalKeyLen = 8;  // the base name (NORMAL)
constexpr size_t kBareNameLen = 11;  // an announced name without a dot
constexpr size_t kAnnouncedLineLen = 79;
constexpr std::string_view kAreaMark = "> AREANO";
constexpr size_t kAreaNumberColumn = 9;  // where the number of an area line starts
constexpr uint16_t kInOldList = kFlagInOldList;
// Marks, during the rebuild only, a record carried over from the old list: where this
// run recorded the same key, its own record is the one written. Never written out.
constexpr uint16_t kCarriedOver = 0x4000;

// One record of the subsystem in neutral form.
struct KeyRecord {
    char key[kKeyField] = {};
    uint16_t flags = 0;
    uint16_t area = 0;
};

// Where the fields of a record lie: the key (zero-terminated, zero-filled) in a field
// of `key_room` bytes at offset 0, the flags as a little-endian u16 right after it,
// the area number likewise after the flags when the record has one.
struct Layout {
    size_t key_room;
    size_t size;
    bool has_area;
};

constexpr Layout kOldNormal{9, kOldRecordNormal, false};
constexpr Layout kOldStrict{13, kOldRecordStrict, false};
constexpr Layout kOldOnDisk{13, kSortFileRecord, false};
constexpr Layout kDupe{13, kDupeRecord, true};

// Keys in zero-filled fields of `room` bytes: compared over the whole field they order
// exactly as compare_keys orders them up to their zero byte, in one call instead of a
// loop over the bytes. Every record and probe here is built zero-filled.
template <size_t room>
int compare_key_fields(const void* a, const void* b) {
    return std::memcmp(a, b, room);
}

static_assert(kOldStrict.key_room == kKeyField && kOldOnDisk.key_room == kKeyField &&
              kDupe.key_room == kKeyField);
RecordCompare key_field_compare(const Layout& layout) {
    return layout.key_room == kOldNormal.key_room ? compare_key_fields<kOldNormal.key_room>
                                                  : compare_key_fields<kKeyField>;
}

void put_u16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value & 0xFF);
    out[1] = static_cast<uint8_t>(value >> 8);
}

// Every record is built from a zero-filled buffer.
void encode(const Layout& layout, const KeyRecord& record, uint8_t* out) {
    std::memset(out, 0, layout.size);
    const size_t length = std::min(std::strlen(record.key), layout.key_room - 1);
    std::memcpy(out, record.key, length);
    put_u16(out + layout.key_room, record.flags);
    if (layout.has_area) put_u16(out + layout.key_room + 2, record.area);
}

KeyRecord decode(const Layout& layout, const uint8_t* in) {
    const ByteView view(in, layout.size);
    KeyRecord record;
    const std::string key = view.zero_text(0, layout.key_room - 1);
    std::memcpy(record.key, key.data(), std::min(key.size(), kKeyField - 1));
    record.flags = view.u16(layout.key_room);
    if (layout.has_area) record.area = view.u16(layout.key_room + 2);
    return record;
}

// The key of `text`, cut to `length` characters.
void set_key(KeyRecord& record, std::string_view text, size_t length) {
    std::memset(record.key, 0, sizeof record.key);
    const size_t n = std::min({text.size(), length, kKeyField - 1});
    std::memcpy(record.key, text.data(), n);
}

// The sort file is shared by the nodes of a board: it is opened exclusively, and never
// through a link, so that a link planted under its fixed name cannot make a run write
// somewhere else.
std::unique_ptr<dos::DosFile> create_sort_file(const std::string& path) {
    auto file = dos::DosFile::open(path, "wb+", dos::ShareMode::deny_all, dos::LinkRule::refuse);
    if (!file) end_run_file(ExitLevel::error, TXT(cant_open), path, file.status());
    return std::move(file).take();
}

// A table of records: in memory up to its capacity, then in the sort file.
class RecordStore {
  public:
    RecordStore(const char* alloc_what, const char* full_what)
        : alloc_what_(alloc_what), full_what_(full_what) {}

    // Starts an empty table with records of `ram` in memory and `disk` in the file.
    // The memory is capped at what one request can have; under DISKSORT the table is
    // on disk from the start.
    void begin(const std::string& sort_file, const Capacities& caps, const Layout& ram,
               const Layout& disk, bool on_disk) {
        close_file(false);
        ram_ = ram;
        disk_ = disk;
        path_ = sort_file;
        drive_ = caps.drive;
        disk_capacity_ = caps.disk_records;
        count_ = 0;
        last_found_ = UINT32_MAX;
        went_to_disk_ = on_disk;
        if (on_disk) {
            file_ = create_sort_file(path_);
            return;
        }
        capacity_ = std::min<uint32_t>(caps.memory_records,
                                       records_in_one_block(static_cast<uint32_t>(ram_.size)));
        if (capacity_ == 0) return;
        table_ = static_cast<uint8_t*>(mem_alloc_n_far(capacity_, ram_.size));
        if (!table_) fatal_at(FailSite::oldfiles_alloc, TXT(memory_alloc_error), alloc_what_);
    }

    void add(const KeyRecord& record) {
        if (!file_ && capacity_ == 0) switch_to_disk();
        if (file_) {
            if (count_ >= disk_capacity_)
                fatal_at(FailSite::oldfiles_full, TXT(array_too_large), full_what_);
            append_to_file(record);
            ++count_;
            return;
        }
        encode(ram_, record, table_ + size_t(count_) * ram_.size);
        ++count_;
        if (count_ >= capacity_) switch_to_disk();
    }

    // The table was on disk from its start or went over to the sort file.
    bool went_to_disk() const { return went_to_disk_; }

    void sort() {
        if (count_ == 0) return;
        if (!file_) {
            if (!records_ascending(table_, count_, ram_.size, key_field_compare(ram_)))
                ram_qsort(table_, count_, ram_.size, key_field_compare(ram_));
            return;
        }
        logprintf(LogLevel::detail, TXT(sorting_files), drive_);
        if (const dos::Status flushed = file_->flush(); !flushed)
            end_run_file(ExitLevel::error, TXT(cant_write), path_, flushed);
        DosRecordFile raw(*file_);
        if (const dos::Status sorted =
                recfile_sort(raw, count_, disk_.size, key_field_compare(disk_), &image_);
            !sorted)
            end_run_file(ExitLevel::fatal, TXT(sort_error), path_, sorted);
        if (image_.empty()) open_cache();
    }

    uint32_t count() const { return count_; }
    bool on_disk() const { return file_ != nullptr; }

    KeyRecord get(uint32_t index) {
        if (!file_) return decode(ram_, table_ + size_t(index) * ram_.size);
        if (!image_.empty()) return decode(disk_, image_.data() + size_t(index) * disk_.size);
        uint8_t buffer[kDupeRecord];
        if (const dos::Status read =
                access().read_at(int64_t(index) * disk_.size, buffer, disk_.size);
            !read) {
            end_run_file(ExitLevel::error, TXT(cant_read), path_, read);
        }
        return decode(disk_, buffer);
    }

    void put(uint32_t index, const KeyRecord& record) {
        if (!file_) {
            encode(ram_, record, table_ + size_t(index) * ram_.size);
            return;
        }
        if (!image_.empty()) {
            encode(disk_, record, image_.data() + size_t(index) * disk_.size);
            image_changed_ = true;
            return;
        }
        uint8_t buffer[kDupeRecord];
        encode(disk_, record, buffer);
        if (const dos::Status written =
                access().write_at(int64_t(index) * disk_.size, buffer, disk_.size);
            !written) {
            end_run_file(ExitLevel::error, TXT(cant_write), path_, written);
        }
    }

    // The index of a record whose key equals `key`, found by binary search; false when
    // there is none.
    bool find(const char* key, uint32_t& index) {
        uint8_t probe[kKeyField] = {};
        std::memcpy(probe, key, std::min(std::strlen(key), kKeyField - 1));
        if (!file_) {
            const void* hit =
                ram_bsearch(probe, table_, count_, ram_.size, key_field_compare(ram_));
            if (!hit) return false;
            index = uint32_t((static_cast<const uint8_t*>(hit) - table_) / ram_.size);
            return true;
        }
        if (count_ == 0) return false;
        if (!image_.empty()) {
            const void* hit =
                ram_bsearch(probe, image_.data(), count_, disk_.size, key_field_compare(disk_));
            if (!hit) return false;
            index = uint32_t((static_cast<const uint8_t*>(hit) - image_.data()) / disk_.size);
            return true;
        }
        uint8_t buffer[kDupeRecord];
        int64_t at = 0;
        const dos::Result<void*> hit = recfile_bsearch(probe, access(), count_, disk_.size,
                                                       key_field_compare(disk_), buffer, at);
        if (!hit) end_run_file(ExitLevel::error, TXT(cant_read), path_, hit.status());
        if (*hit == nullptr) return false;
        index = uint32_t(at);
        return true;
    }

    // The same record as find(), tried first just behind the record found last: lookups
    // in the table's order (an area file in name order) then cost three comparisons
    // instead of a binary search. The guess is taken only where the key is held once,
    // so that the search could have found no other record.
    bool find_from_last(const char* key, uint32_t& index) {
        uint8_t probe[kKeyField] = {};
        std::memcpy(probe, key, std::min(std::strlen(key), kKeyField - 1));
        const uint32_t next = last_found_ + 1;
        uint8_t buffers[3][kDupeRecord];
        const uint8_t* guess = held(next, buffers[0]);
        const RecordCompare compare = key_field_compare(file_ ? disk_ : ram_);
        if (guess != nullptr && compare(probe, guess) == 0) {
            const uint8_t* before = next == 0 ? nullptr : held(next - 1, buffers[1]);
            const uint8_t* after = next + 1 == count_ ? nullptr : held(next + 1, buffers[2]);
            if ((next == 0 || (before != nullptr && compare(before, probe) < 0)) &&
                (next + 1 == count_ || (after != nullptr && compare(probe, after) < 0))) {
                index = next;
                last_found_ = next;
                return true;
            }
        }
        if (!find(key, index)) return false;
        last_found_ = index;
        return true;
    }

    // Writes what the cache or the sorted image holds back to the file.
    void flush() {
        if (image_changed_) {
            DosRecordFile raw(*file_);
            if (const dos::Status written = raw.write_at(0, image_.data(), image_.size); !written)
                end_run_file(ExitLevel::error, TXT(cant_write), path_, written);
            image_changed_ = false;
        }
        if (!cache_) return;
        if (const dos::Status flushed = cache_->flush(); !flushed)
            end_run_file(ExitLevel::error, TXT(cant_write), path_, flushed);
    }

    // The memory goes back; the sort file stays open.
    void release() {
        if (table_) mem_free_far(table_);
        table_ = nullptr;
        capacity_ = 0;
        if (!file_) count_ = 0;
        cache_.reset();
        image_.clear();
        image_changed_ = false;
    }

    // Closes the sort file; `remove` deletes it as well.
    void close_file(bool remove) {
        release();
        if (!file_) return;
        record_file_.reset();
        dos::set_aside(file_->close(), "the sort file is scratch, made anew before it is used");
        file_.reset();
        count_ = 0;
        if (!remove) return;
        if (const dos::Status removed = remove_if_present(path_); !removed)
            logtext(LogLevel::main, file_error_text(TXT(unable_remove), path_, removed));
    }

  private:
    // Record `index`: where the table is in memory (as it is or as the sorted image),
    // else read from the file into `buffer`; null when there is no such record or it
    // could not be read (the search then reports the failure).
    const uint8_t* held(uint32_t index, uint8_t* buffer) {
        if (index >= count_) return nullptr;
        if (!file_) return table_ + size_t(index) * ram_.size;
        if (!image_.empty()) return image_.bytes.get() + size_t(index) * disk_.size;
        if (!access().read_at(int64_t(index) * disk_.size, buffer, disk_.size)) return nullptr;
        return buffer;
    }

    // The sorted file, through its cache when the memory for one could be had.
    RecordFile& access() {
        if (cache_) return *cache_;
        return *record_file_;
    }

    void switch_to_disk() {
        logprintf(LogLevel::detail, TXT(switching_to_disk), static_cast<unsigned long>(count_));
        went_to_disk_ = true;
        file_ = create_sort_file(path_);
        for (uint32_t i = 0; i < count_; ++i)
            append_to_file(decode(ram_, table_ + size_t(i) * ram_.size));
        mem_free_far(table_);
        table_ = nullptr;
        capacity_ = 0;
    }

    void append_to_file(const KeyRecord& record) {
        uint8_t buffer[kDupeRecord];
        encode(disk_, record, buffer);
        if (file_->write(buffer, disk_.size) != disk_.size)
            end_run_file(ExitLevel::error, TXT(cant_write), path_, file_->failure());
    }

    // Lookups and the rebuild's reads go through a cache of the sorted file, so that a
    // binary search reads the host file only where it has not been before.
    void open_cache() {
        record_file_ = std::make_unique<DosRecordFile>(*file_);
        try {
            cache_ = std::make_unique<RecordCache>(*record_file_, int64_t(count_) * disk_.size,
                                                   disk_.size);
        } catch (const std::bad_alloc&) {
            cache_.reset();
        }
    }

    const char* alloc_what_;
    const char* full_what_;
    Layout ram_ = kOldNormal;
    Layout disk_ = kOldOnDisk;
    uint8_t* table_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t disk_capacity_ = 0;
    uint32_t count_ = 0;
    bool went_to_disk_ = false;
    char drive_ = 'C';
    std::string path_;
    std::unique_ptr<dos::DosFile> file_;
    std::unique_ptr<DosRecordFile> record_file_;
    std::unique_ptr<RecordCache> cache_;
    // The sorted file's records when the sort held them in memory whole: lookups and the
    // rebuild read them here; changes reach the file on flush().
    RecordImage image_;
    bool image_changed_ = false;
    uint32_t last_found_ = UINT32_MAX;  // the record find_from_last() found last
};

std::string lower_key(const char* key) {
    std::string text(key);
    to_lower_ascii(text);
    return text;
}

// A list read whole: others may read it meanwhile, nobody may write it.
std::unique_ptr<dos::DosFile> open_list(const std::string& path) {
    auto in = dos::DosFile::open(path, "rt", dos::ShareMode::deny_write);
    if (!in) end_run_file(ExitLevel::error, TXT(cant_open), path, in.status());
    return std::move(in).take();
}

// What the read of a list's line gave: a line, the end, or a failure, which the read
// has reported.
enum class ListRead { line, end, failed };

// Whether a line holds a byte no list holds: a control byte other than TAB and CR (NUL
// from a block the disk lost, the control bytes of random ones). A Ctrl-Z ends the text
// before it is read; the CP437 bytes from 0x80 on are letters of names.
bool holds_control_byte(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r';
    });
}

// A line of a list, with the report of a cut line; `lines_read` counts the lines
// read. A line that fills all kLineLen characters leaves no room for its line end and
// counts as cut. A list holding a control byte, or text behind a Ctrl-Z (the DOS end
// of a file), is damaged: reported with the line, as a list that cannot be read.
ListRead read_list_line(dos::DosFile& in, std::string& line, const std::string& path,
                        unsigned& lines_read) {
    bool truncated = false;
    const dos::LineRead got = in.read_line(line, kLineLen, truncated);
    if (got.failed()) {
        logtext(LogLevel::main, file_error_text(TXT(cant_read), path, got.failure()));
        return ListRead::failed;
    }
    // The Ctrl-Z that ended the text stands in this line, or begins the next one.
    const bool ended = !got || in.eof();
    if (got) ++lines_read;
    if ((got && holds_control_byte(line)) || (ended && in.stopped_before_end())) {
        logtext(LogLevel::main,
                with_host_path(format_text(TXT(list_damaged), shown_path(path).c_str(),
                                           got ? lines_read : lines_read + 1),
                               path));
        return ListRead::failed;
    }
    if (!got) return ListRead::end;
    if (truncated || line.size() == kLineLen)
        logtext(LogLevel::main, path_text(TXT(line_too_long), path));
    return ListRead::line;
}

// The record of one LISTFILE line (trimmed, not empty): a line holding a dot names the
// file in dotted form in its first word, and the rest of it is dropped. `line` is
// worked on in place (the reader's buffer, taken again for each line).
KeyRecord old_list_record(std::string& line, size_t key_length) {
    to_upper_ascii(line);
    if (line.find('.') != std::string::npos) line.assign(make_file_key(line).view());
    line.append(kKeyLen, ' ');
    KeyRecord record;
    record.flags = flags_from_letters(std::string_view(line).substr(kKeyLen));
    set_key(record, line, key_length);
    return record;
}

}  // namespace

int compare_keys(const void* a, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0;; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
        if (x[i] == 0) return 0;
    }
}

uint16_t flags_from_letters(std::string_view letters) {
    uint16_t flags = 0;
    if (letters.find('A') == std::string_view::npos) flags |= kFlagAnnounced;
    if (letters.find('R') == std::string_view::npos) flags |= kFlagRepacked;
    if (letters.find('W') != std::string_view::npos) flags |= kFlagDescrFromArchive;
    return flags;
}

size_t put_letters(uint16_t flags, char* out) {
    size_t n = 0;
    if ((flags & kFlagAnnounced) == 0) out[n++] = 'A';
    if ((flags & kFlagRepacked) == 0) out[n++] = 'R';
    if ((flags & kFlagDescrFromArchive) != 0) out[n++] = 'W';
    return n;
}

std::string letters_of(uint16_t flags) {
    char letters[kFlagLettersMax];
    return std::string(letters, put_letters(flags, letters));
}

std::string announced_name_key(std::string_view name) {
    std::string key;
    if (name.find('.') != std::string_view::npos) {
        key = std::string(make_file_key(name).view());
    } else {
        key = std::string(name.substr(0, kBareNameLen));
        key.resize(kKeyLen, ' ');
    }
    to_upper_ascii(key);
    return key;
}

std::string worklist_path(const RunState& run) {
    return format_text("%stmp%05u.old", run.work_dir.c_str(), dos::process_number());
}

std::string announced_path(const RunState& run) {
    return format_text("%sann%05u.tmp", run.work_dir.c_str(), dos::process_number());
}

// MINFILES is read as an unsigned number (0 counts as 1) and the run's count of new
// files is unsigned: the two are compared as they are, so a MINFILES above 32767 asks
// for that many files instead of turning negative.
bool enough_new_files(const Config& cfg, uint32_t new_files) {
    return new_files >= uint32_t{cfg.announce_cfg.min_files};
}

struct OldFilesList::Tables {
    RecordStore old{"read_oldfiles()", "read_oldfiles(): oldfiles"};
    size_t key_length = kNormalKeyLen;  // the scan mode the table was read under
    RecordStore dupecheck{"write_newfiles()", "write_newfiles(): dupecheck"};
};

OldFilesList::OldFilesList() : tables_(std::make_unique<Tables>()) {}
OldFilesList::~OldFilesList() = default;

OldFilesList& old_files_list(RunState& run) {
    if (!run.old_files) run.old_files = std::make_unique<OldFilesList>();
    // Only this function fills the run's old files list: it is always an OldFilesList.
    return static_cast<OldFilesList&>(*run.old_files);
}

uint32_t read_oldfiles(OldFilesList& list, const Config& cfg, RunState& run,
                       const Capacities& caps) {
    const bool strict = cfg.announce_cfg.scan_mode == 1;
    OldFilesList::Tables& tables = list.tables();
    tables.key_length = strict ? kKeyLen : kNormalKeyLen;
    RecordStore& store = tables.old;
    store.begin(run.sort_file, caps, strict ? kOldStrict : kOldNormal, kOldOnDisk,
                cfg.system_cfg.disk_sort != 0);

    const std::string& path = cfg.announce_cfg.list_file;
    if (path.empty() || !dos::path_exists(path)) return 0;
    logtext(LogLevel::screen, path_text(TXT(reading_list), path));
    const std::unique_ptr<dos::DosFile> in = open_list(path);

    std::string line;
    unsigned lines_read = 0;
    for (;;) {
        const ListRead got = read_list_line(*in, line, path, lines_read);
        // What was read gives the areas their entries' flags; nothing is announced,
        // and the list is not written again from it.
        if (got == ListRead::failed) run.run_file_unreadable = true;
        if (got != ListRead::line) break;
        trim(line);
        if (line.empty()) continue;
        store.add(old_list_record(line, tables.key_length));
    }
    dos::set_aside(in->close(), "only read");
    logprintf(LogLevel::detail, TXT(files_read), unsigned(store.count()));
    store.sort();
    return store.count();
}

uint16_t OldFilesList::flags(std::string_view name) {
    RecordStore& store = tables_->old;
    const size_t key_length = tables_->key_length;
    const FileKey key = make_file_key(name);
    char probe[kKeyField] = {};
    std::memcpy(probe, key.text, key_length);
    // A file that an earlier run posted, though that run never wrote the list, is
    // announced.
    const uint16_t carried =
        carried_ && carried_->carried_before(key.text, key_length) ? kFlagAnnounced : 0;
    uint32_t index = 0;
    if (store.count() == 0 || !store.find_from_last(probe, index)) return carried;
    return static_cast<uint16_t>(store.get(index).flags | kInOldList | carried);
}

bool oldfiles_on_disk(OldFilesList& list) {
    return list.tables().old.went_to_disk();
}

void free_oldfiles(OldFilesList& list) {
    list.tables().old.release();
}

// ---- the rebuild ----

namespace {

// The run's work list into the table, counting its areas in `areas`; false
// (reported) when it could not be read.
bool load_worklist(const RunState& run, RecordStore& store, unsigned& areas) {
    const std::string path = worklist_path(run);
    const std::unique_ptr<dos::DosFile> in = open_list(path);
    uint16_t area = 0;
    std::string line;
    unsigned lines_read = 0;
    for (;;) {
        const ListRead got = read_list_line(*in, line, path, lines_read);
        if (got == ListRead::failed) return false;
        if (got == ListRead::end) break;
        if (line.compare(0, kAreaMark.size(), kAreaMark) == 0) {
            size_t i = kAreaNumberColumn;
            while (i < line.size() && line[i] == ' ') ++i;
            unsigned number = 0;
            while (i < line.size() && line[i] >= '0' && line[i] <= '9')
                number = number * 10 + unsigned(line[i++] - '0');
            area = static_cast<uint16_t>(number);
            ++areas;
            continue;
        }
        KeyRecord record;
        set_key(record, line, kKeyLen);
        record.flags = flags_from_letters(
            line.size() > kKeyLen ? std::string_view(line).substr(kKeyLen) : std::string_view());
        record.area = area;
        store.add(record);
    }
    dos::set_aside(in->close(), "only read");
    return true;
}

// The records of the old list that belong to the areas not read in this run, carried
// over as they stand. A line without an area number (written by hand) belongs to none.
// False (reported) when the list could not be read.
bool carry_over_unread(const Config& cfg, RecordStore& store, const std::vector<unsigned>& areas) {
    const std::string& path = cfg.announce_cfg.list_file;
    if (areas.empty() || !dos::path_exists(path)) return true;
    const std::unique_ptr<dos::DosFile> in = open_list(path);
    std::string line;
    unsigned lines_read = 0;
    for (;;) {
        const ListRead got = read_list_line(*in, line, path, lines_read);
        if (got == ListRead::failed) return false;
        if (got == ListRead::end) break;
        rtrim(line);
        // "KEY LETTERS AREA": the key's 12 characters, the letters, the area number.
        if (line.size() <= kKeyLen + 1 || line[kKeyLen] != ' ' ||
            line.find('.') != std::string::npos)
            continue;
        const size_t number_at = line.find_last_of(' ') + 1;
        if (number_at <= kKeyLen + 1) continue;
        unsigned area = 0;
        bool digits = number_at < line.size();
        for (size_t i = number_at; i < line.size() && digits; ++i) {
            digits = line[i] >= '0' && line[i] <= '9';
            area = area * 10 + unsigned(line[i] - '0');
        }
        if (!digits || std::find(areas.begin(), areas.end(), area) == areas.end()) continue;
        KeyRecord record;
        std::string key = line.substr(0, kKeyLen);
        to_upper_ascii(key);
        set_key(record, key, kKeyLen);
        record.flags = static_cast<uint16_t>(flags_from_letters(std::string_view(line).substr(
                                                 kKeyLen + 1, number_at - kKeyLen - 2)) |
                                             kCarriedOver);
        record.area = static_cast<uint16_t>(area);
        store.add(record);
    }
    dos::set_aside(in->close(), "only read");
    return true;
}

// Duplicate names (equal keys) and similar ones (equal base names) among neighbours of
// the sorted table, into the notify log.
void check_dupes(RecordStore& store) {
    logprintf(LogLevel::screen, "%s", TXT(dupe_check));
    unsigned duplicates = 0;
    unsigned similar = 0;
    bool in_run = false;
    const uint32_t n = store.count();
    uint16_t previous_area = 0;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        const KeyRecord current = store.get(i);
        const KeyRecord next = store.get(i + 1);
        int kind = 0;
        if (compare_key_fields<kKeyField>(current.key, next.key) == 0)
            kind = 1;
        else if (std::strncmp(current.key, next.key, kNormalKeyLen) == 0)
            kind = 2;
        if (kind == 0) {
            in_run = false;
        } else if (!in_run) {
            in_run = true;
            notify_log(TXT(dupe_area), unsigned(current.area));
            if (next.area != current.area) notify_log(TXT(dupe_area), unsigned(next.area));
            if (kind == 1) {
                notify_log(TXT(dupe_found), lower_key(current.key).c_str());
                ++duplicates;
            } else {
                notify_log(TXT(similar_found), lower_key(current.key).c_str());
                notify_log(TXT(similar_found), lower_key(next.key).c_str());
                ++similar;
            }
        } else {
            if (current.area != previous_area) notify_log(TXT(dupe_area), unsigned(current.area));
            if (kind == 1) {
                notify_log(TXT(dupe_found), lower_key(current.key).c_str());
                ++duplicates;
            } else {
                notify_log(TXT(similar_found), lower_key(next.key).c_str());
                ++similar;
            }
        }
        previous_area = current.area;
    }
    if (similar > 0) {
        notify_log(TXT(similar_count), similar);
        logfprintf(LogLevel::detail, TXT(similar_count), similar);
    }
    if (duplicates > 0) {
        notify_log(TXT(dupe_count), duplicates);
        logfprintf(LogLevel::detail, TXT(dupe_count), duplicates);
    }
}

KeyRecord announced_key(std::string_view name) {
    KeyRecord record;
    set_key(record, announced_name_key(name), kKeyLen);
    return record;
}

// Too few new files, or no message carried them: this run's announced names lose their
// mark again, so that a later run announces them. False (reported) when the names
// could not be read.
bool revert_announced(const RunState& run, bool revert, RecordStore& store) {
    const std::string path = announced_path(run);
    if (revert) {
        auto in = dos::DosFile::open(path, "rt", dos::ShareMode::deny_all);
        if (!in && !in.is(dos::DosError::file_not_found))
            end_run_file(ExitLevel::error, TXT(cant_open), path, in.status());
        std::string line;
        bool truncated = false;
        while (in) {
            const dos::LineRead got = in->read_line(line, kAnnouncedLineLen, truncated);
            if (got.failed()) {
                logtext(LogLevel::main, file_error_text(TXT(cant_read), path, got.failure()));
                return false;
            }
            if (!got) break;
            trim(line);
            const KeyRecord probe = announced_key(line);
            uint32_t index = 0;
            if (!store.find(probe.key, index)) continue;
            KeyRecord record = store.get(index);
            record.flags = static_cast<uint16_t>(record.flags & ~kFlagAnnounced);
            store.put(index, record);
        }
        if (in) dos::set_aside(in->close(), "only read");
        store.flush();
    }
    if (const dos::Status removed = remove_if_present(path); !removed)
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), path, removed));
    return true;
}

// A LISTFILE line "KEY LETTERS AREA", built in place of a formatted print for each of
// the many lines.
using ListLine = std::array<char, kKeyField + 1 + kFlagLettersMax + 1 + 5 + 1>;
std::string_view list_line(const KeyRecord& record, ListLine& line) {
    size_t n = std::strlen(record.key);
    std::memcpy(line.data(), record.key, n);
    line[n++] = ' ';
    n += put_letters(record.flags, line.data() + n);
    line[n++] = ' ';
    char digits[5];
    size_t count = 0;
    unsigned area = record.area;
    do {
        digits[count++] = char('0' + area % 10);
        area /= 10;
    } while (area != 0);
    while (count > 0) line[n++] = digits[--count];
    line[n++] = '\n';
    return std::string_view(line.data(), n);
}

// LISTFILE is the memory of every file the board has had: it is written beside the old
// list and renamed over it, so that a crash or a full disk leaves the old list whole
// instead of an empty one, after which every file would be announced again.
void write_oldfiles_list(const Config& cfg, RecordStore& store) {
    logprintf(LogLevel::screen, TXT(writing_old_list),
              cfg.announce_cfg.update_list ? TXT(word_updated) : "");
    const std::string& path = cfg.announce_cfg.list_file;
    auto out = dos::ReplaceFile::open(path, "wt");
    if (!out) end_run_file(ExitLevel::error, TXT(cant_open), path, out.status());
    dos::DosFile& file = out->file();
    ListLine line;
    const uint32_t n = store.count();
    KeyRecord current = n > 0 ? store.get(0) : KeyRecord();
    // Of a run of equal keys only the last record is written; a record of this run
    // goes before one carried over.
    KeyRecord chosen = current;
    for (uint32_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        const KeyRecord next = last ? KeyRecord() : store.get(i + 1);
        if (last || compare_key_fields<kKeyField>(current.key, next.key) != 0) {
            if (const dos::Status written = file.write_text(list_line(chosen, line)); !written)
                end_run_file(ExitLevel::error, TXT(cant_write), path, written);
            chosen = next;
        } else if ((next.flags & kCarriedOver) == 0 || (chosen.flags & kCarriedOver) != 0) {
            chosen = next;
        }
        current = next;
    }
    if (const dos::Status committed = out->commit(); !committed)
        end_run_file(ExitLevel::error, TXT(cant_write), path, committed);
}

}  // namespace

void begin_worklist(const RunState& run) {
    const std::string path = worklist_path(run);
    auto file = dos::DosFile::open(path, "wt", dos::ShareMode::deny_all, dos::LinkRule::refuse);
    if (!file) end_run_file(ExitLevel::error, TXT(cant_open), path, file.status());
    if (const dos::Status closed = file->close(); !closed)
        end_run_file(ExitLevel::error, TXT(cant_write), path, closed);
}

bool write_newfiles(OldFilesList& list, const Config& cfg, RunState& run, uint32_t new_files,
                    bool carried, const std::vector<unsigned>& unread_areas) {
    // Without [ANNOUNCE] there is no list to keep.
    if (cfg.announce_cfg.list_file.empty()) return false;
    const Capacities caps =
        calcmem(kDupeRecord + 2, 0, run.sort_file, records_in_one_block(kDupeRecord));
    // The old files table's sort file is made anew for the duplicate check, which
    // starts on disk when that table went there.
    list.tables().old.close_file(false);
    RecordStore& store = list.tables().dupecheck;
    store.begin(run.sort_file, caps, kDupe, kDupe,
                cfg.system_cfg.disk_sort != 0 || oldfiles_on_disk(list));
    logprintf(LogLevel::screen, "%s", TXT(processing_old_list));

    // A list rebuilt from files read in part would forget files: it stays as it was.
    unsigned areas = 0;
    bool read = load_worklist(run, store, areas);
    // A run that read no area saw no file the list could be rebuilt from.
    if (read && areas == 0) {
        store.close_file(true);
        return false;
    }
    read = read && carry_over_unread(cfg, store, unread_areas);
    if (read) {
        store.sort();
        if (cfg.system_cfg.notify_type != 0) check_dupes(store);
        read = revert_announced(run, !carried || !enough_new_files(cfg, new_files), store);
    }
    if (read) {
        write_oldfiles_list(cfg, store);
    } else {
        run.run_file_unreadable = true;
    }
    store.close_file(true);
    return read;
}

}  // namespace kavrin
