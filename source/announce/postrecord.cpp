// The posting record.
//
// Lines of the record, each a letter, a blank and its value:
//   K key               a file an earlier run's message carried (settled)
//   P key               a file of this run's announcement
//   C -                 a message of this run was posted: the P files are carried
//   B kind position path  a posting under way, and where its base stood before it
//   N parts             the messages the posting under way writes (one when missing)
// The record is replaced as a whole (written beside it, flushed, renamed) at every
// step, so a run that ends anywhere leaves the record of the step before or after.
#include "announce/postrecord.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "announce/oldfiles.h"
#include "files/filemove.h"
#include "msgbase/messagebase.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/runend.h"
#include "text/textedit.h"
#include "text/textformat.h"
#include "text/valuescan.h"

namespace kavrin {
namespace {

constexpr size_t kKeyLen = 12;
constexpr size_t kRecordLine = 255;
constexpr char kSettled = 'K';
constexpr char kPending = 'P';
constexpr char kCarried = 'C';
constexpr char kUnderWay = 'B';
constexpr char kParts = 'N';
// The kinds of a posting under way.
constexpr char kHudson = 'H';
constexpr char kMsgDir = 'M';
constexpr char kSquish = 'S';
constexpr char kTextMessage = 'T';

struct PostingRecord {
    std::vector<std::string> settled;  // sorted keys carried by earlier runs
    std::vector<bool> honoured;        // per settled key: a read area's file took it
    std::vector<std::string> pending;  // this run's keys
    bool keeping = false;              // this run writes a record
    bool carried = false;              // a posting of this run was made
    std::string under_way;             // "kind position path" of the posting under way
    unsigned parts = 1;                // the messages the posting under way writes
};

PostingRecord& record() {
    static PostingRecord r;
    return r;
}

// The letter of a message base's kind in the record, and the kind of a letter.
char letter_of(Section kind) {
    switch (kind) {
        case Section::echomail:
            return kHudson;
        case Section::netmail:
            return kMsgDir;
        case Section::squish:
            return kSquish;
        default:
            return kTextMessage;
    }
}
Section kind_of(char letter) {
    switch (letter) {
        case kHudson:
            return Section::echomail;
        case kMsgDir:
            return Section::netmail;
        case kSquish:
            return Section::squish;
        default:
            return Section::unknown;
    }
}

// Whether the posting a dead run had under way was made: its base went past the
// position it had before by all of its `parts` messages (the announcement text was
// moved away). A message cut off between its parts was not made: its files go out
// again whole.
bool posting_was_made(const std::string& under_way, unsigned parts) {
    if (under_way.size() < 3) return false;
    const char kind = under_way[0];
    size_t at = 2;
    uint64_t position = 0;
    while (at < under_way.size() && under_way[at] >= '0' && under_way[at] <= '9')
        position = position * 10 + uint64_t(under_way[at++] - '0');
    if (at >= under_way.size()) return false;
    const std::string path = under_way.substr(at + 1);
    if (kind == kTextMessage) return !dos::path_exists(path);
    const std::unique_ptr<MessageBase> base = message_base(kind_of(kind), path);
    // A kind this program does not write stands at whether its path exists.
    const uint64_t now = base ? base->position() : dos::path_exists(path) ? 1 : 0;
    return now >= position + uint64_t(parts) * (base ? base->message_step() : 1);
}

void write_record(const Config& cfg) {
    const PostingRecord& r = record();
    const std::string path = posting_record_path(cfg);
    std::string text;
    for (const std::string& key : r.settled) text += std::string(1, kSettled) + " " + key + "\n";
    for (const std::string& key : r.pending) text += std::string(1, kPending) + " " + key + "\n";
    if (r.carried) text += std::string(1, kCarried) + " -\n";
    if (!r.under_way.empty()) {
        text += std::string(1, kUnderWay) + " " + r.under_way + "\n";
        text += format_text("%c %u\n", kParts, r.parts);
    }
    auto out = dos::ReplaceFile::open(path, "wt");
    if (!out) end_run_file(ExitLevel::error, TXT(cant_open), path, out.status());
    dos::Status written = out->file().write_text(text);
    if (written) written = out->commit();
    if (!written) end_run_file(ExitLevel::error, TXT(cant_write), path, written);
}

// A posting is under way: `letter` its kind, `position` where its base stands before it.
void note_under_way(const Config& cfg, char letter, uint64_t position, const std::string& path) {
    PostingRecord& r = record();
    r.parts = 1;
    r.under_way =
        format_text("%c %llu %s", letter, static_cast<unsigned long long>(position), path.c_str());
    write_record(cfg);
}

void settle(std::vector<std::string>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

}  // namespace

std::string posting_record_path(const Config& cfg) {
    std::string path = cfg.announce_cfg.list_file;
    const size_t name_at = path.find_last_of("\\/:") + 1;
    const size_t dot = path.find('.', name_at);
    if (dot != std::string::npos) path.resize(dot);
    return path + ".pst";
}

void read_posting_record(const Config& cfg) {
    PostingRecord& r = record();
    r = PostingRecord();
    if (cfg.announce_cfg.list_file.empty()) return;
    const std::string path = posting_record_path(cfg);
    if (!dos::path_exists(path)) return;
    auto in = dos::DosFile::open(path, "rt", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!in) end_run_file(ExitLevel::error, TXT(cant_open), path, in.status());
    std::vector<std::string> pending;
    bool carried = false;
    std::string under_way;
    unsigned parts = 1;
    std::string line;
    bool truncated = false;
    while (in->read_line(line, kRecordLine, truncated)) {
        if (line.size() < 3 || line[1] != ' ') continue;
        const std::string value = line.substr(2);
        switch (line[0]) {
            case kSettled:
                if (value.size() == kKeyLen) r.settled.push_back(value);
                break;
            case kPending:
                if (value.size() == kKeyLen) pending.push_back(value);
                break;
            case kCarried:
                carried = true;
                break;
            case kUnderWay:
                under_way = value;
                break;
            case kParts: {
                long read = 0;
                if (scan_number(value, read) && read > 1 && read <= long(UINT32_MAX))
                    parts = unsigned(read);
                break;
            }
            default:
                break;
        }
    }
    static_cast<void>(in->close());  // only read
    if (carried || (!under_way.empty() && posting_was_made(under_way, parts)))
        r.settled.insert(r.settled.end(), pending.begin(), pending.end());
    settle(r.settled);
    if (!r.settled.empty())
        logprintf(LogLevel::detail, TXT(posted_before), unsigned(r.settled.size()), path.c_str());
}

bool carried_before(const char* key, size_t key_length) {
    const std::vector<std::string>& keys = record().settled;
    const std::string_view probe(key, std::min(std::strlen(key), key_length));
    auto at = std::lower_bound(keys.begin(), keys.end(), probe,
                               [key_length](const std::string& a, std::string_view b) {
                                   return std::string_view(a).substr(0, key_length) < b;
                               });
    if (at == keys.end() || std::string_view(*at).substr(0, key_length) != probe) return false;
    std::vector<bool>& honoured = record().honoured;
    honoured.resize(keys.size());
    honoured[size_t(at - keys.begin())] = true;
    return true;
}

void start_postings(const Config& cfg, const RunState& run) {
    PostingRecord& r = record();
    if (!cfg.announce_cfg.update_list || cfg.announce_cfg.list_file.empty()) return;
    auto in = dos::DosFile::open(announced_path(run), "rt", dos::ShareMode::deny_write);
    if (!in) return;  // nothing was announced
    std::string line;
    bool truncated = false;
    while (in->read_line(line, kRecordLine, truncated)) {
        trim(line);
        if (!line.empty()) r.pending.push_back(announced_name_key(line));
    }
    static_cast<void>(in->close());  // only read
    settle(r.pending);
    r.keeping = true;
    write_record(cfg);
}

void begin_posting(const Config& cfg, const MessageBase& base) {
    PostingRecord& r = record();
    if (!r.keeping || r.carried) return;
    note_under_way(cfg, letter_of(base.kind()), base.position(), base.where());
}

void begin_text_posting(const Config& cfg, const std::string& text_path) {
    PostingRecord& r = record();
    if (!r.keeping || r.carried) return;
    // The text message stands at 1 while the announcement text waits to be moved.
    note_under_way(cfg, kTextMessage, dos::path_exists(text_path) ? 1 : 0, text_path);
}

void posting_parts(const Config& cfg, unsigned parts) {
    PostingRecord& r = record();
    if (!r.keeping || r.carried || r.under_way.empty() || parts == r.parts) return;
    r.parts = parts;
    write_record(cfg);
}

void end_posting(const Config& cfg, bool posted) {
    PostingRecord& r = record();
    if (!r.keeping || r.carried) return;
    r.under_way.clear();
    r.carried = posted;
    write_record(cfg);
}

void drop_posting_record(const Config& cfg, bool areas_unread) {
    if (cfg.announce_cfg.list_file.empty()) return;
    PostingRecord& r = record();
    if (areas_unread) {
        // The files an earlier run carried in an area this run did not read are not in
        // the list yet: their keys stay on record until a run reads their area.
        r.honoured.resize(r.settled.size());
        std::vector<std::string> waiting;
        for (size_t i = 0; i < r.settled.size(); ++i) {
            if (!r.honoured[i]) waiting.push_back(r.settled[i]);
        }
        if (!waiting.empty()) {
            PostingRecord kept;
            kept.settled = std::move(waiting);
            r = std::move(kept);
            write_record(cfg);
            r = PostingRecord();
            return;
        }
    }
    const std::string path = posting_record_path(cfg);
    if (const dos::Status removed = remove_if_present(path); !removed)
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), path, removed));
    record() = PostingRecord();
}

}  // namespace kavrin
