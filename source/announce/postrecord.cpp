// The posting ledger and its record.
//
// Lines of the record, each a letter, a blank and its values:
//   K key                     a file an earlier run's message carried (settled)
//   P key                     a file of this run's announcement
//   T n                       this run's announcement text, saved as number n
//   O n kind number base      a posting owed: text n into definition `number` of `kind`
//   U n kind number base      a posting under way (the same values), followed by
//   M parts serial count size... bytes
//                             where its base stood before it: the sizes, and the bytes
//                             of a record the posting rewrites (hex digits, "-" none)
//   S length:checksum...      the texts of its parts, in order, over as many lines as
//                             they take (checksum in hex digits); records of earlier
//                             versions have none
//   D n kind number base      a posting of this run made
//   W n kind number base      an owed text message that the text message under way
//                             carries (made with it, owed again without it)
// `kind` is M (a *.MSG directory), H (the Hudson base), S (a Squish area) or T (the
// text message), `base` the rest of the line. Text number 0 is no saved text: such a
// posting is never owed (one under way is only taken back). Each base has at most one
// posting under way: a posting whose take-back failed stays under way, with its mark,
// until a later run takes it back. The mark of a text message under way is its length
// and checksum: it was moved into place when MSGNAME holds those bytes. Records of
// earlier versions hold "C -" (a posting of the run was made) and lines B and N, which
// are passed over.
// The record is replaced as a whole (written beside it, flushed, renamed) at every
// step, so a run that ends anywhere leaves the record of the step before or after.
#include "announce/postrecord.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "announce/oldfiles.h"
#include "files/filemove.h"
#include "model/checksum.h"
#include "msgbase/messagebase.h"
#include "platform/dirscan.h"
#include "platform/doserr.h"
#include "platform/dosfile.h"
#include "platform/dosfs.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

constexpr size_t kKeyLen = 12;
constexpr size_t kRecordLine = 4095;
constexpr size_t kAnnouncedLine = 255;
constexpr unsigned kMaxTexts = 999;        // saved texts: extensions 001 to 999
constexpr unsigned kMaxNumber = 0xFFFF;    // definition numbers and parts
constexpr size_t kMaxMarkSizes = 8;        // sizes of a mark
constexpr size_t kMaxMarkBytes = 1024;     // bytes of a mark (msginfo.bbs: at most 812)
constexpr size_t kPartTextsPerLine = 100;  // part texts on one line S
constexpr uint64_t kMaxSize = 1ull << 53;  // a file size or number of a mark
constexpr size_t kCopyBlock = 4096;
constexpr size_t kNone = SIZE_MAX;

constexpr char kSettled = 'K';
constexpr char kPending = 'P';
constexpr char kOwnText = 'T';
constexpr char kOwed = 'O';
constexpr char kUnderWay = 'U';
constexpr char kMark = 'M';
constexpr char kPartTexts = 'S';
constexpr char kDone = 'D';
constexpr char kWithText = 'W';
constexpr char kOlderCarried = 'C';
constexpr char kOlderUnderWay = 'B';
constexpr char kOlderParts = 'N';

// A text message owed that the text message under way carries is `carried`: made with
// it, owed again without it.
enum class Standing { owed, under_way, done, carried, dropped };

struct Entry {
    PostingTarget target;
    unsigned text = 0;  // the saved text; 0 none
    Standing standing = Standing::owed;
    bool own = false;                 // this run's announcement
    std::optional<PostingMark> mark;  // where its base stood, while under way
};

// A value kept in the record as a letter.
template <typename Value>
struct Lettered {
    Value value;
    char letter;
};
// The kinds of a posting, and the standings a line of the record gives it (a dropped
// posting leaves the record).
constexpr Lettered<Section> kKinds[] = {{Section::netmail, 'M'},
                                        {Section::echomail, 'H'},
                                        {Section::squish, 'S'},
                                        {Section::announce, 'T'}};
constexpr Lettered<Standing> kStandings[] = {{Standing::owed, kOwed},
                                             {Standing::under_way, kUnderWay},
                                             {Standing::done, kDone},
                                             {Standing::carried, kWithText}};

