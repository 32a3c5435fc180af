// Reading an area into the file table.
#include "maint/getfiles.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "config/bbstype.h"
#include "descr/descriptions.h"
#include "filebase/areafile.h"
#include "filebase/arealine.h"
#include "files/pathcheck.h"
#include "maint/addfiles.h"
#include "maint/killtrash.h"
#include "maint/repackkeep.h"
#include "platform/asciicase.h"
#include "platform/clock.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "platform/speaker.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"
#include "text/uploadtext.h"

namespace kavrin {

namespace {

constexpr size_t kDescrMax = kLineBufferSize - 1;  // a pending description
constexpr size_t kContinueLimit = kAreaLineLen;    // text length that takes no more lines
constexpr size_t kDateWordLen = 255;               // the date word of a ProBoard line
constexpr int kProgressStep = 10;                  // entries between progress updates
constexpr int kReadingShare = 70;                  // percent of the bar filled by reading
constexpr int kStepShare = 15;                     // percent added after reading and adding
constexpr int kAutoWrapSmart = 2;
constexpr int kUpdateDescrAll = 2;
constexpr int kDateAmerican = 1;
constexpr int kFirstCenturyYear = 80;  // two-digit years below are 20xx
constexpr int kYearsPerCentury = 100;
constexpr char kDescriptIon[] = "descript.ion";
// The date of a missing file in a ProBoard list ("?\?" keeps "??/" from reading as a
// trigraph).
constexpr std::string_view kUnknownDate = "?\?/?\?/??";

// The text behind the first word of `text` and the white space after it.
std::string_view after_word(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    while (i < text.size() && !is_white(text[i])) ++i;
    while (i < text.size() && is_white(text[i])) ++i;
    return text.substr(i);
}

// The first word of `text` (white space before it skipped).
std::string_view first_word(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !is_white(text[end])) ++end;
    return text.substr(i, end - i);
}

// A decimal number as "%d" reads it: an optional sign, then at least one digit;
// `at` moves behind it. Large values stop growing rather than overflow.
bool scan_int(std::string_view text, size_t& at, int& value) {
    size_t i = at;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v < 100000000) v = v * 10 + (text[i] - '0');
    }
    value = static_cast<int>(negative ? -v : v);
    at = i;
    return true;
}

// Three numbers separated by `separator`, as "%d/%d/%d" reads them.
bool scan_date(std::string_view word, char separator, int& a, int& b, int& c) {
    size_t at = 0;
    if (!scan_int(word, at, a)) return false;
    if (at >= word.size() || word[at++] != separator || !scan_int(word, at, b)) return false;
    if (at >= word.size() || word[at++] != separator || !scan_int(word, at, c)) return false;
    return true;
}

// Whether day and month name a day of the calendar in the year (years since 1900).
bool is_calendar_date(int day, int month, int year) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const long full_year = 1900L + year;
    const bool leap = (full_year % 4 == 0 && full_year % 100 != 0) || full_year % 400 == 0;
    const int last = kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

// Reports the reading of the area as started, and as finished however it ends.
class ReadingProgress {
  public:
    ReadingProgress(Progress& progress, const AreaEntry& area) : progress_(&progress) {
        progress.reading_started(area);
    }
    ~ReadingProgress() { finish(); }
    void finish() {
        if (progress_) progress_->reading_finished();
        progress_ = nullptr;
    }
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

  private:
    Progress* progress_;
};

