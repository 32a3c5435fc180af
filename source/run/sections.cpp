// The numbered definitions after the main pass, and the text message.
#include "run/sections.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "config/readcfg.h"
#include "files/filemove.h"
#include "msgbase/messagebase.h"
#include "msgbase/msgtext.h"
#include "run/arealist.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/pathnote.h"
#include "runtime/runend.h"
#include "text/dospath.h"
#include "text/textcase.h"
#include "text/textformat.h"

namespace kavrin {
namespace {

// The number after a switch's prefix: decimal with an optional sign, read up to the
// first other character and kept to 16 bits; no digits give 0.
unsigned switch_number(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        value = (value * 10 + unsigned(text[i++] - '0')) & 0xFFFF;
    return negative ? (0x10000 - value) & 0xFFFF : value;
}

// The switch's text after "-" or "/" and `prefix` (ignoring case), or false when the
// argument is no such switch.
bool switch_of(std::string_view argument, std::string_view prefix, std::string_view& rest) {
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) return false;
    argument.remove_prefix(1);
    if (argument.size() < prefix.size() ||
        !equal_ignore_case(argument.substr(0, prefix.size()), prefix))
        return false;
    rest = argument.substr(prefix.size());
    return true;
}

// What is done with each definition a walk reads, once it is the configuration in use:
// `shown` is the number the log shows, `number` the definition's own.
using DefinitionUse = std::function<void(Config& cfg, unsigned shown, unsigned number)>;

void every_definition(Config& cfg, RunState& run, Section kind, const DefinitionUse& use) {
    if (kind != Section::filelist) use(cfg, 1, 1);
    DefinitionCursor cursor;
    for (;;) {
        if (take_definition(cfg, next_definition(cfg, run.home_dir, kind, cursor)) != 0) return;
        if (cursor.number == 0) return;
        use(cfg, cursor.number, cursor.number);
    }
}

void named_definitions(Config& cfg, RunState& run, Section kind, unsigned base,
                       std::string_view prefix, int argc, char** argv, const DefinitionUse& use) {
    for (int i = 1; i < argc; ++i) {
        std::string_view rest;
        if (!switch_of(argv[i], prefix, rest)) continue;
        const unsigned number = switch_number(rest);
        if (number == base) continue;
        Definition definition = read_definition(cfg, run.home_dir, kind, number);
        const unsigned shown = definition.number;
        if (take_definition(cfg, std::move(definition)) != 0) continue;
        use(cfg, shown, number);
    }
}

void walk_definitions(Config& cfg, RunState& run, Section kind, unsigned base, int all,
                      std::string_view prefix, int argc, char** argv, const DefinitionUse& use) {
    if (all)
        every_definition(cfg, run, kind, use);
    else
        named_definitions(cfg, run, kind, base, prefix, argc, argv, use);
}

// Counts one posting of the run (a message or the text message) as posted or not, and
// records it.
void note_posting(RunState& run, PostingLedger& ledger, size_t posting, PostResult result) {
    ledger.end(posting, result);
    if (result == PostResult::posted)
        ++run.postings_made;
    else
        ++run.postings_failed;
}

// Posts the message definition `cfg` of `kind` from the text `text` into its base, the
// posting the ledger knows as `posting` (it stays owed when a cut-off posting waits
// there).
void post_definition(const Config& cfg, Section kind, const std::string& text, RunState& run,
                     PostingLedger& ledger, size_t posting) {
    const std::unique_ptr<MessageBase> base = definition_base(cfg, kind);
    ledger.begin(posting);
    note_posting(run, ledger, posting,
                 post_unless_waiting(*base, cfg, *message_definition(cfg, kind), text, run,
                                     &ledger, &ledger, false));
}

// Gives up the owed posting `posting`, with its report: counted as a message not posted.
void drop_owed(RunState& run, PostingLedger& ledger, size_t posting, const std::string& report) {
    log_and_notify(report);
    ledger.drop(posting);
    ++run.postings_failed;
}

// The text message `posting`: the text messages earlier runs owe and this run's
// announcement text (`own_text`, empty for none), moved to MSGNAME as one file.
void make_text_message(const Config& cfg, RunState& run, PostingLedger& ledger, size_t posting,
                       const std::string& own_text) {
    logprintf(LogLevel::detail, "%s", TXT(creating_text_message));
    const std::string& msg_name = cfg.announce_cfg.msg_name;
    const dos::Result<PostingLedger::TextMessage> text =
        ledger.text_message(posting, own_text, msg_name);
    if (!text) {
        log_and_notify(file_error_text(TXT(cant_read), own_text, text.status()));
        note_posting(run, ledger, posting, PostResult::failed);
        return;
    }
    run.postings_failed += text->not_carried;
    if (text->carried == 0) {
        // Nothing it could carry: nothing to move, and nothing more to count.
        ledger.end(posting, PostResult::failed);
        return;
    }
    posting = text->posting;
    // The announcement text is read by no posting after the text message: the text
    // message takes its place and moves away.
    const std::string& made = run.msg_text_name;
    auto out = dos::DosFile::open(made, "wb", dos::ShareMode::deny_all, dos::LinkRule::refuse);
    dos::Status written = out ? out->write_text(text->bytes) : out.status();
    if (out) {
        const dos::Status closed = out->close();
        if (written) written = closed;
    }
    if (!written) {
        log_and_notify(file_error_text(TXT(cant_write), made, written));
        note_posting(run, ledger, posting, PostResult::failed);
        return;
    }
    // A failed move is reported by the move, to the notify log as well.
    const bool moved = move_file(made, msg_name, MoveReport::log_and_notify);
    note_posting(run, ledger, posting, moved ? PostResult::posted : PostResult::failed);
}

// The MSGTYPE bit of a message kind.
int message_type_bit(Section kind) {
    switch (kind) {
        case Section::netmail:
            return kMsgFido;
        case Section::echomail:
            return kMsgEcho;
        case Section::announce:
            return kMsgText;
        default:
            return kMsgSquish;
    }
}

}  // namespace