template <typename Value, size_t N>
char letter_of(const Lettered<Value> (&table)[N], Value value) {
    for (const Lettered<Value>& entry : table) {
        if (entry.value == value) return entry.letter;
    }
    return '?';
}
template <typename Value, size_t N>
bool value_of(const Lettered<Value> (&table)[N], char letter, Value& value) {
    for (const Lettered<Value>& entry : table) {
        if (entry.letter == letter) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// The record's path without its extension.
std::string record_stem(const Config& cfg) {
    std::string path = cfg.announce_cfg.list_file;
    const size_t name_at = path.find_last_of("\\/:") + 1;
    const size_t dot = path.find('.', name_at);
    if (dot != std::string::npos) path.resize(dot);
    return path;
}

// The next word of `rest` up to a blank (the blank is passed).
std::string_view next_word(std::string_view& rest) {
    const size_t blank = rest.find(' ');
    const std::string_view word = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    return word;
}

// A decimal number of at most `most`.
bool number_of(std::string_view text, uint64_t most, uint64_t& value) {
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    return value <= most;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string hex_of(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    if (bytes.empty()) return "-";
    std::string text;
    for (char c : bytes) {
        text += kDigits[uint8_t(c) >> 4];
        text += kDigits[uint8_t(c) & 0x0F];
    }
    return text;
}

bool bytes_of(std::string_view text, std::string& bytes) {
    bytes.clear();
    if (text == "-") return true;
    if (text.empty() || text.size() % 2 != 0 || text.size() > 2 * kMaxMarkBytes) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hex_digit(text[i]), low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes += char(high << 4 | low);
    }
    return true;
}

// What the record of an earlier run holds.
struct Found {
    std::vector<std::string> settled, pending;
    unsigned own_text = 0;
    bool carried = false;  // an older record's "C": a posting of that run was made
    std::vector<Entry> entries;
};

// The line "letter n kind number base" of the lines O, U and D.
bool entry_of(std::string_view line, Entry& entry) {
    uint64_t text = 0, number = 0;
    std::string_view rest = line.substr(2);
    const std::string_view text_word = next_word(rest);
    const std::string_view kind_word = next_word(rest);
    const std::string_view number_word = next_word(rest);
    if (!value_of(kStandings, line[0], entry.standing) || !number_of(text_word, kMaxTexts, text) ||
        kind_word.size() != 1 || !value_of(kKinds, kind_word[0], entry.target.kind) ||
        !number_of(number_word, kMaxNumber, number) || rest.empty())
        return false;
    entry.text = unsigned(text);
    entry.target.number = unsigned(number);
    entry.target.base = std::string(rest);
    return true;
}

// "parts serial count size... bytes" of the line M.
bool mark_of(std::string_view rest, PostingMark& mark) {
    uint64_t parts = 0, serial = 0, count = 0;
    if (!number_of(next_word(rest), kMaxNumber, parts) || parts == 0 ||
        !number_of(next_word(rest), UINT32_MAX, serial) ||
        !number_of(next_word(rest), kMaxMarkSizes, count))
        return false;
    mark.parts = unsigned(parts);
    mark.serial = uint32_t(serial);
    mark.sizes.clear();
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t size = 0;
        if (!number_of(next_word(rest), kMaxSize, size)) return false;
        mark.sizes.push_back(int64_t(size));
    }
    const std::string_view bytes = next_word(rest);
    return rest.empty() && bytes_of(bytes, mark.bytes);
}

// "length:checksum..." of the line S, added to `texts`; false past `parts` texts.
bool part_texts_of(std::string_view rest, unsigned parts, std::vector<PartText>& texts) {
    if (rest.empty()) return false;
    while (!rest.empty()) {
        const std::string_view word = next_word(rest);
        const size_t colon = word.find(':');
        const std::string_view sum =
            colon == std::string_view::npos ? std::string_view() : word.substr(colon + 1);
        uint64_t length = 0;
        uint32_t checksum = 0;
        if (texts.size() >= parts || !number_of(word.substr(0, colon), UINT32_MAX, length) ||
            sum.empty() || sum.size() > 8)
            return false;
        for (char c : sum) {
            const int digit = hex_digit(c);
            if (digit < 0) return false;
            checksum = checksum << 4 | uint32_t(digit);
        }
        texts.push_back({uint32_t(length), checksum});
    }
    return true;
}

// One line of the record; false when it is no line of a record.
bool take_line(std::string_view line, Found& found) {
    if (line.empty()) return true;
    if (line.size() < 3 || line[1] != ' ') return false;
    const std::string_view value = line.substr(2);
    switch (line[0]) {
        case kSettled:
        case kPending:
            if (value.size() != kKeyLen) return false;
            (line[0] == kSettled ? found.settled : found.pending).emplace_back(value);
            return true;
        case kOwnText: {
            uint64_t text = 0;
            if (found.own_text != 0 || !number_of(value, kMaxTexts, text) || text == 0)
                return false;
            found.own_text = unsigned(text);
            return true;
        }
        case kOwed:
        case kUnderWay:
        case kDone:
        case kWithText: {
            Entry entry;
            if (!entry_of(line, entry)) return false;
            // A base has one posting under way at a time: none is posted into it while
            // a cut-off one waits to be taken back.
            if (entry.standing == Standing::under_way &&
                std::any_of(found.entries.begin(), found.entries.end(), [&entry](const Entry& e) {
                    return e.standing == Standing::under_way &&
                           e.target.kind == entry.target.kind && e.target.base == entry.target.base;
                }))
                return false;
            found.entries.push_back(std::move(entry));
            return true;
        }
        case kMark: {
            // The mark follows the line of its posting, and a posting has one.
            if (found.entries.empty()) return false;
            Entry& entry = found.entries.back();
            if (entry.standing != Standing::under_way || entry.mark) return false;
            PostingMark mark;
            if (!mark_of(value, mark)) return false;
            entry.mark = std::move(mark);
            return true;
        }
        case kPartTexts: {
            // The texts follow the mark of a posting into a message base.
            if (found.entries.empty() || !found.entries.back().mark ||
                found.entries.back().target.kind == Section::announce)
                return false;
            PostingMark& mark = *found.entries.back().mark;
            return part_texts_of(value, mark.parts, mark.texts);
        }
        case kOlderCarried:
            found.carried = true;
            return true;
        case kOlderUnderWay:
        case kOlderParts:
            return true;
        default:
            return false;
    }
}

// A record the run does not act on: why, and what the run does instead.
bool refused(const std::string& why, const std::string& path) {
    log_and_notify(why);
    log_and_notify(path_text(TXT(record_left), path));
    return false;
}

// Reads the record at `path` into `found`; false (reported) when it cannot be read or
// holds a line that is none of a record.
bool read_record(const std::string& path, Found& found) {
    auto in = dos::DosFile::open(path, "rt", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!in) return refused(file_error_text(TXT(cant_open), path, in.status()), path);
    std::string line;
    bool truncated = false;
    unsigned number = 0;
    while (in->read_line(line, kRecordLine, truncated)) {
        ++number;
        if (truncated || in->line_held_nul() || !take_line(line, found)) {
            return refused(
                with_host_path(format_text(TXT(record_bad_line), shown_path(path).c_str(), number),
                               path),
                path);
        }
    }
    // A read that failed is no end of the record.
    if (in->error()) return refused(file_error_text(TXT(cant_read), path, in->failure()), path);
    dos::set_aside(in->close(), "only read");
    return true;
}

void settle(std::vector<std::string>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

bool is_base(Section kind) {
    return kind == Section::netmail || kind == Section::echomail || kind == Section::squish;
}

}  // namespace

struct PostingLedger::State {
    std::string path;  // the record; empty without LISTFILE
    std::string stem;  // the record's path without its extension
    bool on_disk = false;
    // The record on disk was emptied in place of its removal, which failed.
    bool emptied = false;
    // The run's count of its files that could not be removed.
    unsigned* not_removed = nullptr;
    std::vector<std::string> settled;  // sorted keys carried by earlier runs
    std::vector<bool> honoured;        // per settled key: a read area's file took it
    std::vector<std::string> pending;  // this run's keys
    unsigned own_text = 0;             // this run's saved announcement text
    std::vector<Entry> entries;        // the postings, by their handle
    size_t current = kNone;            // the posting under way
    std::vector<unsigned> texts;       // saved texts this run knows of

    std::string text_path(unsigned text) const { return stem + format_text(".%03u", text); }

    // The saved texts beside the record: files (no link, no directory) named as the
    // record names them, its stem with the extension 001 to 999, none else. Nothing
    // owes one this run does not know of: it goes with the next write().
    void find_saved_texts() {
        const size_t name_at = stem.find_last_of("\\/:") + 1;
        const std::string_view name = std::string_view(stem).substr(name_at);
        dos::DirScan scan;
        for (dos::Status found = scan.first(stem + ".???", 0); found; found = scan.next()) {
            const dos::DirEntry& entry = scan.entry();
            const std::string_view host = entry.name;
            uint64_t text = 0;
            if (entry.is_symlink || host.size() != name.size() + 4 || host[name.size()] != '.' ||
                !equal_ignore_case(host.substr(0, name.size()), name) ||
                !number_of(host.substr(name.size() + 1), kMaxTexts, text) || text == 0)
                continue;
            if (std::find(texts.begin(), texts.end(), unsigned(text)) == texts.end())
                texts.push_back(unsigned(text));
        }
    }

    // A file of the record that could not be removed: reported, and counted for the
    // run's end.
    void not_removed_report(const std::string& file, const dos::Status& removed) const {
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), file, removed));
        if (not_removed) ++*not_removed;
    }

    // Replaces the record on disk by `text`; a failure ends the run.
    void replace_record(const std::string& text) const {
        auto out = dos::ReplaceFile::open(path, "wt");
        if (!out) end_run_file(ExitLevel::error, TXT(cant_open), path, out.status());
        dos::Status written = out->file().write_text(text);
        if (written) written = out->commit();
        if (!written) end_run_file(ExitLevel::error, TXT(cant_write), path, written);
    }

    // An owed posting whose saved text is gone or a link: reported, naming its base and
    // the text, and given up.
    void drop_without_text(Entry& e) const {
        const std::string text = text_path(e.text);
        log_and_notify(with_host_path(
            with_host_path(format_text(TXT(owed_text_missing), shown_path(e.target.base).c_str(),
                                       shown_path(text).c_str()),
                           e.target.base),
            text));
        e.standing = Standing::dropped;
    }

    // The first number no saved text has; 0 when all are taken.
    unsigned free_text() const {
        for (unsigned text = 1; text <= kMaxTexts; ++text) {
            if (std::find(texts.begin(), texts.end(), text) == texts.end()) return text;
        }
        return 0;
    }

    // Whether a posting of this run's announcement was made.
    bool own_made() const {
        return std::any_of(entries.begin(), entries.end(),
                           [](const Entry& e) { return e.own && e.standing == Standing::done; });
    }

    bool owes_text(unsigned text) const {
        if (text == 0) return false;
        if (text == own_text) return true;
        return std::any_of(entries.begin(), entries.end(), [text](const Entry& e) {
            return e.text == text &&
                   (e.standing == Standing::owed || e.standing == Standing::under_way ||
                    e.standing == Standing::carried);
        });
    }

    std::string lines() const {
        std::string text;
        for (const std::string& key : settled) text += std::string(1, kSettled) + " " + key + "\n";
        for (const std::string& key : pending) text += std::string(1, kPending) + " " + key + "\n";
        if (own_text != 0) text += format_text("%c %u\n", kOwnText, own_text);
        for (const Entry& e : entries) {
            // A dropped posting leaves the record, and so does one an earlier run made; one
            // without a saved text is never owed.
            if (e.standing == Standing::dropped || (e.standing == Standing::done && !e.own) ||
                (e.standing == Standing::owed && e.text == 0))
                continue;
            text += format_text("%c %u %c %u %s\n", letter_of(kStandings, e.standing), e.text,
                                letter_of(kKinds, e.target.kind), e.target.number,
                                e.target.base.c_str());
            if (e.mark) {
                const PostingMark& mark = *e.mark;
                text += format_text("%c %u %lu %u", kMark, mark.parts,
                                    static_cast<unsigned long>(mark.serial),
                                    unsigned(mark.sizes.size()));
                for (int64_t size : mark.sizes)
                    text += format_text(" %llu", static_cast<unsigned long long>(size));
                text += " " + hex_of(mark.bytes) + "\n";
                for (size_t i = 0; i < mark.texts.size(); ++i) {
                    if (i % kPartTextsPerLine == 0) text += kPartTexts;
                    text +=
                        format_text(" %lu:%08lx", static_cast<unsigned long>(mark.texts[i].length),
                                    static_cast<unsigned long>(mark.texts[i].checksum));
                    if (i % kPartTextsPerLine == kPartTextsPerLine - 1 ||
                        i + 1 == mark.texts.size())
                        text += "\n";
                }
            }
        }
        return text;
    }

    // The record as the ledger stands, or none when it holds nothing; then the saved
    // texts nothing owes any more go.
    void write() {
        if (path.empty()) return;
        const std::string text = lines();
        if (text.empty()) {
            if (on_disk && !emptied) {
                if (const dos::Status removed = remove_if_present(path); !removed) {
                    not_removed_report(path, removed);
                    // A record left behind says nothing: what it held is no longer so.
                    replace_record(text);
                    emptied = true;
                } else {
                    on_disk = false;
                }
            }
        } else {
            replace_record(text);
            on_disk = true;
            emptied = false;
        }
        // One that cannot be removed is found again by the next run.
        std::erase_if(texts, [this](unsigned text) {
            if (owes_text(text)) return false;
            const std::string saved = text_path(text);
            if (const dos::Status removed = remove_if_present(saved); !removed)
                not_removed_report(saved, removed);
            return true;
        });
    }

    // Copies this run's announcement text beside the record as number `text`.
    void save_text(const std::string& from, unsigned text) const {
        const std::string to = text_path(text);
        auto in = dos::DosFile::open(from, "rb", dos::ShareMode::deny_write);
        if (!in) end_run_file(ExitLevel::error, TXT(cant_open), from, in.status());
        auto out = dos::ReplaceFile::open(to, "wb");
        if (!out) end_run_file(ExitLevel::error, TXT(cant_open), to, out.status());
        std::string block(kCopyBlock, '\0');
        for (;;) {
            const dos::Result<size_t> n = in->read(block.data(), block.size());
            if (!n) end_run_file(ExitLevel::error, TXT(cant_read), from, n.status());
            if (*n == 0) break;
            if (out->file().write(block.data(), *n) != *n)
                end_run_file(ExitLevel::error, TXT(cant_write), to, out->file().failure());
        }
        dos::set_aside(in->close(), "only read");
        if (const dos::Status committed = out->commit(); !committed)
            end_run_file(ExitLevel::error, TXT(cant_write), to, committed);
    }

    // The keys of the names announced in this run (kept in the run's work directory).
    void read_announced(const RunState& run) {
        auto in = dos::DosFile::open(announced_path(run), "rt", dos::ShareMode::deny_write);
        if (!in) return;  // nothing was announced
        std::string line;
        bool truncated = false;
        while (in->read_line(line, kAnnouncedLine, truncated)) {
            trim(line);
            if (!line.empty()) pending.push_back(announced_name_key(line));
        }
        // A name list read in part would leave files out of the record.
        if (in->error())
            end_run_file(ExitLevel::error, TXT(cant_read), announced_path(run), in->failure());
        dos::set_aside(in->close(), "only read");
        settle(pending);
    }
};