// Opens DESCRIPT.ION of the area for the description sources, creating an empty one
// where UPDATE4DOSDESCR asks for it. False when it exists but cannot be opened: the
// area is then passed over.
bool prepare_descript_ion(AreaPass& pass, AreaStreams& streams) {
    const MaintCfg& maint = pass.cfg.maint_cfg;
    const AreaEntry& area = pass.area;
    const std::string path = area.download_dir + kDescriptIon;
    if (path.size() > kPathLen) {
        logprintf(LogLevel::main, TXT(list_path_too_long), path.c_str());
        return true;
    }
    // A separate list (as on a CD-ROM) lies elsewhere; DESCRIPT.ION is only ever
    // created beside an area file.
    const std::string& dir = area.download_dir;
    const bool list_in_dir = area.area_file.compare(0, dir.size(), dir) == 0;
    if (report_missing_path(path, "") == PathCheck::ok) {
        streams.descript_open = true;
        streams.descript_update =
            area.kind != 1 && maint.update_4dos_descr == kUpdateDescrAll && list_in_dir;
    } else if (!list_in_dir) {
        return true;
    } else if (maint.update_4dos_descr != 0) {
        dos::add_hidden_name(kDescriptIon);
        auto created =
            dos::DosFile::open(path, "ab", dos::ShareMode::deny_none, dos::LinkRule::refuse);
        dos::Status made = created.status();
        if (made) made = created->close();
        if (made) {
            logprintf(LogLevel::main, TXT(created_descript_ion), area.number);
            notify_log(TXT(created_descript_ion), area.number);
            streams.descript_open = true;
            streams.descript_update = true;
        } else {
            logtext(LogLevel::main, file_error_text(TXT(cant_write), path, made));
            logprintf(LogLevel::main, TXT(no_descript_ion), area.number);
            dos::tone(2000, 30);
        }
    } else {
        logprintf(LogLevel::main, TXT(no_descript_ion), area.number);
    }
    if (!streams.descript_open) return true;

    auto descript =
        dos::DosFile::open(path, "rt+", dos::ShareMode::deny_none, dos::LinkRule::refuse);
    if (!descript) {
        logtext(LogLevel::main, file_error_text(TXT(cant_open), path, descript.status()));
        streams.descript_open = false;
        streams.descript_update = false;
        // A link is left alone and the area goes on without it.
        if (descript.link_refused()) return true;
        report_area_skipped(area);
        return false;
    }
    streams.descript_ion = std::move(descript).take();
    return true;
}

// Takes the lines of one area file into the file table. The entry being built (the
// pending entry) is the table's next free entry; its text gathers in `linebuff`.
class AreaReader {
  public:
    AreaReader(AreaPass& pass, AreaStreams& streams)
        : pass_(pass),
          streams_(streams),
          maint_(pass.cfg.maint_cfg),
          board_(pass.board),
          layout_(pass.board.area_file.layout),
          area_(pass.area),
          table_(pass.table()),
          text_(pass.run.buffers.linebuff) {
        text_[0] = '\0';
    }

    // Takes one line of the area file; `cut` tells that it lost text as it was read.
    void handle_line(std::string& line, bool cut);
    void store_pending();
    int counter_mode() const { return layout_.format.dl_counter; }

  private:
    bool is_continuation(std::string_view line, char c) const;
    bool is_written_mark(std::string_view line) const;
    size_t written_indent() const;
    FileEntry& next_entry();
    void continue_entry(std::string_view line, char c, size_t white);
    void start_comment(std::string_view line);
    void start_file(std::string_view line, size_t name_end);
    void set_text(std::string_view text);
    void clean_from(size_t start);

    std::string_view finish_file_entry(FileEntry& entry);

    AreaPass& pass_;
    AreaStreams& streams_;
    const MaintCfg& maint_;
    const BoardProfile& board_;
    const AreaFileLayout& layout_;  // the board's area file, as the program writes it
    AreaEntry& area_;
    FileTable& table_;
    char* text_;
    size_t text_len_ = 0;
    bool pending_ = false;
    bool pending_cut_ = false;  // the pending entry's text lost some
    std::string description_;   // the description of the file entry being finished
};

void AreaReader::handle_line(std::string& line, bool cut) {
    if (line.empty()) {
        if (maint_.remove_empty_lines != 0) return;
        line = " ";
    }
    // The white space in front is passed once, for the first character and the text.
    const size_t white = white_prefix(line);
    const char c = first_nonblank(line, white);
    // Header lines are written again from the template with every rewrite.
    if (c == layout_.header_marker) return;
    if (is_continuation(line, c)) {
        continue_entry(line, c, white);
    } else {
        store_pending();
        const size_t name_end = line_word_end(line);
        if (is_file_line(line, name_end)) {
            start_file(line, name_end);
        } else {
            start_comment(line);
        }
    }
    // The line's text went to the pending entry.
    if (cut) pending_cut_ = true;
}

// A configured LONGDESCRMARK other than a blank marks the continuation lines the
// program writes: a blank and the mark in front of the text, or the mark alone in the
// first column where the board reads it there. Only that form is read as a mark. In the first
// column a "-" or a file-name character cannot be told from a comment or a file line,
// so such a mark is left to those rules (the configuration check reports it).
bool AreaReader::is_written_mark(std::string_view line) const {
    const char mark = layout_.long_descr_mark;
    if (mark == '\0' || is_white(mark)) return false;
    if (!board_.mark_in_first_column) {
        return line.size() >= 2 && line[0] == ' ' && line[1] == mark;
    }
    if (!mark_readable_in_first_column(mark)) return false;
    return line[0] == mark;
}

