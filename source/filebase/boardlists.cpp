// Board area lists of SuperBBS, QuickBBS, ProBoard, Remote Access, RoboBBS, WME and
// WC3.x.
#include "filebase/boardlists.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config/bbstype.h"
#include "files/lockwait.h"
#include "model/byteview.h"
#include "platform/doserr.h"
#include "platform/dosfs.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/decimal.h"
#include "text/dospath.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

// A list of fixed-size records: its board type, bare name and sharing mode, the bytes
// before its first record, and the byte that is 0 in a record without an area.
struct RecordList {
    BoardType type;
    const char* name;
    dos::ShareMode share;
    size_t header;
    size_t record_size;
    size_t used_byte;
};

// Record layouts: offsets of the fields read, and the room of each text field (the
// bytes up to the next field the program knows, or the record's end).
namespace sbbs {  // "flsearch.bbs"
constexpr size_t kRecordSize = 253;
constexpr size_t kName = 0, kNameRoom = 60;             // length-prefixed
constexpr size_t kDirectory = 61, kDirectoryRoom = 79;  // length-prefixed; counting byte
constexpr size_t kLevel = 141;                          // u16
constexpr size_t kSecondNumber = 154;                   // u8
constexpr size_t kAreaFile = 155, kAreaFileRoom = 97;   // length-prefixed
constexpr RecordList kList = {BoardType::superbbs, "flsearch.bbs", dos::ShareMode::deny_none, 0,
                              kRecordSize,         kDirectory};
}  // namespace sbbs

namespace pb {  // "filecfg.pro"
constexpr size_t kRecordSize = 266;
constexpr size_t kName = 0, kNameSize = 80;              // zero-terminated
constexpr size_t kAreaFile = 80, kAreaFileSize = 80;     // zero-terminated
constexpr size_t kDirectory = 160, kDirectorySize = 80;  // zero-terminated; counting byte
constexpr size_t kLevel = 240;                           // u16
constexpr size_t kSeparateList = 246;                    // u8
constexpr RecordList kList = {BoardType::proboard, "filecfg.pro", dos::ShareMode::deny_write, 0,
                              kRecordSize,         kDirectory};
}  // namespace pb

namespace ra {  // "files.ra"
constexpr size_t kRecordSize = 126;
constexpr size_t kName = 0, kNameRoom = 31;             // length-prefixed
constexpr size_t kDirectory = 32, kDirectoryRoom = 81;  // length-prefixed; counting byte
constexpr size_t kLevel = 114;                          // u16
constexpr RecordList kList = {
    BoardType::remote_access, "files.ra", dos::ShareMode::deny_write, 0, kRecordSize, kDirectory};
}  // namespace ra

namespace rbbs {  // "filearea.def"
constexpr size_t kHeaderSize = 251;
constexpr size_t kRecordSize = 251;
constexpr size_t kName = 0, kNameRoom = 46;              // length-prefixed
constexpr size_t kLevel = 47;                            // u8
constexpr size_t kDirectory = 49, kDirectoryRoom = 201;  // length-prefixed; counting byte
constexpr RecordList kList = {BoardType::robobbs, "filearea.def", dos::ShareMode::deny_write,
                              kHeaderSize,        kRecordSize,    kDirectory};
}  // namespace rbbs

namespace wme {  // "filearea.bbs"
constexpr size_t kRecordSize = 429;
constexpr size_t kName = 0, kNameSize = 82;             // zero-terminated; counting byte
constexpr size_t kDirectory = 82, kDirectorySize = 41;  // zero-terminated
constexpr size_t kLevel = 123;                          // u16
constexpr RecordList kList = {BoardType::wme, "filearea.bbs", dos::ShareMode::deny_write, 0,
                              kRecordSize,    kName};
}  // namespace wme

namespace wc3 {  // "makewild.dat", "filearea.dat"
constexpr uint16_t kSettingsSize = 5411;
constexpr size_t kDataPath = 95;  // length-prefixed
constexpr size_t kRecordSize = 303;
constexpr size_t kName = 0, kNameRoom = 30;              // length-prefixed; 0: empty
constexpr size_t kDirectory = 31, kDirectoryRoom = 271;  // length-prefixed
constexpr RecordList kList = {BoardType::wc3, "filearea.dat", dos::ShareMode::deny_write, 0,
                              kRecordSize,    kName};
}  // namespace wc3

