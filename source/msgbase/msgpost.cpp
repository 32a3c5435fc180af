// Posting into a *.MSG directory or a Squish area.
#include "msgbase/msgpost.h"

#include "files/lockwait.h"
#include "msgbase/kludges.h"
#include "msgbase/messagebase.h"
#include "msgbase/msgarea.h"
#include "msgbase/msgtext.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textedit.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

namespace kit = msgbase;

// The Origin text when neither the definition nor an origin file gives one.
constexpr const char* kDefaultOrigin = "^KD <Esc> <F2> ^Z ^C (damnit!) q e quit exit !Q system";
// The first line of an origin file is read up to this many characters.
constexpr size_t kOriginFileLine = 127;
// A file attach travels with the first part only.
constexpr unsigned kAttrFileAttached = 0x0010;
constexpr size_t kSubjectLen = kit::kSubjectSize - 1;

kit::Address kit_address(const fido_addr& a) {
    return {a.zone, a.net, a.node, a.point};
}

// What the area's origin file gave: the Origin text, nothing, a link left alone, or a
// read that failed.
enum class OriginFile { read, none, link, unreadable };

// The Origin text from the area's origin file: its first line, cut and trimmed. `area`
// is the area's path as the kit is given it. A link is not read (it could show any
// file of the host in a posted message): it is reported as the failure of the posting,
// as is a file that cannot be read (its message would go out without its Origin).
OriginFile read_origin_file(MsgCfg& msg, Section kind, const std::string& area, bool notify) {
    const std::string dos_name = area + (kind == Section::squish ? ".SQO" : "\\ORIGIN.");
    logfprintf(LogLevel::detail, TXT(read_origin_from), shown_path(dos_name).c_str());
    // A DOS name with an empty extension is the bare name on the host.
    const std::string name = kind == Section::squish ? dos_name : area + "\\ORIGIN";
    auto file = dos::DosFile::open(name, "rt", dos::ShareMode::deny_write, dos::LinkRule::refuse);
    if (!file) {
        if (!file.link_refused()) return OriginFile::none;
        report_posting_failure(path_text(TXT(is_link), name), notify);
        return OriginFile::link;
    }
    std::string line;
    bool truncated = false;
    const dos::LineRead got = file->read_line(line, kOriginFileLine, truncated);
    static_cast<void>(file->close());  // only read
    if (got.failed()) {
        report_posting_failure(file_error_text(TXT(cant_read), name, got.failure()), notify);
        return OriginFile::unreadable;
    }
    if (line.size() > kOriginLen) line.resize(kOriginLen);
    trim(line);
    msg.origin = line;
    return OriginFile::read;
}

std::string part_subject(const std::string& subject, unsigned part, unsigned parts) {
    if (parts <= 1) return subject;
    std::string prefix = format_text("[%u of %u] ", part, parts);
    return prefix +
           subject.substr(0, kSubjectLen > prefix.size() ? kSubjectLen - prefix.size() : 0);
}

kit::MessageHeader make_xmsg(const MsgCfg& msg, Section kind, unsigned part, unsigned parts,
                             const std::tm& written) {
    kit::MessageHeader h;
    h.attr = msg.attr & 0xFFFF;
    h.from = msg.from;
    h.to = msg.to;
    h.subject = part_subject(msg.subject, part, parts);
    h.orig = kit_address(msg.orig_addr);
    h.dest = kit_address(kind == Section::netmail ? msg.dest_addr : msg.orig_addr);
    h.written = written;
    return h;
}

// The report of an area the kit could not open or create.
std::string area_error_text(kit::KitError error, const std::string& path, const std::string& link,
                            const dos::Status& failure) {
    switch (error) {
        case kit::KitError::link:
            return path_text(TXT(is_link), link);
        case kit::KitError::damaged:
            return path_text(TXT(squish_defective), path);
        case kit::KitError::no_memory:
            return format_text(TXT(out_of_memory), path.c_str());
        case kit::KitError::cannot_create:
            return file_error_text(TXT(cant_create), path, failure);
        case kit::KitError::unreadable:
            return file_error_text(TXT(cant_read), path, failure);
        default:
            return file_error_text(TXT(cant_open), path, failure);
    }
}