// The continuation indent the program writes under LONGDESCRMARK SPACE: the board
// type's indent, and the room of a download counter when the area file shows one.
size_t AreaReader::written_indent() const {
    const descr_format& format = layout_.format;
    int indent = format.indent;
    if (format.dl_counter == kCounterFit) indent += maint_.counter_len + 3;
    return indent > 0 ? size_t(indent) : 0;
}

bool AreaReader::is_continuation(std::string_view line, char c) const {
    if (c == '>' || c == '+' || is_written_mark(line)) return true;
    const bool blanks_as_comment = maint_.blanks_as_comment != 0;
    if (is_white(line[0]) && layout_.long_descr_mark == ' ' && !blanks_as_comment) return true;
    if (is_white(c) && blanks_as_comment) return true;
    // ProBoard indents its continuation lines by 29 blanks, fewer than the 31 above:
    // a line of exactly the written indent in blanks, then text, is one of them.
    // Other indented lines stay comments.
    const size_t indent = written_indent();
    if (blanks_as_comment && layout_.long_descr_mark == ' ' && indent > 0) {
        size_t blanks = 0;
        while (blanks < line.size() && line[blanks] == ' ') ++blanks;
        return blanks == indent && blanks < line.size() && !is_white(line[blanks]);
    }
    return false;
}

FileEntry& AreaReader::next_entry() {
    check_table_room(pass_, table_.count);
    FileEntry& entry = table_.file[table_.count];
    const uint16_t descr = entry.descr;  // where its text begins, fixed by the entry before
    entry = FileEntry();
    entry.descr = descr;
    return entry;
}

void AreaReader::continue_entry(std::string_view line, char c, size_t white) {
    // Before the first entry of the area there is nothing to continue: the line is
    // kept as a comment. After a comment, too, the line stays a comment of its own:
    // joined to it, a drawn box ("+-----+") would lose its marks and its line.
    if (!pending_) {
        start_comment(line);
        return;
    }
    if (table_.file[table_.count].is_comment()) {
        store_pending();
        start_comment(line);
        return;
    }
    const bool marked = c == '>' || c == '+' || is_written_mark(line);
    // Continuation lines are indented by some thirty blanks: the text is taken as a
    // view of the line rather than by erasing them from its front.
    std::string_view text = rtrim_view(line.substr(white));
    if (marked && !text.empty()) text = trim_view(text.substr(1));
    if (text_len_ >= kContinueLimit) {
        if (!text.empty()) pending_cut_ = true;
        return;
    }
    const size_t room = kContinueLimit - text_len_;
    const FileEntry& entry = table_.file[table_.count];
    const bool join_with_blank =
        maint_.auto_wrap == kAutoWrapSmart &&
        (maint_.keep_diz == 0 || (entry.flags & kFlagDescrFromArchive) == 0);
    text_[text_len_++] = join_with_blank ? ' ' : '\n';
    const size_t n = std::min(room, text.size());
    if (n < text.size()) pending_cut_ = true;
    std::memcpy(text_ + text_len_, text.data(), n);
    text_len_ += n;
    clean_from(text_len_ - n);
}

void AreaReader::start_comment(std::string_view line) {
    FileEntry& entry = next_entry();
    entry.size = kMissingMarker;
    entry.flags = kCommentFlags;
    set_text(line);
    pending_ = true;
}

// The line begins with its name (no white space in front, `name_end` where the name
// ends); white space behind the name and at the end is not taken into the text.
void AreaReader::start_file(std::string_view line, size_t name_end) {
    FileEntry& entry = next_entry();
    const size_t blank = name_end;
    const std::string_view word = line.substr(0, blank);
    for (size_t i = 0; i < word.size() && i < kNameLen; ++i) {
        entry.name[i] = upper_ascii(word[i]);
    }
    entry.size = 0;
    entry.flags = pass_.run.old_flags(entry.name);
    set_text({});
    const std::string_view rest = trim_view(line.substr(blank));
    std::string_view description = rest;

    // A list kept apart from its files carries size and date itself on some boards.
    bool size_from_line = false;
    if (area_.kind == 1 && board_.size_date_in_separate_list && !rest.empty()) {
        if (parse_size_date(pass_, rest, entry) == 0) area_.unchanged = false;
        const std::string_view after_size = after_word(rest);
        if (entry.size != 0 || first_word(after_size) == kUnknownDate) {
            description = trim_view(after_word(after_size));
        }
        size_from_line = entry.size != 0;
    }
    ++area_.counters.rated;
    if (!size_from_line) find_on_disk(pass_, entry);
    set_text(description);
    clean_from(0);
    pending_ = true;
}


