// The one posting flow over the three message bases.
#include "msgbase/messagebase.h"

#include <algorithm>

#include "model/checksum.h"
#include "msgbase/hudson.h"
#include "msgbase/kludges.h"
#include "msgbase/msgpost.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

// A file attach travels with the first part only.
constexpr unsigned kAttrFileAttached = 0x0010;
constexpr size_t kSubjectLen = msgbase::kSubjectSize - 1;

msgbase::Address header_address(const fido_addr& a) {
    return {a.zone, a.net, a.node, a.point};
}

std::string part_subject(const std::string& subject, unsigned part, unsigned parts) {
    if (parts <= 1) return subject;
    std::string prefix = format_text("[%u of %u] ", part, parts);
    return prefix +
           subject.substr(0, kSubjectLen > prefix.size() ? kSubjectLen - prefix.size() : 0);
}

msgbase::MessageHeader part_header(const MsgCfg& msg, const PartStyle& style, unsigned part,
                                   unsigned parts, const std::tm& written) {
    msgbase::MessageHeader h;
    h.attr = msg.attr & 0xFFFF;
    if (style.attach_first_only && part > 1) h.attr &= ~kAttrFileAttached;
    h.from = msg.from;
    h.to = msg.to;
    h.subject = style.numbered_subjects ? part_subject(msg.subject, part, parts) : msg.subject;
    h.orig = header_address(msg.orig_addr);
    h.dest = header_address(style.dest_is_origin ? msg.orig_addr : msg.dest_addr);
    h.written = written;
    return h;
}

// The messages of the posting that began at `mark`, from the origin address `orig`.
PostingId posting_id(const PostingMark& mark, const fido_addr& orig) {
    return {msgid_address(orig), mark.serial, mark.parts, mark.texts};
}

// The texts of the parts as the base holds them behind their control lines.
std::vector<PartText> part_texts(const std::vector<std::string>& parts) {
    std::vector<PartText> texts;
    texts.reserve(parts.size());
    for (const std::string& part : parts)
        texts.push_back({uint32_t(part.size()), text_checksum(part)});
    return texts;
}

// A step of a base that failed, reported; the posting is given up.
PostResult given_up(const BaseStatus& failure, bool notify) {
    report_posting_failure(failure.report(), notify);
    return PostResult::failed;
}

}  // namespace

PostResult MessageBase::post(const Config& cfg, PostingInput& in, const MsgCfg& definition,
                             bool notify, PostingWatch* watch) {
    // The posting completes its own copy of the definition.
    MsgCfg msg = definition;
    show_posting(msg);
    if (const BaseStatus ready = prepare(msg); !ready) return given_up(ready, notify);
    OpenedBase opened = open(&msg);
    if (!opened.base) return given_up(opened.status, notify);
    OpenBase& base = *opened.base;

    const std::string assembled =
        format_text("%smsg%05u.tmp", in.work_dir.c_str(), dos::process_number());
    auto file = assemble_message(assembled, in.text_path, msg, cfg);
    PostResult result = PostResult::failed;
    if (file) {
        // Split once, with the measure of this kind of base: the subjects and the
        // SPLIT lines need the count before the first part goes out.
        const PartStyle how = style();
        dos::Result<std::vector<std::string>> split =
            split_parts(*file, msg.conversion, cfg.announce_cfg.msg_max_len, how.measure, how.room);
        dos::set_aside(file->close(), "the assembled message was only read");
        file.reset();
        if (split) {
            result = write_parts(base, std::move(split).value(), in, msg, notify, watch);
        } else {
            report_posting_failure(file_error_text(TXT(cant_read), assembled, split.status()),
                                   notify);
        }
        if (const dos::Status removed = dos::remove_file(assembled); !removed)
            logtext(LogLevel::main, file_error_text(TXT(unable_remove), assembled, removed));
    }
    // Otherwise nothing was written to the base: the failure to report is the assembly's.

    // A base that cannot be released after its parts were written may not hold them:
    // the posting stays under way, to be taken back and made again.
    if (const BaseStatus closed = base.close(); !closed) {
        report_posting_failure(closed.report(), notify);
        if (result == PostResult::posted) result = PostResult::cut_off;
    }
    return result;
}