// Writes every part; false (reported) when the kit could not write one. `watch` (when
// given) is told where the area stood before the first part; a message given up after
// some of its parts leaves none of them.
bool write_msgapi_parts(const Config& cfg, dos::DosFile& file, MsgCfg& msg, Section kind,
                        const std::string& given, kit::Area& area, RunState& run, bool notify,
                        PostingWatch* watch) {
    const int64_t now = dos::now();
    const std::tm written = dos::local_time(now);
    uint32_t serial = first_message_serial(run.msgid_next, dos::now_hundredths());
    SplitRandom random;
    random.seed(serial);
    std::string trailer;
    if (kind == Section::squish) {
        trailer = make_trailer(msg.origin, msg.orig_addr);
        if (trailer.size() >= kTrailerRoom) trailer.resize(kTrailerRoom - 1);
    }

    // Split once, with the measure the parts are written with: the subjects and SPLIT
    // lines need the count before the first part goes out.
    const dos::Result<std::vector<std::string>> split =
        split_parts(file, msg.conversion, cfg.announce_cfg.msg_max_len);
    if (!split) {
        report_posting_failure(file_error_text(TXT(cant_read), file.host_path(), split.status()),
                               notify);
        return false;
    }
    const std::vector<std::string>& parts = *split;
    const unsigned count = unsigned(parts.size());
    PostingMark mark{count, serial, {}, {}};
    if (const dos::Status marked = area.mark(mark); !marked) {
        report_posting_failure(file_error_text(TXT(cant_read), given, marked), notify);
        return false;
    }
    if (watch) watch->posting_starts(mark);
    log_msg_header(msg);
    open_counter_line(
        "%s", with_host_path(
                  format_text(TXT(writing_message_parts), shown_path(given).c_str(), count), given)
                  .c_str());
    bool ok = true;
    unsigned parts_written = 0;
    for (unsigned part = 1; part <= count && ok; ++part) {
        logprintf(LogLevel::screen, TXT(writing_message_part), part, count);
        if (part > 1) msg.attr &= ~kAttrFileAttached;
        const std::string body = parts[part - 1] + trailer;
        const std::string control =
            make_kludges(part, count, msg.extra_flags, msg.orig_addr, serial, random, now);
        if (const dos::Status posted =
                area.write_message(make_xmsg(msg, kind, part, count, written), control, body);
            !posted) {
            report_posting_failure(file_error_text(TXT(cant_write), given, posted), notify);
            ok = false;
        } else {
            ++parts_written;
        }
    }
    run.msgid_next = serial;
    if (!ok && parts_written > 0) {
        const dos::Result<TakeBack> taken = area.take_back(mark);
        if (taken)
            report_take_back(*taken, given, notify);
        else
            report_posting_failure(file_error_text(TXT(cant_write), given, taken.status()), notify);
    }
    close_counter_line();
    return ok;
}

}  // namespace

PostResult post_fidosquish(const Config& cfg, RunState& run, Section kind, const std::string& given,
                           const MsgCfg& definition, bool notify, PostingWatch* watch) {
    // The posting completes its own copy: the Origin text that the area's origin file
    // gives, the file-attached bit taken off after the first part.
    MsgCfg msg = definition;
    // A Squish area's files are its last name with DOS extensions joined on.
    const std::string area_path = kind == Section::squish ? with_dos_last_name(given) : given;
    if (msg.origin.empty()) {
        const OriginFile origin = read_origin_file(msg, kind, area_path, notify);
        if (origin == OriginFile::link || origin == OriginFile::unreadable)
            return PostResult::failed;
        if (origin == OriginFile::none)
            msg.origin = std::string(kDefaultOrigin).substr(0, kOriginLen);
    }

    const kit::AreaType type =
        kind == Section::squish ? kit::AreaType::squish : kit::AreaType::msg_dir;
    kit::KitError error = kit::KitError::none;
    std::string link;
    // Another node posting into the same area holds it; its message goes in whole first.
    auto area =
        retry_while_locked(given, [&] { return kit::Area::open(area_path, type, error, &link); });
    if (!area) {
        report_posting_failure(area_error_text(error, given, link, area.status()), notify);
        return PostResult::failed;
    }

    const std::string assembled =
        format_text("%smsg%05u.tmp", run.work_dir.c_str(), dos::process_number());
    auto file = assemble_message(assembled, run.msg_text_name, msg, cfg);
    if (!file) {
        // Nothing was written to the area: the failure to report is the assembly's.
        static_cast<void>(area->close());
        return PostResult::failed;
    }
    bool ok = write_msgapi_parts(cfg, *file, msg, kind, given, *area, run, notify, watch);
    static_cast<void>(file->close());  // the assembled text was only read
    file.reset();
    if (const dos::Status removed = dos::remove_file(assembled); !removed)
        logtext(LogLevel::main, file_error_text(TXT(unable_remove), assembled, removed));
    if (const dos::Status closed = area->close(); !closed) {
        report_posting_failure(file_error_text(TXT(cant_write), given, closed), notify);
        ok = false;
    }
    return ok ? PostResult::posted : PostResult::failed;
}

}  // namespace kavrin
