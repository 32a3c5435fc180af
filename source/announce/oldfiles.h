// The old files list: LISTFILE read into a sorted table (in memory, or in the disk
// sort file "oldfiles.bin" when memory does not hold it), looked up for every file of
// the pass, and rebuilt at the end of the run from the run's work list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "filebase/runstate.h"
#include "runtime/memory.h"

namespace kavrin {

class PostingLedger;

// Record sizes: the old files table in memory (NORMAL keeps 8-character keys, STRICT
// 12), the records of the sort file, and the records of the duplicate check.
constexpr uint32_t kOldRecordNormal = 11;
constexpr uint32_t kOldRecordStrict = 15;
constexpr uint32_t kSortFileRecord = 15;
constexpr uint32_t kDupeRecord = 17;
constexpr size_t kKeyField = 13;  // a key of up to 12 characters and its zero byte

// Compares the zero-terminated keys at the start of two records byte by byte as
// unsigned characters: negative, 0 or positive.
int compare_keys(const void* a, const void* b);

// The flags that the letters after a key stand for: no "A" means announced, no "R"
// repacked, a "W" the description taken from the archive.
uint16_t flags_from_letters(std::string_view letters);
// The letters of flags, in the order A, R, W.
std::string letters_of(uint16_t flags);
constexpr size_t kFlagLettersMax = 3;
// The same letters written to `out` (room for kFlagLettersMax): their count.
size_t put_letters(uint16_t flags, char* out);

// The old files list of a run: the table LISTFILE is read into, the scan mode it was
// read under, and the table of the duplicate check the rebuild makes.
class OldFilesList final : public OldFileFlags {
  public:
    OldFilesList();
    ~OldFilesList() override;
    OldFilesList(const OldFilesList&) = delete;
    OldFilesList& operator=(const OldFilesList&) = delete;

    // The flags of a file (its upper-case name) in the old files table with 0x8000
    // added, or 0 when the table does not hold its key; a file that an earlier run
    // posted without writing the list counts as announced (`carried` tells).
    uint16_t flags(std::string_view name) override;

    // The posting ledger that knows which files earlier runs posted.
    void carried_by(PostingLedger* carried) { carried_ = carried; }

    struct Tables;
    Tables& tables() { return *tables_; }

  private:
    std::unique_ptr<Tables> tables_;
    PostingLedger* carried_ = nullptr;
};

// The run's old files list, made on first use and owned by the run's state.
OldFilesList& old_files_list(RunState& run);

// Reads LISTFILE into the old files table: the number of records. A missing list
// gives 0 without a message. `caps` are the capacities calcmem planned; the table
// goes over into the run's sort file when memory does not hold it. A list that cannot
// be read to its end is reported and sets `run.run_file_unreadable`; the table keeps
// what was read.
uint32_t read_oldfiles(OldFilesList& list, const Config& cfg, RunState& run,
                       const Capacities& caps);

// Whether the old files table is kept in its sort file: under DISKSORT, or since it
// went over when memory did not hold it.
bool oldfiles_on_disk(OldFilesList& list);

// Gives the table's memory back; the sort file stays open for the rebuild. Safe to call
// more than once.
void free_oldfiles(OldFilesList& list);

// Whether the run found enough new files to announce them (MINFILES).
bool enough_new_files(const Config& cfg, uint32_t new_files);

// Makes the run's work list, empty, before the first pass hands it an area: at the
// rebuild a work list that is not there went missing. Ends the run when it cannot.
void begin_worklist(const RunState& run);

// Rebuilds LISTFILE from the run's work list; `new_files` is the run's count of new
// files. Without `carried` no message carried this run's announcement, and its files
// stay waiting to be announced, as with too few new files. The records of the areas
// in `unread_areas` (their area files were not read) are carried over from the old
// LISTFILE as they are. Nothing happens without a LISTFILE (no [ANNOUNCE] section).
// A work list that holds no area (none was handed over: a board without areas, or
// none of whose areas was read) leaves LISTFILE as it is, or not there on a first
// run. When a file it is rebuilt from cannot be read, LISTFILE stays as it was:
// reported, and `run.run_file_unreadable` set. True when LISTFILE was rebuilt.
bool write_newfiles(OldFilesList& list, const Config& cfg, RunState& run, uint32_t new_files,
                    bool carried = true, const std::vector<unsigned>& unread_areas = {});

// The key of a name as the announced-names file holds it: the FileKey of a dotted
// name, else its first 11 characters padded to 12; in capitals.
std::string announced_name_key(std::string_view name);

// The run's work list and the names announced in this run, in the work directory.
std::string worklist_path(const RunState& run);
std::string announced_path(const RunState& run);

}  // namespace kavrin