PostResult MessageBase::write_parts(OpenBase& base, std::vector<std::string> parts,
                                    PostingInput& in, const MsgCfg& msg, bool notify,
                                    PostingWatch* watch) const {
    const PartStyle how = style();
    const int64_t now = dos::now();
    const std::tm written = dos::local_time(now);
    std::string trailer;
    if (how.trailer) {
        trailer = make_trailer(msg.origin, msg.orig_addr);
        if (trailer.size() >= kTrailerRoom) trailer.resize(kTrailerRoom - 1);
    }

    // Where the held base stands, and the serials: above those of the base's last
    // message when it is this address's (another copy of the program may have posted
    // it within the same hundredth, or cut off a posting of its own after it).
    const unsigned count = unsigned(parts.size());
    PostingMark mark;
    std::string last_control;
    BaseStatus ready = base.mark(mark);
    if (ready) ready = base.last_control(last_control);
    if (!ready) return given_up(ready, notify);
    uint32_t serial =
        first_message_serial(in.msgid_next, dos::now_hundredths(),
                             serial_after(last_control, msgid_address(msg.orig_addr)));
    SplitRandom random;
    random.seed(serial);
    mark.parts = count;
    mark.serial = serial;
    mark.texts = part_texts(parts);
    if (watch) watch->posting_starts(mark);
    show_start(msg, count);
    BaseStatus failure;
    for (unsigned part = 1; part <= count && failure.ok(); ++part) {
        show_part(part, count);
        MessagePart message{part_header(msg, how, part, count, written),
                            make_kludges(part, count, how.extra_flags ? msg.extra_flags : 0,
                                         msg.orig_addr, serial, random, now),
                            parts[part - 1], trailer};
        failure = base.write_part(message);
    }
    in.msgid_next = serial;
    close_counter_line();
    if (failure.ok()) return PostResult::posted;
    report_posting_failure(failure.report(), notify);

    // A message given up leaves none of its parts: it goes out whole when it is posted
    // again. Parts that cannot be taken back now are taken back from the same mark by
    // the next run, before anything else is posted into this base.
    if (const BaseStatus taken = base.take_back(mark, posting_id(mark, msg.orig_addr)); !taken) {
        report_posting_failure(taken.report(), notify);
        // Without a record of the posting nothing takes its parts back later: the
        // sysop is told where they stay.
        report_posting_failure(
            path_text(watch && watch->on_record() ? TXT(take_back_waits) : TXT(cut_off_stays),
                      where()),
            notify);
        return PostResult::cut_off;
    }
    return PostResult::failed;
}

bool MessageBase::mark_fits(const PostingMark& mark) const {
    return mark.parts > 0 && mark.sizes.size() == mark_sizes() &&
           (mark.texts.empty() || mark.texts.size() == mark.parts) &&
           std::all_of(mark.sizes.begin(), mark.sizes.end(),
                       [](int64_t size) { return size >= 0; });
}

BaseStatus MessageBase::take_back(const PostingMark& mark, const fido_addr& orig) {
    OpenedBase opened = open(nullptr);
    if (!opened.base) return opened.status;
    const BaseStatus taken = opened.base->take_back(mark, posting_id(mark, orig));
    const BaseStatus closed = opened.base->close();
    return taken ? closed : taken;
}

std::unique_ptr<MessageBase> message_base(Section kind, std::string_view where) {
    switch (kind) {
        case Section::echomail:
            return hudson_base(where);
        case Section::netmail:
        case Section::squish:
            return kit_base(kind, where);
        default:
            return nullptr;
    }
}

const MsgCfg* message_definition(const Config& cfg, Section kind) {
    switch (kind) {
        case Section::netmail:
            return &cfg.netmail_cfg;
        case Section::echomail:
            return &cfg.echomail_cfg;
        case Section::squish:
            return &cfg.squish_cfg;
        default:
            return nullptr;
    }
}

std::unique_ptr<MessageBase> definition_base(const Config& cfg, Section kind) {
    const MsgCfg* msg = message_definition(cfg, kind);
    if (msg == nullptr) return nullptr;
    return message_base(kind,
                        kind == Section::echomail ? cfg.announce_cfg.echo_path : msg->area_path);
}

void report_posting_failure(std::string_view text, bool notify) {
    if (notify) {
        logtext(LogLevel::main, text);
    } else {
        log_and_notify(text);
    }
}

}  // namespace kavrin