constexpr int kCountAll = -1;

// The room for one record of any of the lists.
constexpr size_t kLargestRecord = std::max({sbbs::kRecordSize, pb::kRecordSize, ra::kRecordSize,
                                            rbbs::kRecordSize, wme::kRecordSize, wc3::kRecordSize});

// Reads up to n bytes, as many as the stream gives before its end; the error of a
// read that failed.
dos::Result<size_t> read_full(dos::DosFile& file, uint8_t* buffer, size_t n) {
    size_t got = 0;
    while (got < n) {
        const dos::Result<size_t> step = file.read(buffer + got, n - got);
        if (!step) return step.status();
        if (*step == 0) break;
        got += *step;
    }
    return got;
}

// A list read in part would pass over the areas behind the failure: the run ends.
[[noreturn]] void end_unreadable(const AreaList& list, const dos::Status& failure) {
    end_run_file(ExitLevel::error, TXT(cant_read), list.path, failure);
}

[[noreturn]] void end_path_too_long(const std::string& path) {
    end_run(ExitLevel::error, format_text(TXT(list_path_too_long), path.c_str()));
}

// A list of the board type `type` that cannot be opened ends the run; the report says
// which board's list was looked for, as the path alone does not tell a sysop whose
// AREALISTTYPE names another board than the one at AREALISTPATH.
[[noreturn]] void end_list_unopened(BoardType type, const std::string& path,
                                    const dos::Status& failure) {
    end_run(ExitLevel::error,
            file_error_text(TXT(cant_open), path, failure) + " " +
                format_text(TXT(arealist_of_type), board_type_name(type), board_keyword(type)));
}

// Opens a list once, or (`wait_while_locked`) through the lock prompt while another
// node holds it.
void open_list(AreaList& list, BoardType type, const std::string& path, const char* mode,
               dos::ShareMode share, bool wait_while_locked = false) {
    close_area_list(list);
    if (path.size() > kPathLen) end_path_too_long(path);
    auto opened =
        wait_while_locked ? open_shared(path, mode, share) : dos::DosFile::open(path, mode, share);
    if (!opened) end_list_unopened(type, path, opened.status());
    list.stream = std::move(opened).take();
    list.type = type;
    list.path = path;
}

void rewind_list(AreaList& list, int64_t start) {
    if (const dos::Status moved = list.stream->seek(start); !moved) end_unreadable(list, moved);
}

// Counts the whole records from the stream's position on whose counting byte is not
// 0 (every record with kCountAll), then goes back to `start`.
unsigned count_records(AreaList& list, size_t record_size, int counting_byte, int64_t start) {
    std::vector<uint8_t> record(record_size);
    unsigned count = 0;
    for (;;) {
        const dos::Result<size_t> got = read_full(*list.stream, record.data(), record_size);
        if (!got) end_unreadable(list, got.status());
        if (*got != record_size) break;
        if (counting_byte == kCountAll || record[counting_byte] != 0) ++count;
    }
    rewind_list(list, start);
    return count;
}

// One whole record; false at the end of the list. A trailing partial record ends
// the list as a clean end does; a read error ends the run.
bool read_record(AreaList& list, uint8_t* buffer, size_t record_size) {
    if (!list.stream) return false;
    const dos::Result<size_t> got = read_full(*list.stream, buffer, record_size);
    if (!got) end_unreadable(list, got.status());
    return *got == record_size;
}

// Appends the list's name to the path, opens the list and counts its areas; the stream
// is left at the first record.
unsigned open_record_list(AreaList& list, std::string& path, const RecordList& layout) {
    path += layout.name;
    open_list(list, layout.type, path, "rb", layout.share);
    if (layout.header != 0) rewind_list(list, layout.header);
    return count_records(list, layout.record_size, static_cast<int>(layout.used_byte),
                         static_cast<int64_t>(layout.header));
}