PostingLedger::PostingLedger() : state_(std::make_unique<State>()) {}
PostingLedger::~PostingLedger() = default;

std::string posting_record_path(const Config& cfg) {
    return record_stem(cfg) + ".pst";
}

namespace {

// The bytes of the file `path`, into `bytes`: the failure of its open or read.
dos::Status read_text(const std::string& path, std::string& bytes) {
    bytes.clear();
    auto in = dos::DosFile::open(path, "rb", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!in) return in.status();
    if (const dos::Status read = in->read_rest(bytes); !read) return read;
    dos::set_aside(in->close(), "only read");
    return {};
}

// The mark of a text message: its length and its checksum, enough to tell the text
// message a run moved into place from another file there.
PostingMark text_mark(const std::string& bytes) {
    PostingMark mark;
    mark.parts = 1;
    mark.serial = text_checksum(bytes);
    mark.sizes = {int64_t(bytes.size())};
    return mark;
}

// Whether the text message under way `under_way` was moved into place before its run
// ended: MSGNAME holds the bytes its mark describes.
bool text_message_delivered(const Entry& under_way) {
    if (!under_way.mark || under_way.mark->sizes.size() != 1) return false;
    std::string delivered;
    if (!read_text(under_way.target.base, delivered)) return false;
    const PostingMark found = text_mark(delivered);
    return found.sizes == under_way.mark->sizes && found.serial == under_way.mark->serial;
}

}  // namespace