void run_sections(Config& cfg, RunState& run, Section kind, unsigned base, int all,
                  std::string_view prefix, int argc, char** argv) {
    walk_definitions(cfg, run, kind, base, all, prefix, argc, argv,
                     [&run](Config& definition, unsigned shown, unsigned) {
                         process_base(definition, run, true, shown);
                     });
}

std::vector<PlannedPosting> plan_postings(Config& cfg, RunState& run, int argc, char** argv) {
    struct Type {
        Section kind;
        int all;
        const char* prefix;
    };
    const Type types[] = {{Section::netmail, run.all_netmail, "MN"},
                          {Section::echomail, run.all_echomail, "ME"},
                          {Section::squish, run.all_squish, "MS"}};
    std::vector<PlannedPosting> planned;
    for (const Type& type : types) {
        if ((cfg.announce_cfg.msg_type & message_type_bit(type.kind)) == 0) continue;
        walk_definitions(cfg, run, type.kind, 0, type.all, type.prefix, argc, argv,
                         [&planned, &type](Config& definition, unsigned shown, unsigned number) {
                             planned.push_back({definition, type.kind, shown, number});
                         });
    }
    if (cfg.announce_cfg.msg_type & kMsgText) planned.push_back({cfg, Section::announce, 0, 0});
    return planned;
}

PostingTarget target_of(const PlannedPosting& planned) {
    if (planned.kind == Section::announce)
        return {Section::announce, 0, planned.cfg.announce_cfg.msg_name};
    return {planned.kind, planned.number, definition_base(planned.cfg, planned.kind)->where()};
}

void make_posting(const PlannedPosting& planned, RunState& run, PostingLedger& ledger,
                  size_t posting) {
    const Config& cfg = planned.cfg;
    switch (planned.kind) {
        case Section::announce:
            make_text_message(cfg, run, ledger, posting, run.msg_text_name);
            return;
        case Section::netmail:
            logprintf(LogLevel::main, TXT(creating_fido_message), planned.shown);
            break;
        case Section::echomail:
            logprintf(LogLevel::main, TXT(creating_echo_message), planned.shown);
            break;
        default:
            logprintf(LogLevel::main, TXT(creating_squish_message), planned.shown);
            break;
    }
    post_definition(cfg, planned.kind, run.msg_text_name, run, ledger, posting);
}

void make_owed_postings(const Config& cfg, RunState& run, PostingLedger& ledger,
                        bool text_message_planned) {
    for (size_t posting : ledger.owed()) {
        const PostingTarget target = ledger.target(posting);
        const std::string shown = shown_path(target.base);
        // A dropped posting is reported naming its base, as the host has it too.
        auto drop = [&](const std::string& report) {
            drop_owed(run, ledger, posting, with_host_path(report, target.base));
        };
        if ((cfg.announce_cfg.msg_type & message_type_bit(target.kind)) == 0) {
            drop(format_text(TXT(owed_type_gone), shown.c_str()));
            continue;
        }
        Definition definition = read_definition(cfg, run.home_dir, target.kind, target.number);
        if (!definition.defined) {
            drop(format_text(TXT(owed_definition_gone), shown.c_str(), target.number));
            continue;
        }
        const std::string now = definition_base(definition.cfg, target.kind)->where();
        if (now != target.base) {
            drop(with_host_path(format_text(TXT(owed_base_changed), shown.c_str(), target.number,
                                            shown_path(now).c_str()),
                                now));
            continue;
        }
        if (definition.problems != 0) {
            // Its problems were reported as it was read; the posting waits for a run
            // whose definition has none, and this run did not post it.
            log_and_notify(with_host_path(
                format_text(TXT(owed_definition_waits), shown.c_str(), target.number),
                target.base));
            ++run.postings_failed;
            continue;
        }
        logtext(LogLevel::detail, path_text(TXT(owed_posting), target.base));
        post_definition(definition.cfg, target.kind, ledger.text_of(posting), run, ledger, posting);
    }

    // The text messages owed go with this run's text message, or in one of their own.
    const std::vector<size_t> texts = ledger.owed_text_messages();
    if (texts.empty() || text_message_planned) return;
    if ((cfg.announce_cfg.msg_type & message_type_bit(Section::announce)) == 0) {
        for (size_t posting : texts)
            drop_owed(run, ledger, posting,
                      path_text(TXT(owed_type_gone), ledger.target(posting).base));
        return;
    }
    make_text_message(cfg, run, ledger, texts.front(), std::string());
}

PostResult post_unless_waiting(MessageBase& base, const Config& cfg, const MsgCfg& msg,
                               const std::string& text, RunState& run, const PostingWatch* waits,
                               PostingWatch* watch, bool notify) {
    if (waits && waits->awaits_take_back(base.kind(), base.where())) {
        report_posting_failure(path_text(TXT(posting_waits), base.where()), notify);
        return PostResult::failed;
    }
    PostingInput in{text, run.work_dir, run.msgid_next};
    const PostResult result = base.post(cfg, in, msg, notify, watch);
    run.msgid_next = in.msgid_next;
    return result;
}

int take_definition(Config& cfg, Definition&& definition) {
    cfg = std::move(definition.cfg);
    return definition.problems;
}

}  // namespace kavrin