void AreaReader::set_text(std::string_view text) {
    text_len_ = std::min(text.size(), kDescrMax);
    if (text_len_ > 0) std::memcpy(text_, text.data(), text_len_);
    text_[text_len_] = '\0';
}

// A description's text from an area-file line, from `start` on, never breaks the lines
// of what the run writes nor commands a terminal (an uploader wrote it); cleaned in
// place, and the white space it may leave at its end dropped.
void AreaReader::clean_from(size_t start) {
    text_len_ = start + clean_upload_text(text_ + start, text_len_ - start, LineFeeds::blank);
    while (text_len_ > start && is_white(text_[text_len_ - 1])) --text_len_;
    text_[text_len_] = '\0';
}

// Completes a file entry's description from its sources and keeps DESCRIPT.ION in step:
// the description to store.
std::string_view AreaReader::finish_file_entry(FileEntry& entry) {
    // One string serves every entry of the area, so that its room is taken once.
    std::string& description = description_;
    description.assign(text_, text_len_);
    const bool found = finish_description(pass_, streams_, entry, description, counter_mode());
    // A list-only pass changes nothing; an area passed over for a file that could not be
    // read reports and writes nothing more of its files.
    if (!pass_.list_only && !pass_.area_unreadable) {
        if (!found) {
            notify_log(TXT(description_missing), lowname(entry.name).c_str(), area_.number);
        } else if (streams_.descript_update && entry.size != kMissingMarker) {
            descript_ion_append(pass_, streams_, entry, description);
        }
    }
    return std::string_view(description).substr(0, kDescrMax);
}

void AreaReader::store_pending() {
    if (!pending_) return;
    FileEntry& entry = table_.file[table_.count];
    if (pending_cut_) {
        DescriptionCuts& cuts = pass_.run.description_cuts;
        if (entry.is_comment()) {
            cuts.comment_cut();
        } else {
            cuts.description_cut(entry.name);
        }
        pending_cut_ = false;
    }
    const std::string_view text =
        entry.is_comment() ? std::string_view(text_, text_len_) : finish_file_entry(entry);
    store_description(pass_, table_.count, text);
    ++table_.count;
    set_text({});
    pending_ = false;
}

}  // namespace

// ---- Reading an area ----

// The file is looked up by the entry's name, as every later step that works on the
// file finds it (judged_file).
void find_on_disk(AreaPass& pass, FileEntry& entry) {
    AreaDirectory& directory = pass.directory;
    AreaEntry& area = pass.area;
    if (!directory.listed()) directory.list(area.download_dir);
    const dos::DirEntry* found = directory.find(entry.name);
    if (found == nullptr) {
        entry.size = kMissingMarker;
        return;
    }
    entry.mtime = found->mtime;
    entry.tm = to_dos_tm(dos::local_time(found->mtime));
    entry.size = found->size;
    area.counters.size += found->size;
    ++area.counters.files;
}