bool PostingLedger::read(const Config& cfg, RunState& run) {
    State& s = *state_;
    s = State();
    if (cfg.announce_cfg.list_file.empty()) return true;
    s.path = posting_record_path(cfg);
    s.stem = record_stem(cfg);
    s.not_removed = &run.run_files_left;
    // A link in the record's place is a record too: one that is refused.
    dos::FileStatus status;
    if (const dos::Status looked = dos::file_status(s.path, status, true);
        !looked &&
        (looked.is(dos::DosError::file_not_found) || looked.is(dos::DosError::path_not_found))) {
        // Without a record nothing owes a saved text: one left behind goes.
        s.find_saved_texts();
        s.write();
        return true;
    }
    Found found;
    if (!read_record(s.path, found)) return false;

    // Why the record is refused: a format naming the record and the file of a posting.
    auto refuse = [&s](const char* format, const Entry& e) {
        const std::string text = format_text(format, shown_path(s.path).c_str(),
                                             shown_path(e.target.base).c_str());
        return refused(with_host_path(with_host_path(text, s.path), e.target.base), s.path);
    };
    // The text message's file is MSGNAME: a line naming another file is no record of
    // this board's text message, and that file is never read.
    for (const Entry& e : found.entries) {
        if (e.target.kind == Section::announce && e.target.base != cfg.announce_cfg.msg_name)
            return refuse(TXT(record_other_text_file), e);
    }

    // Each posting an ended run had under way is taken back in the base its definition
    // names now, and only there: a record naming another path, or sizes its base's files
    // do not hold, is refused before anything is changed.
    struct TakeBack {
        Entry* entry;
        std::unique_ptr<MessageBase> base;
        fido_addr orig;  // the MSGID address of the definition's messages
    };
    std::vector<TakeBack> take_backs;
    for (Entry& e : found.entries) {
        if (e.standing != Standing::under_way || !e.mark || !is_base(e.target.kind)) continue;
        const Definition definition =
            read_definition(cfg, run.home_dir, e.target.kind, e.target.number);
        std::unique_ptr<MessageBase> base;
        if (definition.defined) base = definition_base(definition.cfg, e.target.kind);
        if (!base || base->where() != e.target.base) return refuse(TXT(record_unknown_base), e);
        if (!base->mark_fits(*e.mark)) return refuse(TXT(record_bad_mark), e);
        take_backs.push_back(
            {&e, std::move(base), message_definition(definition.cfg, e.target.kind)->orig_addr});
    }

    // A text message under way when its run ended was made once MSGNAME holds it: it
    // counts as made, and so do the owed text messages it carried (the record holds them
    // as carried by it).
    for (Entry& e : found.entries) {
        if (e.standing != Standing::under_way || e.target.kind != Section::announce) continue;
        if (!text_message_delivered(e)) continue;
        for (Entry& carried_one : found.entries) {
            if (carried_one.standing == Standing::carried) carried_one.standing = Standing::dropped;
        }
        e.standing = Standing::done;
    }

    s.on_disk = true;
    s.settled = std::move(found.settled);
    // The files of an ended run count as carried once one of its postings was made;
    // the bases it did not post into owe its text. With none made its files are new
    // again, and nothing is owed for it.
    const bool carried =
        found.carried || std::any_of(found.entries.begin(), found.entries.end(),
                                     [](const Entry& e) { return e.standing == Standing::done; });
    if (carried) s.settled.insert(s.settled.end(), found.pending.begin(), found.pending.end());
    settle(s.settled);
    if (found.own_text != 0) s.texts.push_back(found.own_text);
    // A record whose run wrote its old files list: no names and no text of its own.
    const bool finished = found.pending.empty() && found.own_text == 0;
    for (Entry& e : found.entries) {
        if (e.text != 0 && std::find(s.texts.begin(), s.texts.end(), e.text) == s.texts.end())
            s.texts.push_back(e.text);
        const Standing was = e.standing;
        if (was == Standing::dropped) continue;
        const bool owing =
            was != Standing::done && e.text != 0 && (e.text != found.own_text || carried);
        const auto back = std::find_if(take_backs.begin(), take_backs.end(),
                                       [&e](const TakeBack& t) { return t.entry == &e; });
        if (back != take_backs.end()) {
            if (const BaseStatus taken = back->base->take_back(*e.mark, back->orig); !taken) {
                // Tried again by the next run; nothing is posted there before.
                log_and_notify(taken.report());
                log_and_notify(path_text(TXT(take_back_waits), e.target.base));
                ++run.postings_failed;
                if (!owing) e.text = 0;
                continue;
            }
            logtext(LogLevel::detail, path_text(TXT(took_back), e.target.base));
        }
        e.mark.reset();
        e.standing = owing ? Standing::owed : Standing::dropped;
        if (e.standing == Standing::dropped) {
            // An owed posting without a saved text cannot be made: a line no run of this
            // program writes (an earlier version wrote one for the text message; it was
            // owed only when its run carried its files, or the old files list has them).
            if (was == Standing::owed && e.text == 0 && (carried || finished)) {
                log_and_notify(path_text(TXT(owed_text_none), e.target.base));
                ++run.postings_failed;
            }
            continue;
        }
        // A saved text that cannot be read is no announcement to post.
        if (!dos::DosFile::open(s.text_path(e.text), "rb", dos::ShareMode::deny_none,
                                dos::LinkRule::refuse)) {
            s.drop_without_text(e);
            ++run.postings_failed;
        }
    }
    std::erase_if(found.entries, [](const Entry& e) { return e.standing == Standing::dropped; });
    s.entries = std::move(found.entries);
    s.find_saved_texts();
    if (!s.settled.empty()) {
        logtext(LogLevel::detail,
                with_host_path(format_text(TXT(posted_before), unsigned(s.settled.size()),
                                           shown_path(s.path).c_str()),
                               s.path));
    }
    s.write();
    return true;
}