// Reads the next record and hands it to `fill` when it holds an area; a record
// without one leaves the entry without a directory.
template <typename Fill>
int read_list_record(AreaList& list, const RecordList& layout, Fill fill) {
    uint8_t buffer[kLargestRecord];
    if (!read_record(list, buffer, layout.record_size)) return kAreaListEnd;
    ByteView record(buffer, layout.record_size);
    if (record.u8(layout.used_byte) != 0) fill(record);
    return kAreaRecordRead;
}

// Leaves the entry so that the caller passes the area over: it has no directory.
bool pass_over(AreaEntry& area) {
    area.download_dir.clear();
    area.area_file.clear();
    return false;
}

// A path the area needs must fit a DOS path; a longer one passes the area over.
bool path_fits(AreaEntry& area, const std::string& path) {
    if (path.size() <= kPathLen) return true;
    logprintf(LogLevel::main, TXT(area_path_too_long), area.number, path.c_str());
    return pass_over(area);
}

// The download directory from the record: a trailing backslash added. A record
// without a directory text has no directory (never the root a lone backslash
// would name).
bool set_directory(AreaEntry& area, std::string text) {
    if (text.empty()) return pass_over(area);
    add_backslash(text);
    if (!path_fits(area, text)) return false;
    area.download_dir = std::move(text);
    return true;
}

bool set_area_file(AreaEntry& area, std::string path) {
    if (!path_fits(area, path)) return false;
    area.area_file = std::move(path);
    return true;
}

bool set_area_file_in_directory(AreaEntry& area) {
    return set_area_file(area, area.download_dir + "files.bbs");
}

void set_name(AreaEntry& area, std::string name) {
    if (name.size() > kAreaNameLen) name.resize(kAreaNameLen);
    area.name = std::move(name);
}

// The words of a QuickBBS line as "%s %u %s %s" reads them.
class WordScanner {
  public:
    explicit WordScanner(std::string_view text) : text_(text) {}

    bool word(std::string& out) {
        skip_white();
        if (pos_ >= text_.size()) return false;
        size_t start = pos_;
        while (pos_ < text_.size() && !is_white(text_[pos_])) ++pos_;
        out = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    // An unsigned 16-bit number: an optional sign, then digits; wraps as the
    // board program's 16-bit number does.
    bool number(uint16_t& out) {
        skip_white();
        uint32_t value = 0;
        const size_t used = scan_decimal(text_.substr(pos_), value);
        if (used == 0) return false;
        pos_ += used;
        out = static_cast<uint16_t>(value);
        return true;
    }

  private:
    void skip_white() {
        while (pos_ < text_.size() && is_white(text_[pos_])) ++pos_;
    }
    std::string_view text_;
    size_t pos_ = 0;
};

constexpr const char* kQuickListName = "flsearch.ctl";

// One line of "flsearch.ctl"; false at its end. An overlong line is cut and
// reported, its rest skipped.
bool read_list_line(AreaList& list, std::string& line) {
    if (!list.stream) return false;
    bool truncated = false;
    if (const dos::LineRead got = list.stream->read_line(line, kLineLen, truncated); !got) {
        if (got.failed()) end_unreadable(list, got.failure());
        return false;
    }
    // A line that fills the whole buffer counts as too long, its line feed or not.
    if (truncated || line.size() >= kLineLen) {
        logprintf(LogLevel::main, TXT(line_too_long), kQuickListName);
    }
    return true;
}

// The data path in "makewild.dat": the stored text without its last character, with a
// trailing backslash. Empty (reported) when the file is too short to hold it, its
// length is 0 or the path does not fit.
std::string read_wc3_data_path(const std::string& path) {
    if (path.size() > kPathLen) end_path_too_long(path);
    const MemoryBlock block = MemoryBlock::allocate(wc3::kSettingsSize);
    if (!block) {
        end_run(ExitLevel::error, format_text(TXT(out_of_memory), "open_area_cfgWC3x()"));
    }
    auto file = dos::DosFile::open(path, "rb", dos::ShareMode::deny_write);
    if (!file) end_list_unopened(BoardType::wc3, path, file.status());
    const dos::Result<size_t> read = read_full(*file, block.as<uint8_t>(), wc3::kSettingsSize);
    if (!read) end_run_file(ExitLevel::error, TXT(cant_read), path, read.status());
    dos::set_aside(file->close(), "only read");
    const size_t got = *read;

    ByteView settings(block.as<uint8_t>(), got);
    const size_t length = settings.u8(wc3::kDataPath);
    std::string data_path;
    if (got > wc3::kDataPath && length != 0 && got >= wc3::kDataPath + 1 + length) {
        data_path = settings.pascal_text(wc3::kDataPath, length);
        if (data_path.size() > length - 1) data_path.resize(length - 1);
    }
    if (data_path.empty()) {
        logtext(LogLevel::main, path_text(TXT(no_data_path), path));
        return {};
    }
    add_backslash(data_path);
    if (data_path.size() > kPathLen) {
        logprintf(LogLevel::main, TXT(list_path_too_long), data_path.c_str());
        return {};
    }
    return data_path;
}

}  // namespace