AreaRead getactdir(AreaPass& pass) {
    const Config& cfg = pass.cfg;
    const MaintCfg& maint = cfg.maint_cfg;
    AreaEntry& area = pass.area;
    FileTable& table = pass.table();

    pass.run.buffers.linebuff[0] = '\0';
    table.pool_used = 0;  // the pool is filled from its start again
    area.unchanged = true;
    pass.area_file_read = AreaFileRead();
    pass.descript_ion_open = false;
    pass.area_unreadable = false;
    pass.directory.clear();
    pass.missing_dropped.clear();
    pass.repacked.clear();
    // What is cut as the area is read is reported once an area file is written from it.
    pass.run.description_cuts.start_area();
    AreaFile file;
    if (!open_area_file(pass, file)) return AreaRead::passed_over;
    logprintf(LogLevel::screen, "%s", TXT(processing_listfile));

    if (!pass.list_only) {
        dos::FileStatus status;
        if (dos::file_status(area.area_file, status) && status.mtime > pass.run.lastrun_time) {
            area.unchanged = false;
        }
    }

    AreaStreams streams;
    if (!pass.list_only && (maint.use_4dos_descr != 0 || maint.update_4dos_descr != 0 ||
                            maint.remove_4dos_descr != 0)) {
        if (!prepare_descript_ion(pass, streams)) {
            close_area_file(file);
            return AreaRead::passed_over;
        }
    }

    const std::string& comment_list = cfg.rule_files.comment_list;
    if (!comment_list.empty()) {
        auto list = dos::DosFile::open(comment_list, "rt", dos::ShareMode::deny_write);
        if (!list) end_run_file(ExitLevel::error, TXT(cant_open), comment_list, list.status());
        streams.comment_list = std::move(list).take();
    }

    Progress& shown = pass.progress();
    ReadingProgress progress(shown, area);
    const bool panel = !pass.list_only && cfg.system_cfg.text_window != 0;
    const int64_t size = shown.shows_reading_position() ? area_file_size(file) : 0;

    // A file of the area that could not be read to its end passes the area over: its
    // area file and DESCRIPT.ION are not rewritten from what was read, and its new
    // files wait for a run that reads it whole.
    auto pass_over_unread = [&]() {
        report_area_skipped(area);
        return AreaRead::passed_over;
    };

    AreaReader reader(pass, streams);
    std::string line;
    while (!pass.area_unreadable && read_area_line(pass, file, line)) {
        if (table.count % kProgressStep == 0) {
            if (size > 0) {
                shown.reading_advanced_to(
                    static_cast<int>(area_file_position(file) * kReadingShare / size));
            }
            if (panel) shown.files_counted(area, pass.run.totals, table.count);
        }
        reader.handle_line(line, file.line_cut);
    }
    if (!file.failure.ok()) area_read_failed(pass, file.path, file.failure);
    if (!pass.area_unreadable) reader.store_pending();
    pass.area_file_read = file.read;
    close_area_file(file);
    if (pass.area_unreadable) return pass_over_unread();

    shown.reading_advanced_by(kStepShare);
    if (panel) shown.files_counted(area, pass.run.totals, table.count);
    // Repacks a killed run left open, settled by what the area file names before the
    // directory is searched for new files.
    if (!pass.list_only) recover_repacks(pass);

    // What the adding reports waits until the area is read whole.
    std::optional<HeldAdditions> additions;
    if (maint.add_new_files != 0 && (area.kind != 1 || maint.add_from_cdrom != 0) &&
        !pass.list_only) {
        additions.emplace(pass);
        logprintf(LogLevel::screen, "%s", TXT(searching_missing));
        add_new_files(pass, streams, pass.directory, reader.counter_mode());
        if (pass.area_unreadable) return pass_over_unread();
    }
    // Once a run: the list passes read the area again.
    if (!pass.list_only) report_case_twins(pass);

    streams.comment_list.reset();
    shown.reading_advanced_by(kStepShare);

    // An area file left as it is for the bytes it holds would go on naming what is
    // killed or trashed: nothing is (the pass reports it).
    if (!pass.list_only && !pass.skip_killtrash && !pass.left_alone_for_bytes()) {
        killtrash_dldatetime(pass, streams);
        if (pass.area_unreadable) return pass_over_unread();
    }

    pass.descript_ion_open = streams.descript_open;
    streams.descript_ion.reset();
    streams.descript_open = false;
    if (additions) additions->stand();
    progress.finish();
    logfprintf(LogLevel::detail, TXT(area_totals), table.count, static_cast<long>(table.pool_used));
    return AreaRead::read;
}

int parse_size_date(AreaPass& pass, std::string_view text, FileEntry& entry) {
    // "%lu %s": the size, then the date word.
    size_t at = 0;
    while (at < text.size() && is_white(text[at])) ++at;
    uint64_t size = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        if (size <= kMissingMarker) size = size * 10 + uint64_t(text[at] - '0');
    }
    std::string_view date = first_word(text.substr(at)).substr(0, kDateWordLen);
    entry.size = 0;
    if (size == 0 || date.empty()) return 0;

    // The area file is written with day/month/year; BBSDATEFORMAT AMERICAN lists may
    // also hold month-day-year.
    int day = 0, month = 0, year = 0;
    if (!scan_date(date, '/', day, month, year)) {
        day = month = year = 0;
        if (pass.cfg.system_cfg.bbs_date_format == kDateAmerican) {
            if (!scan_date(date, '-', month, day, year)) day = month = 0;
        }
    }
    if (year >= 0 && year < kFirstCenturyYear) year += kYearsPerCentury;
    // A day or month out of range is no date: it is never carried into the next.
    if (!is_calendar_date(day, month, year)) return 0;

    std::tm tm{};
    tm.tm_year = year;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_sec = 1;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) {
        entry.mtime = -1;
        tm.tm_wday = 7;
    } else {
        entry.mtime = static_cast<int32_t>(std::clamp<std::time_t>(t, INT32_MIN, INT32_MAX));
    }
    entry.tm = to_dos_tm(tm);
    entry.size = size > dos::kLargestFileSize ? dos::kLargestFileSize : static_cast<uint32_t>(size);
    pass.area.counters.size += entry.size;
    ++pass.area.counters.files;
    return 1;
}

}  // namespace kavrin