bool PostingLedger::carried_before(const char* key, size_t key_length) {
    State& s = *state_;
    const std::vector<std::string>& keys = s.settled;
    const std::string_view probe(key, std::min(std::strlen(key), key_length));
    auto at = std::lower_bound(keys.begin(), keys.end(), probe,
                               [key_length](const std::string& a, std::string_view b) {
                                   return std::string_view(a).substr(0, key_length) < b;
                               });
    if (at == keys.end() || std::string_view(*at).substr(0, key_length) != probe) return false;
    s.honoured.resize(keys.size());
    s.honoured[size_t(at - keys.begin())] = true;
    return true;
}

std::vector<size_t> PostingLedger::owed_where(Section kind) const {
    std::vector<size_t> postings;
    for (size_t i = 0; i < state_->entries.size(); ++i) {
        const Entry& e = state_->entries[i];
        if (!e.own && e.standing == Standing::owed &&
            (kind == Section::announce ? e.target.kind == kind : is_base(e.target.kind)))
            postings.push_back(i);
    }
    return postings;
}

std::vector<size_t> PostingLedger::owed() const {
    return owed_where(Section::unknown);
}

std::vector<size_t> PostingLedger::owed_text_messages() const {
    return owed_where(Section::announce);
}

bool PostingLedger::owes() const {
    return std::any_of(state_->entries.begin(), state_->entries.end(),
                       [](const Entry& e) { return !e.own && e.standing == Standing::owed; });
}