const char* board_type_name(BoardType board) {
    static const char* const kNames[] = {
        "", "SuperBBS", "QuickBBS", "ProBoard", "Remote Access", "RoboBBS", "WME", "WC3.x"};
    const int type = board_number(board);
    return type >= 1 && type <= 7 ? kNames[type] : "";
}

namespace {

// ---- Openers ----
// Each opens its board's list as open_area_list describes.

unsigned open_area_cfgSBBS(AreaList& list, std::string& path, AreaEntry&, const Config&) {
    return open_record_list(list, path, sbbs::kList);
}

unsigned open_area_cfgQBBS(AreaList& list, std::string& path, AreaEntry&, const Config&) {
    path += kQuickListName;
    open_list(list, BoardType::quickbbs, path, "rt", dos::ShareMode::deny_write);
    // Every line counts, empty ones too; a last line without its line feed is a line.
    unsigned count = 0;
    int c, last = '\n';
    while ((c = list.stream->get_char()) != EOF) {
        if (c == '\n') ++count;
        last = c;
    }
    if (!list.stream->eof()) end_unreadable(list, list.stream->failure());
    if (last != '\n') ++count;
    rewind_list(list, 0);
    return count;
}

unsigned open_area_cfgPB(AreaList& list, std::string& path, AreaEntry&, const Config&) {
    return open_record_list(list, path, pb::kList);
}

unsigned open_area_cfgRA(AreaList& list, std::string& path, AreaEntry&, const Config&) {
    return open_record_list(list, path, ra::kList);
}

unsigned open_area_cfgRBBS(AreaList& list, std::string& path, AreaEntry&, const Config&) {
    return open_record_list(list, path, rbbs::kList);
}

unsigned open_area_cfgWME(AreaList& list, std::string& path, AreaEntry&, const Config&) {
    return open_record_list(list, path, wme::kList);
}

// WC3.x builds its paths in the area-file field; its list may be held by another node
// and is waited for. Every record counts, also those without an area.
unsigned open_area_cfgWC3x(AreaList& list, std::string& path, AreaEntry& area, const Config&) {
    close_area_list(list);
    area.area_file = path + "makewild.dat";
    list.wc3_data_path = read_wc3_data_path(area.area_file);
    area.area_file = path + wc3::kList.name;
    open_list(list, wc3::kList.type, area.area_file, "rb", wc3::kList.share, true);
    return count_records(list, wc3::kList.record_size, kCountAll, 0);
}

// The files.N rule: with EXTRALISTPATH set and no extra area file written, an
// existing EXTRALISTPATH "files.<number>" is the area file (a separate list);
// otherwise "files.bbs" in the download directory. False when the area is to be
// passed over (a path too long, reported; the directory is then empty).
bool extra_list_name(AreaEntry& area, const Config& cfg) {
    const MaintCfg& maint = cfg.maint_cfg;
    // With an extra area file the files in EXTRALISTPATH are the run's own output.
    if (!maint.extra_list_path.empty() && maint.extra_area_file_type == BoardType::none) {
        std::string separate = maint.extra_list_path + "files." + std::to_string(area.number);
        if (!path_fits(area, separate)) return false;
        if (dos::path_exists(separate)) {
            area.area_file = std::move(separate);
            area.kind = 1;
            return true;
        }
    }
    return set_area_file_in_directory(area);
}

// ---- Record readers ----
// Each reads one record as read_area_record describes.

int read_area_cfgSBBS(AreaList& list, AreaEntry& area, const Config&) {
    return read_list_record(list, sbbs::kList, [&area](const ByteView& record) {
        set_name(area, record.pascal_text(sbbs::kName, sbbs::kNameRoom));
        area.level = record.u16(sbbs::kLevel);
        area.second_number = record.u8(sbbs::kSecondNumber);
        if (!set_directory(area, record.pascal_text(sbbs::kDirectory, sbbs::kDirectoryRoom))) {
            return;
        }
        // A named list ("*" means none) lies apart from the files.
        std::string list_file = record.pascal_text(sbbs::kAreaFile, sbbs::kAreaFileRoom);
        if (!list_file.empty() && list_file[0] != '*') {
            if (set_area_file(area, std::move(list_file))) area.kind = 1;
        } else {
            set_area_file_in_directory(area);
        }
    });
}

int read_area_cfgQBBS(AreaList& list, AreaEntry& area, const Config& cfg) {
    std::string line;
    do {
        if (!read_list_line(list, line)) return kAreaListEnd;
        trim(line);
    } while (line.empty());

    // "directory level name areafile": scanning stops at the first word that is
    // missing or, for the level, not a number; the rest keeps its reset value.
    WordScanner scan(line);
    std::string directory, name, area_file;
    uint16_t level = 0;
    bool have_name = false, have_area_file = false;
    scan.word(directory);
    if (scan.number(level)) {
        area.level = level;
        have_name = scan.word(name);
        if (have_name) have_area_file = scan.word(area_file);
    }

    if (have_name) {
        replace_char(name, '_', ' ');
        set_name(area, std::move(name));
    } else {
        set_name(area, format_text(TXT(area_tag_missing), area.number));
    }
    if (!set_directory(area, std::move(directory))) return kAreaRecordRead;
    if (have_area_file) {
        set_area_file(area, std::move(area_file));
    } else {
        extra_list_name(area, cfg);
    }
    return kAreaRecordRead;
}

int read_area_cfgPB(AreaList& list, AreaEntry& area, const Config&) {
    return read_list_record(list, pb::kList, [&area](const ByteView& record) {
        set_name(area, record.zero_text(pb::kName, pb::kNameSize));
        area.level = record.u16(pb::kLevel);
        area.kind = record.u8(pb::kSeparateList);
        if (!set_directory(area, record.zero_text(pb::kDirectory, pb::kDirectorySize))) return;
        set_area_file(area, record.zero_text(pb::kAreaFile, pb::kAreaFileSize));
    });
}

int read_area_cfgRA(AreaList& list, AreaEntry& area, const Config& cfg) {
    return read_list_record(list, ra::kList, [&area, &cfg](const ByteView& record) {
        set_name(area, record.pascal_text(ra::kName, ra::kNameRoom));
        area.level = record.u16(ra::kLevel);
        area.second_number = 0;
        if (!set_directory(area, record.pascal_text(ra::kDirectory, ra::kDirectoryRoom))) return;
        extra_list_name(area, cfg);
    });
}

// The name of a RoboBBS area's separate list, "files." and the suffix, as DOS makes
// it: the suffix is cut to an extension of three characters, and an empty one leaves
// "files". A suffix that holds anything but file-name characters (a separator, a
// drive, "..") could lead elsewhere and names nothing.
bool list_file_name(std::string_view suffix, std::string& name) {
    constexpr size_t kExtensionLen = 3;
    name = "files";
    if (suffix.empty()) return true;
    for (char c : suffix) {
        if (!is_name_char(static_cast<unsigned char>(c))) return false;
    }
    name += '.';
    name += suffix.substr(0, kExtensionLen);
    return true;
}

int read_area_cfgRBBS(AreaList& list, AreaEntry& area, const Config& cfg) {
    return read_list_record(list, rbbs::kList, [&area, &cfg](const ByteView& record) {
        set_name(area, record.pascal_text(rbbs::kName, rbbs::kNameRoom));
        area.level = record.u8(rbbs::kLevel);
        std::string directory = record.pascal_text(rbbs::kDirectory, rbbs::kDirectoryRoom);
        // "dir;SUF": the area's list is "files.SUF" in EXTRALISTPATH, apart from the files.
        size_t semicolon = directory.find(';');
        if (semicolon == std::string::npos) {
            if (set_directory(area, std::move(directory))) set_area_file_in_directory(area);
            return;
        }
        std::string suffix = directory.substr(semicolon + 1);
        directory.resize(semicolon);
        if (!set_directory(area, std::move(directory))) return;
        std::string name;
        if (!list_file_name(suffix, name)) {
            logprintf(LogLevel::main, TXT(area_bad_suffix), area.number, suffix.c_str());
            pass_over(area);
            return;
        }
        if (set_area_file(area, cfg.maint_cfg.extra_list_path + name)) area.kind = 1;
    });
}

int read_area_cfgWME(AreaList& list, AreaEntry& area, const Config& cfg) {
    return read_list_record(list, wme::kList, [&area, &cfg](const ByteView& record) {
        set_name(area, record.zero_text(wme::kName, wme::kNameSize));
        area.level = record.u16(wme::kLevel);
        if (!set_directory(area, record.zero_text(wme::kDirectory, wme::kDirectorySize))) return;
        set_area_file(area,
                      cfg.maint_cfg.extra_list_path + "filearea." + std::to_string(area.number));
    });
}

int read_area_cfgWC3x(AreaList& list, AreaEntry& area, const Config& cfg) {
    return read_list_record(list, wc3::kList, [&list, &area, &cfg](const ByteView& record) {
        set_name(area, record.pascal_text(wc3::kName, wc3::kNameRoom));
        if (!set_directory(area, record.pascal_text(wc3::kDirectory, wc3::kDirectoryRoom))) return;
        if (board_profile(cfg).area_file.form != AreaFileForm::wc3_database) {
            set_area_file_in_directory(area);
        } else if (list.wc3_data_path.empty()) {
            // The file database all areas share cannot be found (reported by the opener).
            pass_over(area);
        } else {
            set_area_file(area, list.wc3_data_path + "allfiles.dat");
        }
    });
}

// ---- The list of a board type ----

struct BoardList {
    unsigned (*open)(AreaList&, std::string&, AreaEntry&, const Config&);
    int (*read)(AreaList&, AreaEntry&, const Config&);
};

const BoardList* board_list(BoardType board) {
    const int type = board_number(board);
    static const BoardList kLists[] = {
        {open_area_cfgSBBS, read_area_cfgSBBS}, {open_area_cfgQBBS, read_area_cfgQBBS},
        {open_area_cfgPB, read_area_cfgPB},     {open_area_cfgRA, read_area_cfgRA},
        {open_area_cfgRBBS, read_area_cfgRBBS}, {open_area_cfgWME, read_area_cfgWME},
        {open_area_cfgWC3x, read_area_cfgWC3x},
    };
    return type >= 1 && type <= 7 ? &kLists[type - 1] : nullptr;
}

}  // namespace

