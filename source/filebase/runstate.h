// The run's state, owned by main and passed by reference: what the run found at its
// start, what it derives as it goes (its work directory, the sort file, the totals and
// failures), its open files, and what it keeps for its whole length (the work buffers,
// the WC3.x index, the old files list, the output service, the progress), beside the
// configuration, which it only reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/allfiles.h"
#include "filebase/archivetexts.h"
#include "filebase/descrcut.h"
#include "filebase/postingmark.h"
#include "model/types.h"
#include "platform/dirlock.h"
#include "platform/dosfile.h"
#include "runtime/output.h"
#include "runtime/progress.h"

namespace kavrin {

struct Config;

// The old files list, which the announcement step keeps (announce/oldfiles.h) and the
// run owns: the readers of an area take from it the flags of their entries.
class OldFileFlags {
  public:
    virtual ~OldFileFlags() = default;
    // The flags the list holds for a file's name (kFlagInOldList, the letters and a
    // posting record's carried files).
    virtual uint16_t flags(std::string_view name) = 0;
};

struct RunState {
    RunState() = default;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;
    ~RunState() { stop_using_output(output); }

    // The run's output service, which the run puts in use at its start.
    Output output;
    std::string home_dir;                       // lower case, trailing backslash, at most 79
    uint16_t today_day = 0;                     // days since 1970 at start
    int32_t lastrun_time = 0;                   // time stamp of lastrun.kvr, 0 when missing
    std::unique_ptr<dos::DosFile> log_file;     // the log once it is open
    std::unique_ptr<dos::DosFile> startup_log;  // the start-up log while open
    std::string startup_log_name;               // kept apart from LOGFILE
    std::unique_ptr<dos::DosFile> msg_text;     // the announcement text
    std::string msg_text_name;
    int share_active = 0;
    std::string cpu_text;
    int no_old_list = 0;
    // CREATEMESSAGE as the run follows it: off when no old files list was found.
    int create_message = 0;
    // The run's work directory under TEMPDRIVE, with a trailing backslash; empty until
    // it is made. The run's own files go there, and it goes at the end.
    std::string work_dir;
    // The old files table's sort file: "oldfiles.bin" in SORTPATH, else in the work
    // directory.
    std::string sort_file;
    unsigned list_number = 0;
    int all_lists = 1, all_netmail = 1, all_echomail = 1, all_squish = 1;
    WorkBuffers buffers;
    AllfilesIndex allfiles_index;  // the WC3.x file database, indexed once a run
    RunTotals totals;
    // Failures the run went on after; any of them ends it with level 2 and a summary.
    unsigned areas_skipped = 0;    // areas of the main pass whose area file was not read or written
    unsigned postings_failed = 0;  // messages (and the text message) not posted
    unsigned postings_made = 0;    // messages (and the text message) posted
    unsigned files_not_moved = 0;  // files due for the trash that stayed in their area
    unsigned backups_refused = 0;  // area files rewritten without their backup
    unsigned run_files_left = 0;   // the posting record or a saved text not removed
    unsigned areas_waiting = 0;    // areas whose new files wait: their area file is left alone
    // Description sources (a picture, an archive, the description file an unpacker
    // left) that could not be opened or read: their files went on without them.
    unsigned sources_unread = 0;
    // Descriptions and comment lines cut to fit an area file: a warning of the summary,
    // which leaves the exit level as it is.
    DescriptionCuts description_cuts;
    // What each archive unpacked in the run gave: none is unpacked twice.
    ArchiveTexts archive_texts;
    // An extra area file that named its area's own area file was left unwritten, and
    // said so once for the run.
    bool extra_over_area_file_reported = false;
    // Areas of the main pass that were not read: their old records are carried over.
    std::vector<unsigned> unread_areas;
    // A file of the run could not be read: no messages, old files list and posting
    // record left as they are.
    bool run_file_unreadable = false;
    bool exit_entered = false;  // the exit routine's first-entry flag
    uint32_t msgid_next = 0;    // above every MSGID serial given out in this run
    // The run's posting ledger (announce/postrecord.h), which the run owns: the exit
    // routine asks it whether the notify message's base waits for a take-back.
    PostingWatch* postings = nullptr;
    // The old files list, made at the start of the run; no flags without it.
    std::unique_ptr<OldFileFlags> old_files;
    uint16_t old_flags(std::string_view name) const {
        return old_files ? old_files->flags(name) : 0;
    }
    // The home directory, held from start-up to the end of the process.
    std::unique_ptr<dos::DirectoryLock> home_lock;
    // Where the passes report their progress: the screen's windows, which the run sets
    // once the command line has said whether it is silent; without them nothing is
    // shown (a silent run, the tests).
    std::unique_ptr<Progress> shown_progress;
    SilentProgress no_progress;
    Progress& progress() { return shown_progress ? *shown_progress : no_progress; }
};

}  // namespace kavrin