const PostingTarget& PostingLedger::target(size_t posting) const {
    return state_->entries.at(posting).target;
}

std::string PostingLedger::text_of(size_t posting) const {
    return state_->text_path(state_->entries.at(posting).text);
}

void PostingLedger::drop(size_t posting) {
    state_->entries.at(posting).standing = Standing::dropped;
    state_->write();
}

bool PostingLedger::awaits_take_back(Section kind, std::string_view where) const {
    const State& s = *state_;
    for (size_t i = 0; i < s.entries.size(); ++i) {
        const Entry& e = s.entries[i];
        if (i != s.current && e.standing == Standing::under_way && e.mark &&
            e.target.kind == kind && e.target.base == where)
            return true;
    }
    return false;
}

bool PostingLedger::on_record() const {
    return !state_->path.empty();
}

std::vector<size_t> PostingLedger::start(const Config& cfg, const RunState& run,
                                         const std::vector<PostingTarget>& own) {
    State& s = *state_;
    std::vector<size_t> handles;
    if (own.empty()) return handles;
    // Only a run that marks what it announced keeps its files and text on record: with
    // UPDATELIST off they are announced again by the next run anyway.
    const bool keeping = !s.path.empty() && cfg.announce_cfg.update_list;
    if (keeping) {
        s.read_announced(run);
        s.own_text = s.free_text();
        if (s.own_text != 0) {
            s.save_text(run.msg_text_name, s.own_text);
            s.texts.push_back(s.own_text);
        }
    }
    for (const PostingTarget& target : own) {
        Entry e;
        e.target = target;
        e.own = true;
        e.text = s.own_text;
        handles.push_back(s.entries.size());
        s.entries.push_back(std::move(e));
    }
    s.write();
    return handles;
}