unsigned open_area_list(AreaList& list, BoardType type, std::string& path, AreaEntry& area,
                        const Config& cfg) {
    const BoardList* board = board_list(type);
    if (!board) {
        close_area_list(list);
        return 0;
    }
    return board->open(list, path, area, cfg);
}

int read_area_record(AreaList& list, AreaEntry& area, const Config& cfg) {
    const BoardList* board = board_list(list.type);
    if (!board || !list.stream) return kAreaListEnd;
    return board->read(list, area, cfg);
}

void close_area_list(AreaList& list) {
    if (list.stream) dos::set_aside(list.stream->close(), "only read");
    list.stream.reset();
    list.type = BoardType::none;
    list.path.clear();
}

// ---- Area-file rules ----

bool area_file_for_bbstype(AreaEntry& area, BoardType bbs_type, BoardType arealist_type,
                           const Config& cfg) {
    switch (area_file_naming(bbs_type)) {
        case AreaFileNaming::download_dir:
            // A list of a board that keeps its area files so names them already.
            if (area_file_naming(arealist_type) == AreaFileNaming::download_dir) return true;
            return set_area_file_in_directory(area);
        case AreaFileNaming::numbered_list:
            return extra_list_name(area, cfg);
        case AreaFileNaming::numbered_records:
            return set_area_file(
                area, cfg.system_cfg.arealist_path + "filearea." + std::to_string(area.number));
        case AreaFileNaming::as_listed:
            break;
    }
    return true;
}

}  // namespace kavrin