void PostingLedger::begin(size_t posting) {
    state_->current = posting;
}

void PostingLedger::posting_starts(const PostingMark& mark) {
    State& s = *state_;
    if (s.current == kNone) return;
    Entry& e = s.entries.at(s.current);
    e.standing = Standing::under_way;
    e.mark = mark;
    s.write();
}

void PostingLedger::end(size_t posting, PostResult result) {
    State& s = *state_;
    Entry& e = s.entries.at(posting);
    // The owed text messages a text message carried are made with it, or owed again.
    for (Entry& carried : s.entries) {
        if (carried.standing == Standing::carried)
            carried.standing = result == PostResult::posted ? Standing::dropped : Standing::owed;
    }
    switch (result) {
        case PostResult::posted:
            e.mark.reset();
            e.standing = e.own ? Standing::done : Standing::dropped;
            break;
        case PostResult::failed:
            e.mark.reset();
            // One whose text is gone is given up, not owed again.
            if (e.standing != Standing::dropped) e.standing = Standing::owed;
            break;
        case PostResult::cut_off:
            // Its parts wait in the base for a take-back from its mark.
            e.standing = e.mark ? Standing::under_way : Standing::owed;
            break;
    }
    s.current = kNone;
    s.write();
}

dos::Result<PostingLedger::TextMessage> PostingLedger::text_message(
    size_t posting, const std::string& own_text, const std::string& msg_name) {
    State& s = *state_;
    TextMessage made;
    // The text message that goes on record: this run's own, else the first owed one
    // whose text could be read; the others owed are carried by it.
    size_t carrier = own_text.empty() ? kNone : posting;
    std::string text;
    for (size_t handle : owed_where(Section::announce)) {
        Entry& owed = s.entries[handle];
        const std::string path = s.text_path(owed.text);
        if (const dos::Status read = read_text(path, text); !read) {
            if (read.is(dos::DosError::file_not_found) || read.link_refused()) {
                // Gone or a link: no text of it to post, ever.
                s.drop_without_text(owed);
            } else {
                // A read that failed: owed still, tried again by the next run.
                log_and_notify(file_error_text(TXT(cant_read), path, read));
            }
            ++made.not_carried;
            continue;
        }
        made.bytes += text;
        ++made.carried;
        if (carrier == kNone)
            carrier = handle;
        else
            owed.standing = Standing::carried;
    }
    if (!own_text.empty()) {
        if (const dos::Status read = read_text(own_text, text); !read) return read;
        made.bytes += text;
        ++made.carried;
    }
    if (carrier == kNone) return made;
    show_control_bytes(made.bytes);
    made.posting = carrier;
    Entry& e = s.entries.at(carrier);
    e.standing = Standing::under_way;
    e.mark = text_mark(made.bytes);
    e.target.base = msg_name;
    s.current = carrier;
    s.write();
    return made;
}

bool PostingLedger::carried() const {
    // Each of this run's postings has ended: one still owed or cut off failed.
    const State& s = *state_;
    return s.own_made() || std::none_of(s.entries.begin(), s.entries.end(), [](const Entry& e) {
               return e.own && (e.standing == Standing::owed || e.standing == Standing::under_way);
           });
}

void PostingLedger::finish(bool areas_unread) {
    State& s = *state_;
    if (s.path.empty()) return;
    s.pending.clear();
    const bool made = s.own_made();
    for (Entry& e : s.entries) {
        if (!e.own) continue;
        e.own = false;
        // A posting cut off in its base stays for its take-back; it is owed after it
        // only when another posting of the run was made.
        if (e.standing == Standing::under_way) {
            if (!made) e.text = 0;
            continue;
        }
        // The bases this run did not post into owe its text once another took it.
        if (e.standing == Standing::done || e.text == 0 || !made) e.standing = Standing::dropped;
    }
    std::erase_if(s.entries, [](const Entry& e) { return e.standing == Standing::dropped; });
    s.own_text = 0;
    if (areas_unread) {
        // The files an earlier run carried in an area this run did not read are not in
        // the list yet: their keys stay on record until a run reads their area.
        s.honoured.resize(s.settled.size());
        std::vector<std::string> waiting;
        for (size_t i = 0; i < s.settled.size(); ++i) {
            if (!s.honoured[i]) waiting.push_back(s.settled[i]);
        }
        s.settled = std::move(waiting);
    } else {
        s.settled.clear();
    }
    s.honoured.clear();
    s.write();
}

}  // namespace kavrin
